// TDIB's colours: single pixels by colour, the colour table and its shared
// palette, and conversion between bit depths.
#include <algorithm>
#include <cstring>

#include "graphics/color/Colors.h"
#include "graphics/formats/PixelCodec.h"
#include "graphics/surface/DIBmp.h"
#include "graphics/surface/Palette.h"

namespace quelma {

uint32_t TDIB::PixelColorFromBottom(int32_t X, int32_t Y) {
  // Compressed data has no rows, so the image is expanded first; this can replace the held image
  // and refresh BottomRow and ColorTable.
  ExpandCompressed();
  if (X < 0 || X >= Width || Y < 0 || Y >= Height)
    return 0x1FFFFFFF;
  const uint8_t* row = RowFromBottom(Y);
  uint32_t v;
  switch (BitCount) {
  case 32:
    // memcpy reads the four bytes without needing a 4-aligned address; the mask then drops the
    // fourth byte.
    std::memcpy(&v, row + 4 * int64_t(X), 4);
    v &= 0xFFFFFF;
    break;
  case 24:
    // Bytes are stored blue, green, red: B 0x10, G 0x20, R 0x30 give 0x302010 before the final
    // SwapRB.
    v = uint32_t(row[3 * X]) | uint32_t(row[3 * X + 1]) << 8 | uint32_t(row[3 * X + 2]) << 16;
    break;
  case 16:
    v = uint32_t(row[2 * X]) | uint32_t(row[2 * X + 1]) << 8;
    break;
  default:
    // Depths 1, 4 and 8 hold colour-table indices, so the entry's low three bytes are the colour.
    v = ColorTable[GetPackedIndex(row, X, BitCount)] & 0xFFFFFF;
    break;
  }
  return SwapRB(v);
}

uintptr_t TDIB::GetPalette() {
  if (Image->ColorTableCount == 0)
    return 0;
  // The handle is rebuilt only after SetColorTable marks it stale: the old one is released and a
  // new one is made from the first ColorTableCount entries.
  if (Image->PaletteStale) {
    Image->PaletteStale = false;
    ReleasePalette(Image->PaletteHandle);
    Image->PaletteHandle = AcquirePalette(Image->ColorTable.data(), Image->ColorTableCount);
  }
  return Image->PaletteHandle;
}

void TDIB::SetPalette(uintptr_t Palette) {
  // Value-initialised, so entries the palette does not fill stay zero.
  TPaletteEntry entries[256] = {};
  GetPaletteEntries(Palette, 0, 256, entries);
  // The handle passed in is deleted once read, so the caller must not use it after this call.
  DeletePalette(Palette);
  TDIBColorTable table{};
  for (int i = 0; i < 256; ++i)
    table[std::size_t(i)] = uint32_t(entries[i].Blue) | uint32_t(entries[i].Green) << 8 |
                            uint32_t(entries[i].Red) << 16;
  SetColorTable(table);
}

void TDIB::SetColorTable(const TDIBColorTable& Table) {
  // A private decoded image is taken first, so surfaces that share the old image keep their
  // colours.
  Unshare(true);
  Image->ColorTable = Table;
  Image->PaletteStale = true;
  // The header's copy of the table is rewritten too: four bytes per entry (blue, green, red, top
  // byte), and only ColorTableCount entries.
  if (Image->Size > 0 && Image->ColorTableCount > 0)
    for (int32_t i = 0; i < Image->ColorTableCount; ++i) {
      uint8_t* e = Image->BitmapInfo.get() + Image->ColorTableOffset + 4 * i;
      const uint32_t c = Table[std::size_t(i)];
      e[0] = uint8_t(c);
      e[1] = uint8_t(c >> 8);
      e[2] = uint8_t(c >> 16);
      e[3] = uint8_t(c >> 24);
    }
  PaletteModified = true;
}

void TDIB::SetBitCount(int32_t ABitCount) {
  // A depth of 0 or less empties the surface; an empty surface gets at least 1 x 1 at the new
  // depth.
  if (ABitCount <= 0)
    Clear();
  else if (GetEmpty())
    SetFormat(std::max(Width, 1), std::max(Height, 1), ABitCount);
  else
    ConvertBitCount(ABitCount);
}

void TDIB::ConvertBitCount(int32_t ABitCount) {
  TDIB source;
  // source keeps a reference to the old image, so its pixels outlive the image that SetFormat
  // swaps in.
  source.Assign(this);
  SetFormat(Width, Height, ABitCount);
  // The same image means SetFormat changed nothing; empty means it cleared the surface.
  if (Image == source.Image || GetEmpty())
    return;
  // The old picture's pixels are needed decoded.
  source.ExpandCompressed();
  if (BitCount != 16 && BitCount != 24 && BitCount != 32) {
    // Nothing converts to colour-table depths; the picture is defined all the same.
    std::memset(PixelMemory, 0, std::size_t(Size));
    return;
  }
  const TDIBPixelFormat& in = source.ImagePixelFormat;
  const TDIBPixelFormat& out = ImagePixelFormat;
  // Both sides index rows from the bottom, so row i is the same picture row in each.
  for (int32_t i = 0; i < Height; ++i) {
    const uint8_t* s = source.RowFromBottom(i);
    uint8_t* d = RowFromBottom(i);
    for (int32_t x = 0; x < Width; ++x) {
      const TRGB8 c = RowPixelColor(s, x, source.BitCount, in, source.ColorTable);
      if (BitCount == 24) {
        d[3 * x] = c.B;
        d[3 * x + 1] = c.G;
        d[3 * x + 2] = c.R;
      } else if (BitCount == 32) {
        const uint32_t v = EncodePixel(c, out);
        std::memcpy(d + 4 * x, &v, 4);
      } else {
        const uint32_t v = EncodePixel(c, out);
        d[2 * x] = uint8_t(v);
        d[2 * x + 1] = uint8_t(v >> 8);
      }
    }
    // Padding bytes of 16- and 24-bit rows.
    const int32_t used = Width * (BitCount / 8);
    // Width 3 at 24 bits uses 9 bytes of a 12-byte stride, so 3 bytes are zeroed.
    std::memset(d + used, 0, std::size_t(RowStride - used));
  }
}

} // namespace quelma
