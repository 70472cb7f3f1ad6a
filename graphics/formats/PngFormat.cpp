/*
 * Decodes a PNG held in memory into 8-bit RGBA rows and loads them into a surface. DecodePng
 * checks the signature and creates libpng's structures under a guard that frees them on every
 * exit. It then calls PngReadHeader, checks the size, allocates the pixels and calls PngReadRows.
 * A libpng error goes through PngError, which stores the message in TPngSource and jumps back so
 * that the reading function returns false and Fail throws EInvalidGraphic.
 */
#include "graphics/formats/PngFormat.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "graphics/formats/PictureLimits.h"
#include "graphics/formats/Streams.h"
#include "graphics/surface/DIBmp.h"

namespace quelma {

// libpng reports errors by longjmp. Every libpng call sits in a plain function
// below that holds no C++ object, so a longjmp never skips a destructor; the
// C++ side turns the outcome into an exception.
namespace {

struct TPngSource {
  const uint8_t* Data;
  std::size_t Size;
  std::size_t Pos;
  // libpng's last error message, which Fail puts into the exception text.
  char Message[200];
};

void PngError(png_structp png, png_const_charp message) {
  auto* src = static_cast<TPngSource*>(png_get_error_ptr(png));
  std::snprintf(src->Message, sizeof src->Message, "%s", message ? message : "");
  // Returns control to the setjmp in PngReadHeader or PngReadRows, which then returns false.
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<TPngSource*>(png_get_io_ptr(png));
  // Pos never passes Size, so Size - Pos cannot wrap; asking for more than is left is a libpng
  // error, not a short read.
  if (count > src->Size - src->Pos)
    png_error(png, "Read past the end of the data");
  std::memcpy(out, src->Data + src->Pos, count);
  src->Pos += count;
}

struct TPngHeader {
  png_uint_32 Width, Height;
  int BitDepth, ColorType;
  bool Alpha;
};

// Reads the header and sets up the transforms to 8-bit RGBA.
bool PngReadHeader(png_structp png, png_infop info, TPngHeader* h) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  // Wider or taller pictures fail inside png_read_info, before CheckPictureSize runs.
  png_set_user_limits(png, png_uint_32(MaxPictureSide), png_uint_32(MaxPictureSide));
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  h->Width = png_get_image_width(png, info);
  h->Height = png_get_image_height(png, info);
  h->BitDepth = png_get_bit_depth(png, info);
  h->ColorType = png_get_color_type(png, info);
  const bool rgba8 = h->BitDepth == 8 && h->ColorType == PNG_COLOR_TYPE_RGB_ALPHA;
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS);
  h->Alpha = rgba8 || trns;
  // 8-bit RGBA already has the target layout; every other kind is expanded to 8-bit RGB whose
  // alpha comes from tRNS or a 0xFF filler.
  if (!rgba8) {
    png_set_expand(png); // palette to RGB, small greys to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!(h->ColorType & PNG_COLOR_MASK_ALPHA) && !trns)
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Each row must be exactly Width * 4 bytes, the spacing of rows in Pixels.
  if (png_get_rowbytes(png, info) != png_size_t(h->Width) * 4)
    png_error(png, "Unexpected row layout");
  return true;
}

bool PngReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  (void)info;
  return true;
}

[[noreturn]] void Fail(const TPngSource& src) {
  throw EInvalidGraphic(std::string("PNG is invalid (") + src.Message + ")");
}

} // namespace

TPngPicture DecodePng(const uint8_t* Data, std::size_t Size) {
  TPngSource src{Data, Data ? Size : 0, 0, "no data"};
  if (src.Size < 8 || png_sig_cmp(Data, 0, 8) != 0) {
    std::snprintf(src.Message, sizeof src.Message, "Not a PNG signature");
    Fail(src);
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, PngError, PngWarning);
  if (!png)
    throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  struct TGuard {
    png_structp& Png;
    png_infop& Info;
    // Info is null when its creation failed; png is freed anyway.
    ~TGuard() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
  } guard{png, info};
  if (!info)
    throw std::bad_alloc();
  png_set_read_fn(png, &src, PngRead);

  TPngHeader h{};
  if (!PngReadHeader(png, info, &h))
    Fail(src);
  // Runs before pixel memory is allocated: 8192 x 8192 needs 256 MiB and passes the default limit
  // of 512 MiB, while 16384 x 16384 needs 1 GiB and raises std::bad_alloc.
  CheckPictureSize(h.Width, h.Height, 32);

  TPngPicture out;
  out.Alpha = h.Alpha;
  out.Raster.Width = int32_t(h.Width);
  out.Raster.Height = int32_t(h.Height);
  out.Raster.Pixels.resize(std::size_t(h.Width) * h.Height * 4);
  std::vector<png_bytep> rows(h.Height);
  for (png_uint_32 r = 0; r < h.Height; ++r)
    rows[r] = out.Raster.Pixels.data() + std::size_t(r) * h.Width * 4;
  if (!PngReadRows(png, info, rows.data()))
    Fail(src);
  return out;
}

void LoadPngInto(TDIB& Dest, const uint8_t* Data, std::size_t Size) {
  // Decoding finishes before Dest is touched, so a failure leaves the surface as it was.
  const TPngPicture png = DecodePng(Data, Size);
  const TRasterPicture& r = png.Raster;
  // Alpha selects the premultiplied form even when every pixel is opaque, unlike
  // TAlphaRasterPicture.
  if (png.Alpha)
    AssignPremultiplied(r, Dest);
  else
    r.AssignTo(Dest);
}

void LoadPngFile(TDIB& Dest, const std::string& FileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName);
  LoadPngInto(Dest, bytes.data(), bytes.size());
}

} // namespace quelma
