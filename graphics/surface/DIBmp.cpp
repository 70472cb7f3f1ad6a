// TDIB: creation, format changes, sharing and copy on write.
#include "graphics/surface/DIBmp.h"

#include <algorithm>

#include "graphics/basics/Numerics.h"

namespace quelma {

namespace {

using TImagePtr = std::unique_ptr<TDIBSharedImage>;

// Only the three masks are compared; the other fields are ignored.
bool SameMasks(const TDIBPixelFormat& a, const TDIBPixelFormat& b) {
  return a.RedMask == b.RedMask && a.GreenMask == b.GreenMask && a.BlueMask == b.BlueMask;
}

} // namespace

TDIB::TDIB() {
  // Every surface starts on the shared empty image, so Image is never null once constructed.
  SetImage(EmptyDIBImage());
}

// Delegating first means SetImage below drops the empty image's reference.
TDIB::TDIB(int32_t AWidth, int32_t AHeight, int32_t ABitCount, bool AMemoryStorage) : TDIB() {
  auto image = std::make_unique<TDIBSharedImage>();
  image->Allocate(AWidth, AHeight, ABitCount, MakePixelFormat(8, 8, 8), TDIBColorTable{},
                  AMemoryStorage, false);
  SetImage(image.release());
  PaletteModified = true;
}

TDIB::~TDIB() {
  TDIBSharedImage::Release(Image);
}

void TDIB::Changed() {
  Modified = true;
  if (OnChange)
    OnChange(*this);
}

void TDIB::SetImage(TDIBSharedImage* NewImage) {
  if (NewImage == Image)
    return;
  // The new reference is taken before the old one is dropped, and then the cached copies are
  // refreshed.
  NewImage->AddRef();
  TDIBSharedImage* old = Image;
  Image = NewImage;
  TDIBSharedImage::Release(old);
  SyncFromImage();
}

// Every cached field is overwritten, so changes to PixelFormat or ClipRect do not survive an image
// change.
void TDIB::SyncFromImage() {
  Height = Image->Height;
  Width = Image->Width;
  RowStride = Image->RowStride;
  RowStep = Image->RowStep;
  Size = Image->Size;
  BitmapInfo = Image->BitmapInfo.get();
  ColorTable = Image->ColorTable.data();
  PixelMemory = Image->PixelMemory;
  BottomRow = Image->BottomRow;
  BitCount = Image->BitCount;
  PixelFormat = Image->PixelFormat;
  ImagePixelFormat = Image->PixelFormat;
  ClipRect = TRect{0, 0, Width, Height};
}

void TDIB::SetFormat(int32_t AWidth, int32_t AHeight, int32_t ABitCount) {
  // A change of masks alone, through PixelFormat, still forces a new image.
  if (AWidth == Width && AHeight == Height && ABitCount == BitCount &&
      SameMasks(ImagePixelFormat, PixelFormat))
    return;
  if (AWidth <= 0 || AHeight <= 0) {
    Clear();
    return;
  }
  // The new image keeps the storage kind of the current one: a surface made a
  // DIB section stays one.
  auto image = std::make_unique<TDIBSharedImage>();
  // The colour table carries over but the pixels do not: the new image is zero-filled only as a
  // DIB section.
  image->Allocate(AWidth, AHeight, ABitCount, PixelFormat, Image->ColorTable, Image->MemoryStorage,
                  false);
  SetImage(image.release());
  PaletteModified = true;
}

void TDIB::SetWidth(int32_t Value) {
  if (Value <= 0)
    Clear();
  else if (GetEmpty())
    SetFormat(Value, Height < 1 ? 1 : Height, 8);
  else
    SetFormat(Value, Height, BitCount);
}

void TDIB::SetHeight(int32_t Value) {
  if (Value <= 0)
    Clear();
  else if (GetEmpty())
    SetFormat(Width < 1 ? 1 : Width, Value, 8);
  else
    SetFormat(Width, Value, BitCount);
}

void TDIB::Clear() {
  SetImage(EmptyDIBImage());
  Changed();
}

void TDIB::Assign(const TDIB* Source) {
  if (!Source)
    SetImage(EmptyDIBImage());
  else if (Source != this)
    SetImage(Source->Image);
  // Changed fires even when Source is this surface.
  Changed();
}

void TDIB::Unshare(bool WantMemory) {
  // Nothing to do when this surface alone holds a decoded image of the wanted kind.
  if (Image->RefCount <= 1 && !Image->Compressed && Image->MemoryStorage == WantMemory)
    return;
  auto image = std::make_unique<TDIBSharedImage>();
  // Unshare(true) on a DIB-section image yields a DIB-section copy, since memory storage is kept
  // only where it already was.
  image->ExpandFrom(*Image, WantMemory && Image->MemoryStorage);
  SetImage(image.release());
}

void TDIB::MakeDIBSection() {
  if (Image->MemoryStorage)
    Unshare(false);
}

void TDIB::MakeMemoryStorage() {
  if (Image->MemoryStorage)
    return;
  auto image = std::make_unique<TDIBSharedImage>();
  image->CopyFrom(*Image, true);
  SetImage(image.release());
}

void TDIB::ExpandCompressed() {
  if (!Image->Compressed)
    return;
  auto image = std::make_unique<TDIBSharedImage>();
  // The decoded copy keeps the current storage kind.
  image->ExpandFrom(*Image, Image->MemoryStorage);
  SetImage(image.release());
}

TRect TDIB::DrawableArea() const {
  // ClipRect is public and writable; the surface bounds keep a careless one
  // from sending writes outside the pixel memory.
  return IntersectRects(ClipRect, TRect{0, 0, Width, Height});
}

bool TDIB::ClipToSurface(TRect& Rect) const {
  // Rect is cut to ClipRect and to the surface bounds together.
  Rect = IntersectRects(DrawableArea(), Rect);
  return !IsRectEmpty(Rect);
}

void TDIBmp::Assign(const TDIB* Source) {
  // dynamic_cast yields null for a plain TDIB or a null Source, so the glyph fields come only from
  // another TDIBmp.
  if (auto* other = dynamic_cast<const TDIBmp*>(Source)) {
    ILCount = other->ILCount;
    DrawMode = other->DrawMode;
  }
  TDIB::Assign(Source);
}

} // namespace quelma
