// Picture files by extension: PNG, TGA, JPEG, the picture registry, and the
// errors of unreadable and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/formats/JpegFormat.h"
#include "graphics/formats/PictureRegistry.h"
#include "graphics/formats/PngFormat.h"
#include "graphics/formats/Streams.h"
#include "graphics/formats/TgaFormat.h"
#include "graphics/surface/DIBmp.h"
#include "tests/graphics/PictureFixtures.h"

using namespace quelma;

namespace {

using fx::Bytes;
using fx::ErrorOf;

// Returns the BitCount / 8 bytes of pixel (x, y), reaching row y through RowStride from
// PixelMemory, so it only serves whole-byte depths; in the loaded pictures row 0 holds the
// picture's top row.
Bytes Pixel(const TDIB& d, int x, int y) {
  const int n = d.BitCount / 8;
  const uint8_t* p = d.PixelMemory + y * d.RowStride + x * n;
  return Bytes(p, p + n);
}

// a arrives by value, so the caller's vector is left alone and the extended copy is returned.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each test gets its own temporary folder; dir.Write stores bytes under a name and returns the
// path that LoadFromFile is then given.
class Pictures : public ::testing::Test {
protected:
  fx::TTempDir dir;
  // A surface holding a known 2 x 2 picture, to see that failures keep it.
  void MakeKnown(TDIB& d) {
    // Every byte of Size, row padding included, is set to 1, 2, 3 and so on, so the tests can tell
    // from Empty() or a changed Image whether a failed load kept this picture.
    d.SetFormat(2, 2, 24);
    for (int i = 0; i < d.Size; ++i)
      d.PixelMemory[i] = uint8_t(i + 1);
  }
};

} // namespace

TEST_F(Pictures, RgbaPngBecomesAPremultipliedSurface) {
  // Top row: (200, 100, 50, 128), (255, 255, 255, 0); bottom row opaque.
  const Bytes rows = {200, 100, 50, 128, 255, 255, 255, 0, 1, 2, 3, 255, 40, 50, 60, 255};
  // Only size and rows are given, and each pixel's four bytes are read as red, green, blue, alpha.
  const std::string path = dir.Write("a.png", fx::MakePng({.Width = 2, .Height = 2, .Rows = rows}));
  TDIBmp d;
  // The surface starts as a DIB section; MemoryStorage() holding after the load shows that the PNG
  // loader puts the picture in memory storage.
  d.MakeDIBSection();
  int changes = 0;
  d.OnChange = [&](TDIB&) { ++changes; };
  d.LoadFromFile(path);
  ASSERT_EQ(d.BitCount, 32);
  // Each colour is multiplied by alpha, divided by 255 with truncation and stored blue first: 50 *
  // 128 / 255 = 25.1 gives 25, 100 gives 50.2 so 50, and 200 gives 100.4 so 100.
  EXPECT_EQ(Pixel(d, 0, 0), (Bytes{25, 50, 100, 128})); // truncating division by 255
  // Alpha 0 zeroes the white colour as well.
  EXPECT_EQ(Pixel(d, 1, 0), (Bytes{0, 0, 0, 0}));
  // An opaque pixel keeps its values and is only reordered: red 1, green 2, blue 3 become 3, 2, 1.
  EXPECT_EQ(Pixel(d, 0, 1), (Bytes{3, 2, 1, 255}));
  EXPECT_TRUE(d.MemoryStorage());
  // At least one change notification is required; the load may raise more than one.
  EXPECT_GE(changes, 1);
}

// PNGs other than 8-bit RGBA: a tRNS chunk gives palette, grey and RGB
// pictures their transparency, kept as in an RGBA picture (32 bits,
// premultiplied); the others are drawn onto black in 24 bits.
TEST_F(Pictures, OtherPngsByTheirTransparency) {
  // Indices 0, 1, 2 packed as 00 01 10 00.
  fx::TPngSpec pal{
      .Width = 3, .Height = 1, .ColorType = PNG_COLOR_TYPE_PALETTE, .BitDepth = 2, .Rows = {0x18}};
  pal.Palette = {{200, 100, 50}, {10, 20, 30}, {255, 255, 255}};
  // Pixel 0 takes entry 0 at alpha 128 and is premultiplied as in the RGBA test, to 25, 50, 100;
  // pixel 2 comes out as white at 255.
  pal.Trans = {128, 0}; // entry 0 half, entry 1 clear, entry 2 opaque
  // Builds the one tRNS colour in libpng's png_color_16 field order (index, red, green, blue,
  // grey), so grey is the first parameter but the last field.
  auto transparent = [](png_uint_16 grey, png_uint_16 r = 0, png_uint_16 g = 0, png_uint_16 b = 0) {
    return std::vector<png_color_16>{{0, r, g, b, grey}};
  };
  struct Case {
    const char* name;
    fx::TPngSpec spec;
    Bytes first; // blue, green, red (and alpha in 32 bits) of pixel (0, 0)
    Bytes last;
  };
  // Traces: grey 4 bits with tRNS reads 0x3F as 3 and 15; 3 equals the transparent grey and turns
  // clear, while 15 widens to 255. Without tRNS, 0xF3 gives 15, which becomes 255, and 3, which
  // becomes 0x33. Grey 100 at alpha 51 drawn over black is 100 * 51 / 255 = 20. The 16-bit
  // channels 51200, 25600 and 12800 reduce to 200, 100 and 50. The interlaced picture is 9 * 9 * 3
  // = 243 bytes, all 7.
  const Case cases[] = {
      {"palette with tRNS", pal, {25, 50, 100, 128}, {255, 255, 255, 255}},
      {"grey 8 bits with tRNS",
       {.Width = 2,
        .Height = 1,
        .ColorType = PNG_COLOR_TYPE_GRAY,
        .BitDepth = 8,
        .Rows = {100, 51},
        .TransColor = transparent(100)},
       {0, 0, 0, 0},
       {51, 51, 51, 255}},
      // The transparent grey is given in the picture's own depth.
      {"grey 4 bits with tRNS",
       {.Width = 2,
        .Height = 1,
        .ColorType = PNG_COLOR_TYPE_GRAY,
        .BitDepth = 4,
        .Rows = {0x3F},
        .TransColor = transparent(3)},
       {0, 0, 0, 0},
       {255, 255, 255, 255}},
      {"RGB with tRNS",
       {.Width = 2,
        .Height = 1,
        .ColorType = PNG_COLOR_TYPE_RGB,
        .BitDepth = 8,
        .Rows = {1, 2, 3, 4, 5, 6},
        .TransColor = transparent(0, 1, 2, 3)},
       {0, 0, 0, 0},
       {6, 5, 4, 255}},
      {"grey 4 bits",
       {.Width = 2, .Height = 1, .ColorType = PNG_COLOR_TYPE_GRAY, .BitDepth = 4, .Rows = {0xF3}},
       {255, 255, 255},
       {0x33, 0x33, 0x33}},
      {"grey with alpha",
       {.Width = 1,
        .Height = 1,
        .ColorType = PNG_COLOR_TYPE_GRAY_ALPHA,
        .BitDepth = 8,
        .Rows = {100, 51}},
       {20, 20, 20},
       {20, 20, 20}},
      {"RGB",
       {.Width = 1, .Height = 1, .ColorType = PNG_COLOR_TYPE_RGB, .BitDepth = 8, .Rows = {1, 2, 3}},
       {3, 2, 1},
       {3, 2, 1}},
      {"16-bit RGBA",
       {.Width = 1,
        .Height = 1,
        .ColorType = PNG_COLOR_TYPE_RGB_ALPHA,
        .BitDepth = 16,
        .Rows = {200, 0, 100, 0, 50, 0, 255, 255}},
       {50, 100, 200},
       {50, 100, 200}},
      {"interlaced RGB",
       {.Width = 9,
        .Height = 9,
        .ColorType = PNG_COLOR_TYPE_RGB,
        .BitDepth = 8,
        .Rows = Bytes(243, 7),
        .Interlaced = true},
       {7, 7, 7},
       {7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDIBmp d;
    // The upper-case .PNG extension still selects the PNG loader.
    d.LoadFromFile(dir.Write("p.PNG", fx::MakePng(c.spec)));
    // The expected pixel's byte count fixes the depth: four bytes mean a 32-bit surface, three a
    // 24-bit one.
    ASSERT_EQ(d.BitCount, int(c.first.size()) * 8);
    EXPECT_EQ(d.Width, c.spec.Width);
    EXPECT_EQ(Pixel(d, 0, 0), c.first);
    // Compares the bottom-right pixel.
    EXPECT_EQ(Pixel(d, d.Width - 1, d.Height - 1), c.last);
    // Every PNG variant ends in memory storage.
    EXPECT_TRUE(d.MemoryStorage());
  }
}

TEST_F(Pictures, TgaRowsAsStored) {
  // 2 x 2, 24 bits, bottom row first in the file.
  const Bytes px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  TDIBmp d;
  d.LoadFromFile(dir.Write("a.tga", fx::MakeTga(2, 2, 2, 24, 0, px)));
  ASSERT_EQ(d.BitCount, 24);
  // The file's first row is the bottom one, so bytes 1, 2, 3 land at (0, 1) and the file's last
  // pixel, 10, 11, 12, lands at (1, 0); bytes within a pixel keep their order.
  EXPECT_EQ(Pixel(d, 0, 1), (Bytes{1, 2, 3}));
  EXPECT_EQ(Pixel(d, 1, 0), (Bytes{10, 11, 12}));

  // 32 bits keep their alpha; the top-down bit and an image ID are honoured.
  const Bytes px32 = {1, 2, 3, 4, 5, 6, 7, 8};
  // Descriptor 0x28 includes the top-down bit 0x20, and a 5-byte image ID must be skipped before
  // the pixels; with one row, pixel 1 is bytes 5 to 8 with its alpha kept.
  d.LoadFromFile(dir.Write("b.TGA", fx::MakeTga(2, 1, 2, 32, 0x28, px32, 5)));
  ASSERT_EQ(d.BitCount, 32);
  EXPECT_EQ(Pixel(d, 1, 0), (Bytes{5, 6, 7, 8}));
  d.LoadFromFile(
      dir.Write("c.tga", fx::MakeTga(2, 2, 2, 32, 0x20, Concat(Bytes(8, 1), Bytes(8, 2)))));
  // Top-down, the first eight bytes (all 1) make the top row.
  EXPECT_EQ(Pixel(d, 0, 0), (Bytes{1, 1, 1, 1}));
}

namespace {

// The four pixels of a 2 x 2 picture, top left first, as 24-bit surface bytes.
const Bytes A = {1, 2, 3}, B = {4, 5, 6}, C = {7, 8, 9}, D = {10, 11, 12};

// Concatenates the parts in order; Join({A, B}) is 1, 2, 3, 4, 5, 6.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Every pixel's bytes, top row first, without the rows' padding.
Bytes SurfaceBytes(const TDIB& d) {
  Bytes out;
  // Takes Width * BitCount / 8 bytes from each row and drops the padding up to RowStride, so
  // expected values carry no padding.
  for (int y = 0; y < d.Height; ++y)
    out = Concat(out, Bytes(d.PixelMemory + y * d.RowStride,
                            d.PixelMemory + y * d.RowStride + d.Width * d.BitCount / 8));
  return out;
}

struct TTgaCase {
  const char* Name;
  Bytes File;
  int Bits;      // of the surface
  Bytes Surface; // SurfaceBytes
};

} // namespace

// Every stored form of a 2 x 2 picture: the corners of origin, colour maps of
// each entry depth starting past entry 0, 16-bit colours, greys and
// run-length packets, also across rows and beyond the last pixel.
TEST_F(Pictures, TgaVariantsReadTheirColours) {
  // First = 2 makes the map begin at index 2, so indices 2 to 5 select A to D and indices 0 and 1
  // lie outside it.
  const fx::TTgaMap map24{.First = 2, .Entries = Join({A, B, C, D})};
  // 32-bit entries keep their fourth byte unchanged and give a 32-bit surface: entry 0 is 1, 2, 3
  // with 0x80, and entry 1 is 4, 5, 6 with 0.
  const fx::TTgaMap map32{.First = 0, .Bits = 32, .Entries = {1, 2, 3, 0x80, 4, 5, 6, 0}};
  // Red, green, blue and a grey with the attribute bit set, 5 bits a channel.
  const Bytes fives = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0xC2};
  // Read little-endian, the words are 0x7C00, 0x03E0, 0x001F and 0xC210; the first three give full
  // red, green and blue, stored blue first, while the grey's 16 of 31 in each channel widens to
  // 132 and the top bit is ignored.
  const Bytes widened = {0, 0, 255, 0, 255, 0, 255, 0, 0, 132, 132, 132};
  // The same four words serve as map entries, so indices 0 to 3 also give widened.
  const fx::TTgaMap map16{.Bits = 16, .Entries = fives};
  // Bottom-right origin stores rows bottom-up and pixels right to left, hence D C B A. The 16-bit
  // indices 4, 5, 2, 3 are little-endian and bottom-up. Grey 0, 100, 200, 255 is stored bottom-up,
  // each grey becoming three equal bytes. A packet header with the top bit set repeats the next
  // pixel (low seven bits + 1) times; otherwise that many stored pixels follow. So 0x82 gives
  // three copies of A, 0x00 one D, 0x81 two copies, and 0xFF would give 128, but four pixels end
  // the picture.
  const TTgaCase cases[] = {
      {"bottom-left origin", fx::MakeTga(2, 2, 2, 24, 0x00, Join({C, D, A, B})), 24,
       Join({A, B, C, D})},
      {"top-left origin", fx::MakeTga(2, 2, 2, 24, 0x20, Join({A, B, C, D})), 24,
       Join({A, B, C, D})},
      {"bottom-right origin", fx::MakeTga(2, 2, 2, 24, 0x10, Join({D, C, B, A})), 24,
       Join({A, B, C, D})},
      {"top-right origin", fx::MakeTga(2, 2, 2, 24, 0x30, Join({B, A, D, C})), 24,
       Join({A, B, C, D})},
      {"colour-mapped", fx::MakeTga(1, 2, 2, 8, 0x20, {2, 3, 4, 5}, 3, &map24), 24,
       Join({A, B, C, D})},
      {"colour-mapped, 16-bit indices",
       fx::MakeTga(1, 2, 2, 16, 0x00, {4, 0, 5, 0, 2, 0, 3, 0}, 0, &map24), 24, Join({A, B, C, D})},
      {"colour map of 32-bit entries",
       fx::MakeTga(1, 2, 1, 8, 0x20, {1, 0}, 0, &map32),
       32,
       {4, 5, 6, 0, 1, 2, 3, 0x80}},
      {"colour map of 16-bit entries", fx::MakeTga(1, 2, 2, 8, 0x20, {0, 1, 2, 3}, 0, &map16), 24,
       widened},
      {"true colour of 16 bits", fx::MakeTga(2, 2, 2, 16, 0x20, fives), 24, widened},
      {"true colour of 15 bits", fx::MakeTga(2, 2, 2, 15, 0x20, fives), 24, widened},
      {"grey",
       fx::MakeTga(3, 2, 2, 8, 0x00, {0, 100, 200, 255}),
       24,
       {200, 200, 200, 255, 255, 255, 0, 0, 0, 100, 100, 100}},
      // A run of three, then one stored pixel.
      {"run-length true colour, a run across rows",
       fx::MakeTga(10, 2, 2, 24, 0x20, Join({{0x82}, A, {0x00}, D})), 24, Join({A, A, A, D})},
      {"run-length true colour of 32 bits",
       fx::MakeTga(10, 2, 1, 32, 0x28, {0x81, 9, 8, 7, 6}),
       32,
       {9, 8, 7, 6, 9, 8, 7, 6}},
      {"run-length colour-mapped", fx::MakeTga(9, 2, 2, 8, 0x20, {0x01, 2, 3, 0x81, 5}, 0, &map24),
       24, Join({A, B, D, D})},
      {"run-length grey",
       fx::MakeTga(11, 2, 2, 8, 0x20, {0x81, 50, 0x01, 60, 70}),
       24,
       {50, 50, 50, 50, 50, 50, 60, 60, 60, 70, 70, 70}},
      // The picture ends inside the packet; the rest is never read.
      {"run beyond the last pixel", fx::MakeTga(10, 2, 2, 24, 0x20, Join({{0xFF}, B})), 24,
       Join({B, B, B, B})},
  };
  for (const TTgaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDIBmp d;
    // Each full file must load into the listed depth and pixel bytes.
    d.LoadFromFile(dir.Write("v.tga", c.File));
    ASSERT_EQ(d.BitCount, c.Bits);
    EXPECT_EQ(SurfaceBytes(d), c.Surface);
    // Every cut of the file is refused and leaves nothing.
    for (std::size_t n = 0; n < c.File.size(); ++n) {
      // Every prefix, from 0 bytes to one byte short of the whole file, must raise the read error
      // and leave even the known picture empty.
      TDIBmp cut;
      MakeKnown(cut);
      EXPECT_EQ(ErrorOf([&] {
                  // LoadTga reads straight from a memory stream limited to the first n bytes, so
                  // no file or extension lookup is involved.
                  TReadOnlyMemoryStream s(c.File.data(), n);
                  LoadTga(cut, s);
                }),
                "Stream read error")
          << n << " bytes";
      EXPECT_TRUE(cut.Empty());
    }
  }
}

TEST_F(Pictures, TgaErrorsLeaveAnEmptySurface) {
  // The map starts at index 2 and holds two entries, so only indices 2 and 3 are valid; 1 and 4
  // are reported.
  const fx::TTgaMap map{.First = 2, .Entries = Join({A, B})};
  const fx::TTgaMap map8{.Bits = 8, .Entries = {1, 2}};
  // The header announces 200 entries but only one follows, so the file ends inside the map.
  const fx::TTgaMap longMap{.Length = 200, .Entries = A};
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  // The last case declares 30000 * 30000 * 3 = 2.7e9 bytes of pixels described by one four-byte
  // packet, so only the declared size can refuse it.
  const Case cases[] = {
      // Variants not read.
      {"no image data", fx::MakeTga(0, 2, 1, 24, 0, Bytes(6, 0)),
       "TGA image type 0 (no image data) is not supported"},
      {"Huffman coding", fx::MakeTga(32, 2, 1, 8, 0, Bytes(2, 0), 0, &map),
       "TGA image type 32 (Huffman-coded colour-mapped) is not supported"},
      {"unknown type", fx::MakeTga(4, 2, 1, 24, 0, Bytes(6, 0)),
       "TGA image type 4 is not supported"},
      {"true colour of 8 bits", fx::MakeTga(2, 4, 1, 8, 0, Bytes(4, 0)),
       "TGA true-colour image of 8 bits per pixel is not supported"},
      {"grey of 16 bits", fx::MakeTga(3, 2, 1, 16, 0, Bytes(4, 0)),
       "TGA grey image of 16 bits per pixel is not supported"},
      {"colour-mapped 24 bits", fx::MakeTga(1, 2, 1, 24, 0, Bytes(6, 0), 0, &map),
       "TGA colour-mapped image of 24 bits per pixel is not supported"},
      {"colour map of 8-bit entries", fx::MakeTga(1, 2, 1, 8, 0, Bytes(2, 0), 0, &map8),
       "TGA colour map of 8-bit entries is not supported"},
      {"interleaved rows", fx::MakeTga(2, 2, 2, 24, 0x40, Bytes(12, 0)),
       "TGA interleaving of rows (descriptor bits 0x40) is not supported"},
      // Damaged files.
      {"colour-mapped without a map", fx::MakeTga(9, 2, 1, 8, 0, {0x81, 0}),
       "TGA is invalid (colour-mapped image without a colour map)"},
      {"index below the map", fx::MakeTga(1, 2, 1, 8, 0, {2, 1}, 0, &map),
       "TGA is invalid (colour index 1 outside the colour map)"},
      {"index past the map", fx::MakeTga(9, 2, 1, 8, 0, {0x81, 4}, 0, &map),
       "TGA is invalid (colour index 4 outside the colour map)"},
      {"short header", Bytes(10, 0), "Stream read error"},
      {"colour map cut short", fx::MakeTga(1, 1, 1, 8, 0, {0}, 0, &longMap), "Stream read error"},
      {"ID longer than the file", fx::MakeTga(2, 2, 1, 24, 0, {}, 200), "Stream read error"},
      // Refused before the surface is made.
      {"run-length picture beyond the byte limit",
       fx::MakeTga(10, 30000, 30000, 24, 0, {0xFF, 1, 2, 3}), "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDIBmp d;
    // A TGA error leaves the surface empty even when the known picture was loaded first, unlike
    // the PNG and JPEG failures in FailuresKeepThePicture.
    MakeKnown(d);
    const std::string path = dir.Write("e.tga", c.file);
    // Through LoadFromFile the .tga extension selects the loader, and the error text must match in
    // full.
    EXPECT_EQ(ErrorOf([&] { d.LoadFromFile(path); }), c.message);
    EXPECT_TRUE(d.Empty());
  }
}

TEST_F(Pictures, JpegThroughTheRegistry) {
  // 64 pixels of one colour make an 8 x 8 picture with 3 components.
  Bytes rgb;
  for (int i = 0; i < 64; ++i)
    rgb.insert(rgb.end(), {200, 100, 50});
  TDIBmp d;
  d.MakeDIBSection();
  int changes = 0;
  d.OnChange = [&](TDIB&) { ++changes; };
  d.LoadFromFile(dir.Write("a.jpg", fx::MakeJpeg(8, 8, 3, rgb)));
  ASSERT_EQ(d.BitCount, 24);
  ASSERT_EQ(d.Width, 8);
  const Bytes p = Pixel(d, 4, 4);
  // JPEG is lossy, so each channel gets a tolerance of 3; the surface holds blue first, so p[0] is
  // near 50.
  EXPECT_NEAR(p[0], 50, 3);
  EXPECT_NEAR(p[1], 100, 3);
  EXPECT_NEAR(p[2], 200, 3);
  // As with PNG, a JPEG load moves a DIB section surface to memory storage, and it reports exactly
  // one change.
  EXPECT_TRUE(d.MemoryStorage());
  EXPECT_EQ(changes, 1);

  // A one-component 4 x 2 picture of greys 90 with an upper-case .JPEG name; only the green byte
  // is checked.
  d.LoadFromFile(dir.Write("b.JPEG", fx::MakeJpeg(4, 2, 1, Bytes(8, 90), 95, true)));
  EXPECT_EQ(d.Width, 4);
  EXPECT_NEAR(Pixel(d, 3, 1)[1], 90, 2);
}

TEST_F(Pictures, DibFilesThroughTheRegistryAndBmpByAnyCase) {
  fx::TBmpSpec s{.Width = 1, .BitCount = 32, .Pixels = {1, 2, 3, 4}};
  TDIBmp a, b;
  // Both .dib and the mixed-case .Bmp reach the BMP reader and give the same unchanged bytes.
  a.LoadFromFile(dir.Write("a.dib", fx::MakeBmp(s)));
  b.LoadFromFile(dir.Write("b.Bmp", fx::MakeBmp(s)));
  ASSERT_EQ(a.BitCount, 32);
  EXPECT_EQ(Pixel(a, 0, 0), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(Pixel(b, 0, 0), (Bytes{1, 2, 3, 4}));
  // A BMP load keeps the surface's storage kind.
  TDIBmp c;
  c.MakeDIBSection();
  // Unlike PNG and JPEG loads, this one leaves the surface a DIB section; it reuses b.Bmp written
  // above.
  c.LoadFromFile(dir.Path + "/b.Bmp");
  EXPECT_FALSE(c.MemoryStorage());

  // Saving through a file and reading back.
  const std::string saved = dir.Path + "/saved.bmp";
  // SaveToFile picks the format from the .bmp name, and the reload must give back the same pixel.
  a.SaveToFile(saved);
  TDIBmp back;
  back.LoadFromFile(saved);
  EXPECT_EQ(Pixel(back, 0, 0), (Bytes{1, 2, 3, 4}));
}

TEST_F(Pictures, FailuresKeepThePicture) {
  Bytes png = fx::MakePng({.Width = 2, .Height = 2, .Rows = Bytes(16, 9)});
  Bytes jpeg = fx::MakeJpeg(8, 8, 1, Bytes(64, 9));
  Bytes pngBadCrc = png;
  // Offset 30 falls among the IHDR chunk's CRC bytes (an 8-byte signature, 8 bytes of length and
  // type and 13 bytes of data put the CRC at 29 to 32), so the chunk fails its check.
  pngBadCrc[30] ^= 0xFF; // inside IHDR
  struct Case {
    const char* name;
    std::string path;
    std::string message; // "" : any error
  };
  // The extension after the last dot selects the loader, so "noext" reports an empty one; missing
  // files, a folder and damaged or empty data must each raise some error.
  const Case cases[] = {
      {"unknown extension", dir.Write("a.xyz", {1}), "Unknown picture file extension (.xyz)"},
      {"no extension", dir.Write("noext", {1}), "Unknown picture file extension (.)"},
      {"missing file", dir.Path + "/missing.bmp", ""},
      {"missing jpeg", dir.Path + "/missing.jpg", ""},
      {"a folder", dir.Path + "/", ""},
      {"truncated PNG", dir.Write("t.png", Bytes(png.begin(), png.begin() + long(png.size()) - 20)),
       ""},
      {"PNG with a bad CRC", dir.Write("c.png", pngBadCrc), ""},
      {"not a PNG", dir.Write("n.png", Bytes(100, 'x')), "PNG is invalid (Not a PNG signature)"},
      {"empty PNG", dir.Write("e.png", {}), "PNG is invalid (Not a PNG signature)"},
      {"truncated JPEG", dir.Write("t.jpg", Bytes(jpeg.begin(), jpeg.begin() + 40)), ""},
      {"not a JPEG", dir.Write("n.jpeg", Bytes(100, 'x')), ""},
      {"empty JPEG", dir.Write("e.jpeg", {}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDIBmp d;
    MakeKnown(d);
    // The image pointer is kept so the test can show that a failed load leaves the surface's image
    // object itself in place, not just equal pixels.
    TDIBSharedImage* before = d.Image;
    const std::string message = ErrorOf([&] { d.LoadFromFile(c.path); });
    // An empty expected message accepts any error, and the test treats "(none)" as no error having
    // been raised.
    if (c.message.empty())
      EXPECT_NE(message, "(none)");
    else
      EXPECT_EQ(message, c.message);
    EXPECT_EQ(d.Image, before);
  }
}

TEST_F(Pictures, RegistryCanBeExtended) {
  // A minimal format whose LoadFromFile ignores the file and sets one RGBA pixel, 10, 20, 30, 255.
  struct TFlat : TRasterPicture {
    void LoadFromFile(const std::string&) override {
      Width = 1;
      Height = 1;
      Pixels = {10, 20, 30, 255};
    }
  };
  // It is registered as "FLAT", matched by x.flat and removed as "flat", so extensions are
  // compared without regard to case.
  RegisterFileFormat("FLAT", "Flat test picture",
                     [] { return std::unique_ptr<TPictureObject>(new TFlat); });
  TDIBmp d;
  d.LoadFromFile(dir.Write("x.flat", {0}));
  // The RGBA pixel arrives blue first in a 3-byte, 24-bit pixel: 30, 20, 10.
  EXPECT_EQ(Pixel(d, 0, 0), (Bytes{30, 20, 10}));
  UnregisterFileFormat("flat");
  // After unregistering, the same file gives the unknown-extension error.
  EXPECT_EQ(ErrorOf([&] { d.LoadFromFile(dir.Path + "/x.flat"); }),
            "Unknown picture file extension (.flat)");
  // The built-in list must include the "dib" extension with that description.
  bool dib = false;
  for (const auto& [ext, description] : RegisteredFileFormats())
    dib |= ext == "dib" && description == "Device Independent Bitmap";
  EXPECT_TRUE(dib);
}
