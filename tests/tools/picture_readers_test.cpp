// The tools' picture readers on every kind of file they take, made here byte by byte (PNG
// through zlib alone, BMP by hand), and on hostile files, each refused with its reason
// within a bounded amount of memory and time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "host_picture.h"
#include "picture.h"
#include "png_codec.h"
#include "picture_reader.h"

namespace fr::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- PNG files, made without the library under test ----------------------------------

void PutBe32(Bytes& out, uint32_t value) {
  // The highest byte goes first, as PNG stores its numbers.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Writes a chunk as length, type, data and checksum. The type must have four characters, and the
// length counts the data alone, so a chunk without data still takes 12 bytes.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBe32(out, uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so its range starts after the
  // length has been written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

Bytes Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, bool interlaced) {
  Bytes data;
  PutBe32(data, width);
  PutBe32(data, height);
  // The two zeros are the compression and filter methods, the only values PNG defines. Together
  // with the size they bring the data to the 13 bytes that an IHDR must have.
  data.insert(data.end(), {depth, colourType, 0, 0, uint8_t(interlaced ? 1 : 0)});
  return data;
}

// Samples per pixel: RGB has three, grey with alpha two, RGBA four; plain grey and palette indices
// have one.
int ChannelsOf(uint8_t colourType) {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// The cases fill this by position and leave out the fields at the end that they do not need.
struct PngSource {
  uint32_t width, height;
  uint8_t depth, colourType;
  bool interlaced = false;
  // Sixteen bits wide so that the same field serves the 16-bit picture; at smaller depths the
  // caller must keep each sample within the depth, since the packing does not mask it.
  std::vector<uint16_t> samples = {};  // channel by channel, pixel by pixel, row 0 first
  Bytes plte = {};  // red, green, blue of each entry
  // The meaning depends on the colour type: one alpha byte per entry for a palette, but two bytes
  // per channel, high byte first, for the one transparent grey or colour.
  Bytes trns = {};
};

// One scan line of filter type 0 holding the pixels x = first, first + step, ... of row y.
void PutScanLine(const PngSource& png, uint32_t y, uint32_t first, uint32_t step, Bytes& out) {
  const int channels = ChannelsOf(png.colourType);
  // Filter type 0 stores the samples as they are, so no line depends on the one before it.
  out.push_back(0);
  uint32_t bits = 0, pending = 0;
  for (uint32_t x = first; x < png.width; x += step) {
    for (int c = 0; c < channels; ++c) {
      // Samples are addressed in the whole picture even during an interlaced pass, which just
      // skips through them by `step`.
      const uint16_t sample = png.samples[(size_t(y) * png.width + x) * channels + c];
      if (png.depth == 16) {
        out.push_back(uint8_t(sample >> 8));
        out.push_back(uint8_t(sample));
        continue;
      }
      // Small samples are packed from the high bits down: 0, 1, 2, 3 at 2 bits make 00011011, or
      // 0x1B.
      pending = pending << png.depth | sample;
      bits += png.depth;
      // The depths 1, 2, 4 and 8 all divide 8, so the count hits 8 exactly and no sample straddles
      // two bytes.
      if (bits == 8) {
        out.push_back(uint8_t(pending));
        bits = pending = 0;
      }
    }
  }
  // Each line ends on a byte boundary, with its last samples moved to the high bits: 0, 1, 1 at 1
  // bit is 011, shifted by 5 to 0x60.
  if (bits > 0) out.push_back(uint8_t(pending << (8 - bits)));
}

Bytes Deflate(const Bytes& raw) {
  // compress needs room for the worst case on entry and puts the real length into `size`, to which
  // the buffer is then cut.
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

Bytes MakePng(const PngSource& png) {
  Bytes raw;
  if (!png.interlaced) {
    for (uint32_t y = 0; y < png.height; ++y) PutScanLine(png, y, 0, 1, raw);
  } else {
    // Adam7: seven passes, each a smaller picture of its own; empty passes have no lines.
    const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // Each pass holds its first x, first y, x step and y step. A 5 x 3 picture gets one pixel from
    // the second pass, at x = 4, and nothing from the third, which starts at y = 4.
    for (const auto& pass : passes) {
      // A pass without columns must be skipped here, since PutScanLine would still write a filter
      // byte for each of its rows. A pass without rows needs no test; its loop does not run.
      if (pass[0] >= png.width) continue;
      for (uint32_t y = pass[1]; y < png.height; y += pass[3]) PutScanLine(png, y, pass[0], pass[2], raw);
    }
  }
  Bytes out(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  PutChunk(out, "IHDR", Ihdr(png.width, png.height, png.depth, png.colourType, png.interlaced));
  // PNG wants the palette before the transparency and both before the image data. An empty field
  // leaves its chunk out, so the grey and RGB files carry no palette.
  if (!png.plte.empty()) PutChunk(out, "PLTE", png.plte);
  if (!png.trns.empty()) PutChunk(out, "tRNS", png.trns);
  PutChunk(out, "IDAT", Deflate(raw));
  PutChunk(out, "IEND", {});
  return out;
}

// Samples 0, 1, 2, ... wrapping at `levels`, for `count` pixels of one channel.
std::vector<uint16_t> Ramp(size_t count, unsigned levels) {
  std::vector<uint16_t> samples(count);
  // Ramp(15, 4) gives 0, 1, 2, 3, 0 and so on; one level gives all zeros. `levels` must not be 0.
  for (size_t i = 0; i < count; ++i) samples[i] = uint16_t(i % levels);
  return samples;
}

Bytes GreyPalette(unsigned entries) {
  Bytes plte;
  // The three channels of an entry differ by one, so a reader that swapped them would be noticed.
  // PngPaletteColours has to follow the same formula.
  for (unsigned i = 0; i < entries; ++i) plte.insert(plte.end(), {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)});
  return plte;
}

// ---- BMP files -------------------------------------------------------------------------

void PutLe(Bytes& out, uint32_t value, int bytes) {
  // Writes the low `bytes` bytes, lowest first. A negative height arrives cast to unsigned, so -2
  // is stored as FE FF FF FF.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

struct BmpSource {
  uint32_t headerSize;  // 12, 40, 108 or 124
  int32_t width, height;
  uint16_t bits;
  uint32_t compression = 0;
  Bytes table;            // the colour table's bytes as stored (3 or 4 per entry)
  // In BMP, 0 stands for the full table of the depth, such as 16 entries at 4 bits.
  uint32_t coloursUsed = 0;
  std::array<uint32_t, 4> masks{};  // written after a 40-byte header (three) or inside later ones
  Bytes pixels;           // as stored, rows padded by the caller
};

Bytes MakeBmp(const BmpSource& bmp) {
  // With the 40-byte header, bit fields (compression 3) stand as three masks between the header
  // and the colour table and move everything after them by 12 bytes. Later headers have room for
  // the masks inside.
  const bool fieldsAfterHeader = bmp.headerSize == 40 && bmp.compression == 3;
  // The pixels follow the colour table directly: a 40-byte header and two entries of 4 bytes give
  // 14 + 40 + 8 = 62.
  const uint32_t offset = 14 + bmp.headerSize + (fieldsAfterHeader ? 12 : 0) + uint32_t(bmp.table.size());
  Bytes out = {'B', 'M'};
  PutLe(out, offset + uint32_t(bmp.pixels.size()), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, bmp.headerSize, 4);
  // The 12-byte header has only 16 bits for each side, and no compression or count of colours.
  if (bmp.headerSize == 12) {
    PutLe(out, uint32_t(bmp.width), 2);
    PutLe(out, uint32_t(bmp.height), 2);
    PutLe(out, 1, 2);
    PutLe(out, bmp.bits, 2);
  } else {
    PutLe(out, uint32_t(bmp.width), 4);
    PutLe(out, uint32_t(bmp.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, bmp.bits, 2);
    PutLe(out, bmp.compression, 4);
    PutLe(out, uint32_t(bmp.pixels.size()), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, bmp.coloursUsed, 4);
    PutLe(out, 0, 4);
    // Headers from 56 bytes on hold a fourth mask, for alpha. They get their masks whatever the
    // compression is.
    const int masks = fieldsAfterHeader ? 3 : bmp.headerSize >= 56 ? 4 : 0;
    for (int i = 0; i < masks; ++i) PutLe(out, bmp.masks[size_t(i)], 4);
    // Fills the rest of a later header with zeros, so that its real length matches the one it
    // declares: at 124 bytes, 70 are written so far and 138 are needed. A 40-byte header is
    // already complete, and nothing changes.
    out.resize(14 + bmp.headerSize + (fieldsAfterHeader ? 12 : 0), 0);
  }
  out.insert(out.end(), bmp.table.begin(), bmp.table.end());
  out.insert(out.end(), bmp.pixels.begin(), bmp.pixels.end());
  return out;
}

// Entries i = 0 .. count-1 of blue 10 i, green 10 i + 1, red 10 i + 2 (and a zero byte).
Bytes BmpTable(unsigned count, int entrySize = 4) {
  Bytes table;
  for (unsigned i = 0; i < count; ++i) {
    // Written in the file's order of blue, green, red. From entry 26 on the values wrap at 256,
    // which matters only to the table of 256 entries, whose colours are not compared.
    table.insert(table.end(), {uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2)});
    if (entrySize == 4) table.push_back(0);
  }
  return table;
}

std::vector<RgbQuad> BmpTableColours(unsigned count) {
  std::vector<RgbQuad> colours;
  for (unsigned i = 0; i < count; ++i)
    colours.push_back(RgbQuad{uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2), 0});
  return colours;
}

// ---- the table of files read -----------------------------------------------------------

struct ReadCase {
  std::string name;
  Bytes file;
  int32_t width, height;
  // Decides which fields below a case fills: palette, alpha and indices when true, rgba when
  // false. The others stay empty and are compared as such, so a reader may not fill both forms.
  bool hasPalette;
  bool grey = false;
  std::vector<RgbQuad> palette = {};
  Bytes paletteAlpha = {};
  Bytes indices = {};
  Bytes rgba = {};
};

std::vector<RgbQuad> PngPaletteColours(unsigned entries) {
  std::vector<RgbQuad> colours;
  // RgbQuad starts with blue, so the formula of GreyPalette appears here in reverse order.
  for (unsigned i = 0; i < entries; ++i) colours.push_back(RgbQuad{uint8_t(i + 2), uint8_t(i + 1), uint8_t(i), 0});
  return colours;
}

Bytes AsBytes(const std::vector<uint16_t>& samples) { return Bytes(samples.begin(), samples.end()); }

// Grey levels to opaque RGBA; `transparent` level gets alpha 0.
Bytes GreyRgba(const Bytes& levels, int transparent = -1) {
  Bytes rgba;
  // A level lies between 0 and 255, so the default of -1 matches none and all pixels stay opaque.
  for (uint8_t level : levels) rgba.insert(rgba.end(), {level, level, level, uint8_t(level == transparent ? 0 : 255)});
  return rgba;
}

ReadCase PalettePng(uint8_t depth, bool interlaced) {
  // The palette has 2, 4, 16 or 20 entries: at 8 bits it is deliberately shorter than the 256 the
  // depth allows, and the reader must keep it at that size.
  const unsigned entries = 1u << depth < 20 ? 1u << depth : 20;
  // At width 5 the lines of 1, 2 and 4 bits end in a partly filled byte, which tests that the
  // padding is skipped.
  PngSource png{5, 3, depth, 3, interlaced, Ramp(15, entries), GreyPalette(entries), {}};
  return {"palette PNG " + std::to_string(depth) + " bits" + (interlaced ? ", interlaced" : ""),
          MakePng(png), 5, 3, true, false, PngPaletteColours(entries), Bytes(entries, 255),
          AsBytes(png.samples)};
}

std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases;
  for (uint8_t depth : {1, 2, 4, 8}) cases.push_back(PalettePng(depth, false));
  cases.push_back(PalettePng(2, true));
  cases.push_back(PalettePng(8, true));
  {
    PngSource png{4, 1, 2, 3, false, {0, 1, 2, 3}, GreyPalette(4), {0, 128}};
    cases.push_back({"palette PNG with tRNS for two of four entries", MakePng(png), 4, 1, true, false,
                     PngPaletteColours(4), {0, 128, 255, 255}, {0, 1, 2, 3}});
  }
  cases.push_back({"grey PNG 1 bit", MakePng({3, 2, 1, 0, false, {0, 1, 1, 0, 0, 1}}), 3, 2, false,
                   true, {}, {}, {}, GreyRgba({0, 255, 255, 0, 0, 255})});
  cases.push_back({"grey PNG 2 bits", MakePng({5, 1, 2, 0, false, {0, 1, 2, 3, 1}}), 5, 1, false,
                   true, {}, {}, {}, GreyRgba({0, 85, 170, 255, 85})});
  cases.push_back({"grey PNG 4 bits", MakePng({3, 1, 4, 0, false, {0, 7, 15}}), 3, 1, false, true,
                   {}, {}, {}, GreyRgba({0, 119, 255})});
  cases.push_back({"grey PNG 8 bits", MakePng({3, 1, 8, 0, false, {0, 100, 255}}), 3, 1, false,
                   true, {}, {}, {}, GreyRgba({0, 100, 255})});
  cases.push_back({"grey PNG 2 bits, tRNS grey 2", MakePng({4, 1, 2, 0, false, {0, 1, 2, 3}, {}, {0, 2}}),
                   4, 1, false, true, {}, {}, {}, GreyRgba({0, 85, 170, 255}, 170)});
  // A tRNS value beyond what the depth can hold matches no sample (256 is not 0 in 8 bits).
  cases.push_back({"grey PNG 8 bits, tRNS grey 256", MakePng({3, 1, 8, 0, false, {0, 100, 255}, {}, {1, 0}}),
                   3, 1, false, true, {}, {}, {}, GreyRgba({0, 100, 255})});
  cases.push_back({"grey and alpha PNG", MakePng({2, 1, 8, 4, false, {10, 0, 200, 255}}), 2, 1,
                   false, true, {}, {}, {}, {10, 10, 10, 0, 200, 200, 200, 255}});
  cases.push_back({"RGB PNG", MakePng({2, 1, 8, 2, false, {1, 2, 3, 250, 251, 252}}), 2, 1, false,
                   false, {}, {}, {}, {1, 2, 3, 255, 250, 251, 252, 255}});
  cases.push_back({"RGB PNG, tRNS colour", MakePng({2, 1, 8, 2, false, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}}),
                   2, 1, false, false, {}, {}, {}, {1, 2, 3, 255, 4, 5, 6, 0}});
  cases.push_back({"RGBA PNG", MakePng({2, 1, 8, 6, false, {1, 2, 3, 0, 9, 8, 7, 128}}), 2, 1,
                   false, false, {}, {}, {}, {1, 2, 3, 0, 9, 8, 7, 128}});
  {
    // 9 x 9 reaches every pass of the interlacing; colour (x, y, x + y).
    PngSource png{9, 9, 8, 2, true, {}};
    Bytes rgba;
    for (uint16_t y = 0; y < 9; ++y)
      for (uint16_t x = 0; x < 9; ++x) {
        png.samples.insert(png.samples.end(), {x, y, uint16_t(x + y)});
        rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
      }
    cases.push_back({"RGB PNG, interlaced", MakePng(png), 9, 9, false, false, {}, {}, {}, rgba});
  }

  // BMP: rows bottom-up unless the height is negative, each padded to 4 bytes.
  cases.push_back({"BMP 1 bit", MakeBmp({40, 10, 2, 1, 0, BmpTable(2), 0, {}, {0xA5, 0x80, 0, 0, 0x0F, 0x40, 0, 0}}),
                   10, 2, true, false, BmpTableColours(2), Bytes(2, 255),
                   {0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0}});
  cases.push_back({"BMP 4 bits, core header", MakeBmp({12, 3, 1, 4, 0, BmpTable(16, 3), 0, {}, {0x1F, 0xA0, 0, 0}}),
                   3, 1, true, false, BmpTableColours(16), Bytes(16, 255), {1, 15, 10}});
  cases.push_back({"BMP 8 bits, top-down, 3 colours used", MakeBmp({40, 3, -2, 8, 0, BmpTable(3), 3, {}, {0, 1, 2, 0, 2, 2, 1, 0}}),
                   3, 2, true, false, BmpTableColours(3), Bytes(3, 255), {0, 1, 2, 2, 2, 1}});
  // RLE8: a run, an absolute run (padded), end of line; a delta; end of bitmap.
  cases.push_back({"BMP RLE8", MakeBmp({40, 6, 3, 8, 1, BmpTable(8), 8, {},
                                         {2, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 3, 7, 0, 1}}),
                   6, 3, true, false, BmpTableColours(8), Bytes(8, 255),
                   {0, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 1, 2, 3, 0}});
  // RLE4: a run of alternating indices, an absolute run of three (two bytes), end of line,
  // end of bitmap before the top row.
  cases.push_back({"BMP RLE4", MakeBmp({40, 7, 2, 4, 2, BmpTable(16), 0, {},
                                         {4, 0x12, 0, 3, 0xAB, 0xC0, 0, 0, 0, 1}}),
                   7, 2, true, false, BmpTableColours(16), Bytes(16, 255),
                   {0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 2, 10, 11, 12}});
  cases.push_back({"BMP 24 bits", MakeBmp({40, 2, 2, 24, 0, {}, 0, {},
                                            {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}}),
                   2, 2, false, false, {}, {}, {},
                   {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}});
  cases.push_back({"BMP 32 bits, BI_RGB", MakeBmp({40, 2, -1, 32, 0, {}, 0, {}, {1, 2, 3, 0, 4, 5, 6, 9}}),
                   2, 1, false, false, {}, {}, {}, {3, 2, 1, 255, 6, 5, 4, 255}});
  cases.push_back({"BMP 32 bits, bit fields and alpha (V5)",
                   MakeBmp({124, 2, 1, 32, 3, {}, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                            {1, 2, 3, 0, 4, 5, 6, 200}}),
                   2, 1, false, false, {}, {}, {}, {3, 2, 1, 0, 6, 5, 4, 200}});
  // What many programs write: a V5 header naming an alpha mask over bytes left 0. Viewers
  // show it opaque.
  cases.push_back({"BMP 32 bits, BI_RGB, V5 alpha mask over zero bytes",
                   MakeBmp({124, 2, 1, 32, 0, {}, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                            {1, 2, 3, 0, 4, 5, 6, 0}}),
                   2, 1, false, false, {}, {}, {}, {3, 2, 1, 255, 6, 5, 4, 255}});
  cases.push_back({"BMP 32 bits, BI_RGB, V5 alpha mask over alpha values",
                   MakeBmp({124, 2, 1, 32, 0, {}, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                            {1, 2, 3, 0, 4, 5, 6, 128}}),
                   2, 1, false, false, {}, {}, {}, {3, 2, 1, 0, 6, 5, 4, 128}});
  cases.push_back({"BMP 32 bits, bit fields in RGBA order after a 40-byte header",
                   MakeBmp({40, 1, 1, 32, 3, {}, 0, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, {1, 2, 3, 4}}),
                   1, 1, false, false, {}, {}, {}, {1, 2, 3, 255}});
  return cases;
}

TEST(PictureReaders, EveryKindOfFileReadsAsItsFileHoldsIt) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    SourcePicture picture;
    std::string error;
    // Ends the whole test on a failure, since the checks below would look at a picture that was
    // not read.
    ASSERT_TRUE(ReadSourcePicture(c.file.data(), c.file.size(), picture, error)) << error;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.hasPalette, c.hasPalette);
    EXPECT_EQ(picture.grey, c.grey);
    // The sizes must agree before the loop indexes both palettes.
    ASSERT_EQ(picture.palette.size(), c.palette.size());
    for (size_t i = 0; i < c.palette.size(); ++i) {
      EXPECT_EQ(picture.palette[i].rgbRed, c.palette[i].rgbRed) << i;
      EXPECT_EQ(picture.palette[i].rgbGreen, c.palette[i].rgbGreen) << i;
      EXPECT_EQ(picture.palette[i].rgbBlue, c.palette[i].rgbBlue) << i;
    }
    EXPECT_EQ(picture.paletteAlpha, c.paletteAlpha);
    EXPECT_EQ(picture.indices, c.indices);
    EXPECT_EQ(picture.rgba, c.rgba);
  }
}

// The palette-only entry points take what has a palette and refuse the rest by its form.
TEST(PictureReaders, PaletteReadersTakePalettesOnly) {
  struct Row {
    std::string name;
    Bytes file;
    const char* refusal;  // nullptr: read
  };
  const Row rows[] = {
      {"palette PNG", MakePng({2, 1, 2, 3, false, {0, 3}, GreyPalette(4)}), nullptr},
      {"RLE8 BMP", MakeBmp({40, 1, 1, 8, 1, BmpTable(2), 2, {}, {1, 1, 0, 1}}), nullptr},
      {"RGB PNG", MakePng({1, 1, 8, 2, false, {1, 2, 3}}), "not a palette picture (PNG colour type 2)"},
      {"grey PNG", MakePng({1, 1, 8, 0, false, {1}}), "not a palette picture (PNG colour type 0)"},
      {"24-bit BMP", MakeBmp({40, 1, 1, 24, 0, {}, 0, {}, {1, 2, 3, 0}}), "not a palette picture (24 bits per pixel)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PalettePicture picture;
    std::string error;
    // The signature decides which reader gets the file, so each row reaches the one that has to
    // judge it.
    const bool png = IsPng(row.file.data(), row.file.size());
    const bool ok = png ? ReadPng(row.file.data(), row.file.size(), picture, error)
                        : ReadBmp(row.file.data(), row.file.size(), picture, error);
    EXPECT_EQ(ok, row.refusal == nullptr) << error;
    if (row.refusal != nullptr) {
      // The whole message is compared, including the colour type or depth that it reports.
      EXPECT_EQ(error, row.refusal);
    }
  }
}

// Wider or taller than FR allows, but of no more pixels than the largest FR picture: read, so
// that the plug-in's own refusal can be shown.
TEST(PictureReaders, PicturesTooWideForFrButOfFewPixelsAreRead) {
  const Bytes wide = MakeBmp({40, 2048, -1, 8, 0, BmpTable(2), 2, {}, Bytes(2048, 1)});
  const Bytes tall = MakePng({1, 2041, 1, 3, false, Ramp(2041, 1), GreyPalette(2)});
  for (const Bytes* file : {&wide, &tall}) {
    SourcePicture picture;
    std::string error;
    ASSERT_TRUE(ReadSourcePicture(file->data(), file->size(), picture, error)) << error;
    EXPECT_EQ(picture.indices.size(), file == &wide ? 2048u : 2041u);
  }
}

TEST(PictureReaders, WrittenPngsReadBackWithEntryZeroTransparentWhenAsked) {
  // Two colours fit even 1 bit, so one picture serves every depth, and at width 3 its smaller
  // depths leave padding in each row.
  for (int depth : {1, 2, 4, 8}) {
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(std::to_string(depth) + (transparent ? " bits, transparent" : " bits"));
      PalettePicture picture;
      picture.width = 3;
      picture.height = 2;
      // Entry 1 is blue 4, green 5, red 6; the checks of red and blue below would fail if writing
      // or reading swapped them.
      picture.palette = {RgbQuad{1, 2, 3, 0}, RgbQuad{4, 5, 6, 0}};
      picture.indices = {0, 1, 1, 0, 0, 1};
      picture.indexZeroTransparent = transparent;
      Bytes written;
      std::string error;
      ASSERT_TRUE(WritePng(picture, depth, written, error)) << error;
      SourcePicture back;
      ASSERT_TRUE(ReadSourcePicture(written.data(), written.size(), back, error)) << error;
      EXPECT_EQ(back.indices, picture.indices);
      // Exactly two alphas are expected, so the palette may not be filled up to the size the depth
      // allows, and transparency may touch entry 0 alone.
      EXPECT_EQ(back.paletteAlpha, (Bytes{uint8_t(transparent ? 0 : 255), 255}));
      EXPECT_EQ(back.palette[1].rgbRed, 6);
      EXPECT_EQ(back.palette[1].rgbBlue, 4);
    }
  }
}

// ---- hostile files ---------------------------------------------------------------------

// The IHDR of an 8 x 8 palette picture, then a chunk that claims 0x7fffffff bytes: 44 in all.
Bytes OversizeChunkPng() {
  Bytes out(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  PutChunk(out, "IHDR", Ihdr(8, 8, 8, 3, false));
  // After the signature (8 bytes) and the IHDR chunk (25) come only this length, the type and
  // three bytes of data, without a checksum. The reader must compare the length with what is left
  // before it allocates or skips.
  PutBe32(out, 0x7FFFFFFF);
  out.insert(out.end(), {'z', 'T', 'X', 't', 'a', 'b', 'c'});
  return out;
}

// An 8 x 8 palette picture whose image data go on to inflate to 10 GB of zeros: a whole
// picture of index 0, then repeats of one byte-aligned deflate block of 1 MB of zeros.
Bytes InflatingPng() {
  // 10240 segments of 1 MB each.
  constexpr uint64_t segment = 1 << 20, segments = 10240;
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
  Bytes zeros(segment, 0), out(segment), first, repeat;
  // A full flush ends on a byte boundary and forgets the earlier data. The first part also carries
  // the header of the stream; the second refers to nothing before it and can therefore be repeated
  // at will.
  for (Bytes* part : {&first, &repeat}) {
    zs.next_in = zeros.data();
    zs.avail_in = uInt(segment);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    part->assign(out.data(), out.data() + (out.size() - zs.avail_out));
  }
  zs.next_in = nullptr;
  zs.avail_in = 0;
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  // With no input left, this yields only the closing block and the checksum.
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  Bytes end(out.data(), out.data() + (out.size() - zs.avail_out));
  deflateEnd(&zs);
  // The checksum that zlib wrote is of 2 MB; the stream holds more, all zeros: Adler-32 of
  // n zeros is 1 + (n mod 65521) << 16.
  const uint64_t total = segment * segments;
  // For these 10737418240 zeros the remainder is 33323, or 0x822B, so the checksum is 0x822B0001.
  const uint32_t adler = uint32_t(total % 65521) << 16 | 1;
  // A zlib stream ends in its checksum, highest byte first, so the last four bytes of the tail are
  // replaced.
  for (int i = 0; i < 4; ++i) end[end.size() - 4 + size_t(i)] = uint8_t(adler >> (24 - 8 * i));
  Bytes idat = first;
  idat.reserve(first.size() + repeat.size() * segments + end.size());
  // Starts at 1 because `first` already holds one segment.
  for (uint64_t i = 1; i < segments; ++i) idat.insert(idat.end(), repeat.begin(), repeat.end());
  idat.insert(idat.end(), end.begin(), end.end());
  Bytes png(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  // The picture needs just 72 inflated bytes, eight rows of a filter byte and eight indices; all
  // the rest lies beyond it.
  PutChunk(png, "IHDR", Ihdr(8, 8, 8, 3, false));
  PutChunk(png, "PLTE", GreyPalette(2));
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", {});
  return png;
}

// The IHDR of an RGB picture of this size, and nothing else.
Bytes HeaderOnlyPng(uint32_t width, uint32_t height) {
  Bytes out(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  PutChunk(out, "IHDR", Ihdr(width, height, 8, 2, false));
  PutChunk(out, "IEND", {});
  return out;
}

Bytes Cut(Bytes bytes, size_t keep) {
  // `keep` must not exceed the size, or resize would append zeros instead of cutting.
  bytes.resize(keep);
  return bytes;
}

struct Outcome {
  bool read = false;
  std::string error;
  int signal = 0;            // the child was ended by this signal (out of time: SIGXCPU)
  long residentGrowthKb = 0;  // how much the child's peak resident memory grew in the read
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;  // the sanitizer reserves terabytes of shadow
#else
constexpr bool kLimitAddressSpace = true;
#endif

// Reads `file` in a child whose address space may grow by at most 64 MB and which may spend
// at most 10 s of processor time: a reader that allocates what a hostile header claims, or
// inflates without end, is ended and seen here.
Outcome ReadBounded(const Bytes& file) {
  int channel[2];
  EXPECT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (kLimitAddressSpace) {
      long pages = 0;
      if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
      const rlimit space{limit, limit};
      setrlimit(RLIMIT_AS, &space);
    }
    const rlimit cpu{10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    SourcePicture picture;
    std::string error;
    const bool read = ReadSourcePicture(file.data(), file.size(), picture, error);
    getrusage(RUSAGE_SELF, &after);
    const std::string report =
        std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + (read ? "1" : "0") + error;
    if (write(channel[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome;
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  const size_t space = report.find(' ');
  if (space != std::string::npos && space + 1 < report.size()) {
    outcome.residentGrowthKb = std::stol(report.substr(0, space));
    outcome.read = report[space + 1] == '1';
    outcome.error = report.substr(space + 2);
  }
  return outcome;
}

TEST(PictureReaders, HostileFilesAreRefusedWithTheirReasonInBoundedMemory) {
  struct Row {
    std::string name;
    Bytes file;
    const char* message;
  };
  const Bytes palettePng = MakePng({8, 8, 8, 3, false, Ramp(64, 4), GreyPalette(4)});
  const Bytes rle8Header = MakeBmp({40, 4, 2, 8, 1, BmpTable(4), 4, {}, {}});
  auto rle8 = [&](Bytes data) {
    Bytes file = rle8Header;
    file.insert(file.end(), data.begin(), data.end());
    return file;
  };
  auto rle4 = [](Bytes data) { return MakeBmp({40, 4, 2, 4, 2, BmpTable(16), 0, {}, data}); };
  const Row rows[] = {
      {"a chunk declaring 0x7fffffff bytes in a 44-byte file", OversizeChunkPng(),
       "the PNG file is cut short: its zTXt chunk declares 2147483647 bytes, but only 3 follow"},
      {"PNG cut short in its image data", Cut(palettePng, palettePng.size() - 20),
       "the PNG file is cut short: its IDAT chunk declares"},
      {"PNG without IEND", Cut(palettePng, palettePng.size() - 12),
       "the PNG file is cut short (it ends before its IEND chunk)"},
      {"PNG of 2041 x 2041 pixels", HeaderOnlyPng(2041, 2041),
       "the picture is 2041 x 2041 pixels; FR pictures are at most 2040 pixels (255 tiles) each way"},
      {"PNG of one pixel more than the largest FR picture", HeaderOnlyPng(2041, 2040),
       "the picture is 2041 x 2040 pixels; FR pictures are at most 2040 pixels (255 tiles) each way"},
      {"PNG 16385 pixels wide", HeaderOnlyPng(16385, 1), "the picture is 16385 x 1 pixels"},
      {"PNG 16385 pixels tall", MakePng({1, 16385, 1, 3, false, Ramp(16385, 1), GreyPalette(2)}),
       "the picture is 1 x 16385 pixels; FR pictures are at most 2040 pixels"},
      {"PNG claiming 100000 x 100000", HeaderOnlyPng(100000, 100000),
       "the picture is 100000 x 100000 pixels; FR pictures are at most 2040 pixels"},
      {"PNG of 16 bits per channel", MakePng({1, 1, 16, 2, false, {1, 2, 3}}),
       "the PNG file has 16 bits per channel; save it with 8 bits per channel"},
      {"PNG with a damaged checksum", [&] {
         Bytes file = palettePng;
         file[8 + 8 + 13] ^= 1;  // IHDR's checksum
         return file;
       }(),
       "damaged PNG file"},
      {"BMP claiming 60000 x 60000", MakeBmp({40, 60000, 60000, 8, 0, BmpTable(2), 0, {}, {}}),
       "the picture is 60000 x 60000 pixels; FR pictures are at most 2040 pixels"},
      {"BMP of 2048 x 2048, top-down", MakeBmp({40, 2048, -2048, 8, 0, BmpTable(2), 0, {}, {}}),
       "the picture is 2048 x 2048 pixels"},
      {"BMP 4096 x 2048, top-down", MakeBmp({40, 4096, -2048, 8, 0, BmpTable(2), 0, {}, {}}),
       "the picture is 4096 x 2048 pixels"},
      {"BMP cut short in its rows", MakeBmp({40, 8, 8, 8, 0, BmpTable(2), 2, {}, Bytes(60, 0)}),
       "the BMP file is cut short in its pixel rows"},
      {"BMP whose pixels begin inside its colour table", [] {
         Bytes file = MakeBmp({40, 4, 1, 8, 0, BmpTable(2), 2, {}, {0, 1, 0, 1}});
         file[10] = 14 + 40 + 4;  // one entry in
         return file;
       }(),
       "damaged BMP file: its pixel rows would begin inside its header or colour table"},
      {"BMP cut short in its colour table", Cut(MakeBmp({40, 1, 1, 8, 0, BmpTable(256), 0, {}, {}}), 200),
       "the BMP file is cut short in its colour table"},
      {"BMP cut short in its header", Cut(MakeBmp({124, 1, 1, 8, 0, {}, 0, {}, {}}), 100),
       "the BMP file is cut short in its header"},
      {"BMP of 16 bits per pixel", MakeBmp({40, 1, 1, 16, 0, {}, 0, {}, {0, 0, 0, 0}}),
       "16-bit BMP files are not read"},
      {"BMP bit fields of 10 bits", MakeBmp({40, 1, 1, 32, 3, {}, 0, {0x3FF00000, 0xFFC00, 0x3FF, 0}, {0, 0, 0, 0}}),
       "BMP bit fields other than 8 bits per channel are not read"},
      {"BMP whose alpha mask is its red mask",
       MakeBmp({124, 1, 1, 32, 3, {}, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FF0000}, {1, 2, 3, 4}}),
       "damaged BMP file: the masks of its colour channels overlap"},
      {"BMP of BI_RGB whose alpha mask overlaps a colour",
       MakeBmp({124, 1, 1, 32, 0, {}, 0, {0, 0, 0, 0x0000FF00}, {1, 2, 3, 4}}),
       "damaged BMP file: the masks of its colour channels overlap"},
      {"RLE8 run past the end of its row", rle8({5, 1, 0, 1}),
       "damaged BMP file: an RLE run goes past the picture's edge (row 1)"},
      {"RLE8 absolute run past the end of its row", rle8({2, 1, 0, 3, 1, 2, 3, 0, 0, 1}),
       "damaged BMP file: an RLE run goes past the picture's edge (row 1)"},
      {"RLE8 run above the top row", rle8({0, 0, 0, 0, 1, 1, 0, 1}),
       "damaged BMP file: an RLE run goes past the picture's edge (above its top row)"},
      {"RLE8 delta out of the picture", rle8({0, 2, 1, 5, 0, 1}),
       "damaged BMP file: an RLE delta leaves the picture"},
      {"RLE8 without end of bitmap", rle8({4, 1, 0, 0, 4, 2}), "the BMP file is cut short in its RLE data"},
      {"RLE8 absolute run cut short", rle8({0, 4, 1, 2}), "the BMP file is cut short in its RLE data"},
      {"RLE4 run past the end of its row", rle4({5, 0x12, 0, 1}),
       "damaged BMP file: an RLE run goes past the picture's edge (row 1)"},
      {"RLE4 absolute run cut short", rle4({0, 4, 0x12}), "the BMP file is cut short in its RLE data"},
      {"RLE8 with 4 bits per pixel", MakeBmp({40, 1, 1, 4, 1, BmpTable(16), 0, {}, {0, 1}}),
       "damaged BMP file: RLE8 compression with 4 bits per pixel"},
      {"RLE top-down", MakeBmp({40, 1, -1, 8, 1, BmpTable(2), 0, {}, {0, 1}}),
       "damaged BMP file: an RLE picture with its rows top-down"},
      {"neither PNG nor BMP", {'G', 'I', 'F', '8', '9', 'a'}, "not a PNG or BMP picture"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = ReadBounded(row.file);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_LT(outcome.residentGrowthKb, 64 << 10);
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.error.rfind(row.message, 0), 0u) << outcome.error;
  }
}

// Image data that go on inflating long after the last row: the picture is taken without
// inflating the rest, or refused; either way within the bounds of memory and time.
TEST(PictureReaders, DataBeyondThePictureAreNotInflated) {
  const Bytes file = InflatingPng();
  ASSERT_LT(file.size(), size_t{32} << 20);
  const Outcome outcome = ReadBounded(file);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_LT(outcome.residentGrowthKb, 64 << 10);
  if (outcome.read) return;
  EXPECT_NE(outcome.error.find("damaged PNG file"), std::string::npos) << outcome.error;
}

// Nothing at all, as a caller may hand it over: no pointer and no bytes.
TEST(PictureReaders, AnEmptyInputIsRefusedWithoutBeingRead) {
  SourcePicture picture;
  PalettePicture palette;
  std::string error;
  // The size must be looked at before the pointer, and each entry point names the kind of file it
  // expected.
  EXPECT_FALSE(ReadSourcePicture(nullptr, 0, picture, error));
  EXPECT_EQ(error, "not a PNG or BMP picture");
  EXPECT_FALSE(ReadPng(nullptr, 0, palette, error));
  EXPECT_EQ(error, "not a PNG file");
  EXPECT_FALSE(ReadBmp(nullptr, 0, palette, error));
  EXPECT_EQ(error, "not a BMP file");
}

// An FR file of no tiles across loads as a bitmap of no columns: through the host's record
// and back it stays one, without a row buffer to copy between.
TEST(PictureReaders, PicturesOfNoColumnsPassTheHostRecord) {
  PalettePicture empty;
  empty.width = 0;
  empty.height = 8;
  empty.palette = {RgbQuad{1, 2, 3, 0}};
  HostPicture host(empty);
  // The import hands over a pixel block, however small, where this record has none.
  uint8_t block = 0;
  *host.image.pixelCell = &block;
  PalettePicture back;
  std::string error;
  ASSERT_TRUE(PictureFromHostImage(host.image, back, error)) << error;
  EXPECT_EQ(back.width, 0);
  EXPECT_EQ(back.height, 8);
  EXPECT_TRUE(back.indices.empty());
}

}  // namespace
}  // namespace fr::tools
