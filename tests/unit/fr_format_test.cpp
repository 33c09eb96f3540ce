/*
 * Checks the file format's building blocks without any file: rows of eight pixels to bytes and
 * back, file lengths and their size field, mode codes, colour words, header and palette. Expected
 * bytes are written out by hand, so that a mistake shared by a writer and its reader still shows;
 * round trips then cover far more rows than could be listed. The local Pack runs PackRow for one
 * row, and PackTile builds a whole tile from eight such rows. The loops over FR_ALL_MODES rely on
 * that list being complete, which has a test of its own.
 */
#include "fr_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace fr {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes exactly eight pixels. The buffer fits the widest row, four bytes in the 4-bit modes, and
// the result is cut to the bytes that the mode uses.
Bytes Pack(FrMode mode, std::vector<uint8_t> pixels) {
  uint8_t out[4] = {};
  PackRow(mode, pixels.data(), out);
  return Bytes(out, out + TraitsOf(mode).bytesPerTileRow);
}

struct RowCase {
  FrMode mode;
  std::vector<uint8_t> pixels;
  Bytes bytes;
};

TEST(PackRowTest, FormatExamples) {
  // The leftmost pixel takes the highest bit. Grey rows are two planes, low bits first: 0 1 2 3 3
  // 2 1 0 has low bits 01011010 (0x5A) and high bits 00111100 (0x3C). Planar colour goes on the
  // same way with four planes, while packed colour puts two pixels into a byte, the left one in
  // the high nibble: 1, 2 gives 0x12.
  const RowCase cases[] = {
      {FR_MONO2, {1, 0, 1, 1, 0, 0, 0, 1}, {0xB1}},
      {FR_GREY4, {0, 1, 2, 3, 3, 2, 1, 0}, {0x5A, 0x3C}},
      {FR_GREY3_TRANSPARENT, {0, 1, 2, 3, 3, 2, 1, 0}, {0x5A, 0x3C}},
      {FR_COLOUR16_PLANAR, {1, 2, 4, 8, 15, 0, 9, 6}, {0x8A, 0x49, 0x29, 0x1A}},
      {FR_COLOUR15_TRANSPARENT_PLANAR, {1, 2, 4, 8, 15, 0, 9, 6}, {0x8A, 0x49, 0x29, 0x1A}},
      {FR_COLOUR16_PACKED, {1, 2, 4, 8, 15, 0, 9, 6}, {0x12, 0x48, 0xF0, 0x96}},
      {FR_COLOUR15_TRANSPARENT_PACKED, {1, 2, 4, 8, 15, 0, 9, 6}, {0x12, 0x48, 0xF0, 0x96}},
      // Only the low bits that the mode holds are kept.
      {FR_MONO2, {2, 3, 2, 3, 2, 3, 2, 3}, {0x55}},
      {FR_GREY4, {4, 5, 6, 7, 4, 5, 6, 7}, {0x55, 0x33}},
      {FR_COLOUR16_PACKED, {16, 17, 16, 17, 16, 17, 16, 17}, {0x01, 0x01, 0x01, 0x01}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
    EXPECT_EQ(Pack(c.mode, c.pixels), c.bytes);
    uint8_t back[8];
    UnpackRow(c.mode, c.bytes.data(), back);
    // Unpacking returns what the mode could hold, not what went in: with four bits the mask is
    // 0x0F, so pixel 17 comes back as 1.
    const uint8_t mask = static_cast<uint8_t>((1 << TraitsOf(c.mode).bitsPerPixel) - 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back[x], c.pixels[x] & mask) << "pixel " << x;
  }
}

// A whole tile of pixel(x, y), packed row by row from the top.
Bytes PackTile(FrMode mode, int (*pixel)(int x, int y)) {
  Bytes tile;
  for (int y = 0; y < 8; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 8; ++x) row.push_back(static_cast<uint8_t>(pixel(x, y)));
    Bytes packed = Pack(mode, row);
    // Rows follow each other without gaps, so row y starts at y times the row's bytes, in the
    // planar modes too: the planes alternate by row and are not gathered per tile.
    tile.insert(tile.end(), packed.begin(), packed.end());
  }
  return tile;
}

TEST(PackRowTest, WholeTileExamples) {
  auto diagonal = [](int x, int y) { return x == y ? 1 : 0; };
  // Row 0 is 0 1 2 3 0 1 2 3, giving 0x55 and 0x33. Row 4 starts again at 0, which is why the
  // eight expected bytes appear twice.
  auto sum4 = [](int x, int y) { return (x + y) % 4; };
  // Row y starts at 2 * y, so neighbouring rows differ and a wrong row order shows. The last row
  // is 14 15 0 1 2 3 4 5, packed as 0xEF 0x01 0x23 0x45.
  auto sum16 = [](int x, int y) { return (x + 2 * y) % 16; };
  EXPECT_EQ(PackTile(FR_MONO2, diagonal), (Bytes{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}));
  const Bytes grey = {0x55, 0x33, 0xAA, 0x66, 0x55, 0xCC, 0xAA, 0x99,
                      0x55, 0x33, 0xAA, 0x66, 0x55, 0xCC, 0xAA, 0x99};
  EXPECT_EQ(PackTile(FR_GREY4, sum4), grey);
  EXPECT_EQ(PackTile(FR_GREY3_TRANSPARENT, sum4), grey);
  const Bytes planar = {0x55, 0x33, 0x0F, 0x00, 0x55, 0xCC, 0x3C, 0x03, 0x55, 0x33, 0xF0,
                        0x0F, 0x55, 0xCC, 0xC3, 0x3F, 0x55, 0x33, 0x0F, 0xFF, 0x55, 0xCC,
                        0x3C, 0xFC, 0x55, 0x33, 0xF0, 0xF0, 0x55, 0xCC, 0xC3, 0xC0};
  EXPECT_EQ(PackTile(FR_COLOUR16_PLANAR, sum16), planar);
  EXPECT_EQ(PackTile(FR_COLOUR15_TRANSPARENT_PLANAR, sum16), planar);
  const Bytes packed = {0x01, 0x23, 0x45, 0x67, 0x23, 0x45, 0x67, 0x89, 0x45, 0x67, 0x89,
                        0xAB, 0x67, 0x89, 0xAB, 0xCD, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD,
                        0xEF, 0x01, 0xCD, 0xEF, 0x01, 0x23, 0xEF, 0x01, 0x23, 0x45};
  EXPECT_EQ(PackTile(FR_COLOUR16_PACKED, sum16), packed);
  EXPECT_EQ(PackTile(FR_COLOUR15_TRANSPARENT_PACKED, sum16), packed);
}

TEST(PackRowTest, EveryByteSequenceUnpacksAndPacksBack) {
  // PackRow and UnpackRow are inverses over every row a file can hold: all 2^8 rows of the
  // 1-bit modes, all 2^16 of the 2-bit modes, and random rows of the 4-bit modes.
  std::mt19937 random(2040);
  for (FrMode mode : FR_ALL_MODES) {
    const int rowBytes = TraitsOf(mode).bytesPerTileRow;
    // One-byte rows give 1 << 8 = 256 values and two-byte rows 1 << 16 = 65536. Four bytes would
    // give 2^32, too many to try, so 200000 random rows stand for them; the fixed seed makes each
    // run use the same ones.
    const uint32_t exhaustive = rowBytes <= 2 ? 1u << (8 * rowBytes) : 200000;
    for (uint32_t n = 0; n < exhaustive; ++n) {
      const uint32_t value = rowBytes <= 2 ? n : static_cast<uint32_t>(random());
      // Shorter rows use only the first bytes; the remaining ones are then zero and are not
      // compared.
      uint8_t in[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                       static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
      uint8_t pixels[8];
      UnpackRow(mode, in, pixels);
      // Unpacked pixels must lie in the mode's range. PackRow drops higher bits, so the byte
      // comparison below could not notice them.
      for (uint8_t p : pixels) ASSERT_LT(p, 1 << TraitsOf(mode).bitsPerPixel);
      uint8_t out[4] = {};
      PackRow(mode, pixels, out);
      ASSERT_EQ(Bytes(in, in + rowBytes), Bytes(out, out + rowBytes)) << "mode " << int{mode};
    }
  }
}

TEST(FrFileLengthTest, LengthsAndSizeUnits) {
  struct Case {
    FrMode mode;
    uint32_t across, down, length;
    uint16_t sizeUnits;
  };
  // The length is the 16-byte header, 32 bytes of palette in colour modes, and the tiles; without
  // tiles only the first two remain. The units are the low 16 bits of the length divided by 16:
  // 255 x 255 colour tiles give 2080848, whose low 16 bits are 49232, so 3077.
  const Case cases[] = {
      {FR_MONO2, 1, 1, 24, 1},
      {FR_MONO2, 2, 2, 48, 3},
      {FR_GREY4, 2, 2, 80, 5},
      {FR_GREY3_TRANSPARENT, 2, 2, 80, 5},
      {FR_COLOUR16_PACKED, 1, 1, 80, 5},
      {FR_COLOUR15_TRANSPARENT_PACKED, 2, 2, 176, 11},
      {FR_COLOUR16_PLANAR, 64, 32, 65584, 3},  // 2048 tiles: the length wraps before the shift
      {FR_COLOUR16_PLANAR, 0, 0, 48, 3},
      {FR_MONO2, 0, 7, 16, 1},
      {FR_COLOUR16_PLANAR, 255, 255, 2080848, static_cast<uint16_t>((2080848 & 0xFFFF) >> 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrFileLength(c.mode, c.across, c.down), c.length);
    EXPECT_EQ(FrSizeUnits(c.length), c.sizeUnits);
  }
}

TEST(FrModeTest, OnlyAssignedCodesAreModes) {
  for (unsigned code = 0; code < 256; ++code)
    EXPECT_EQ(IsFrMode(code), code <= 7 && code != 3) << code;
}

TEST(FrColourTest, WordsAndComponents) {
  // Each component gives only its high nibble, the first argument uppermost: 0x12, 0x34, 0x56
  // become 1, 3, 5.
  EXPECT_EQ(FrColourWord(0x12, 0x34, 0x56), 0x0135);
  EXPECT_EQ(FrColourWord(0x56, 0x34, 0x12), 0x0531);
  // The shift picks a nibble, which is then repeated to fill the byte: 3 becomes 0x33 and 0xF
  // becomes 255, so full brightness survives the round trip while other low nibbles are lost.
  EXPECT_EQ(FrColourComponent(0x0135, 8), 0x11);
  EXPECT_EQ(FrColourComponent(0x0135, 4), 0x33);
  EXPECT_EQ(FrColourComponent(0x0135, 0), 0x55);
  EXPECT_EQ(FrColourComponent(0xF135, 8), 0x11);  // bits 12-15 are ignored
  EXPECT_EQ(FrColourComponent(0x0F00, 8), 255);
}

TEST(FrModeTest, TheListOfModesHoldsEveryModeOnceInCodeOrder) {
  std::vector<unsigned> listed(std::begin(FR_ALL_MODES), std::end(FR_ALL_MODES));
  EXPECT_EQ(listed, (std::vector<unsigned>{0, 1, 2, 4, 5, 6, 7}));
}

// Headers as a file holds them, byte for byte, and the fields they stand for.
struct HeaderCase {
  const char* name;
  // Grey levels as the picture has them; the header holds them inverted, so level 0x12 is byte
  // 0xED.
  FrHead head;
  Bytes header;
};

TEST(FrHeaderTest, WritesAndReadsTheFieldsAtTheirOffsets) {
  const HeaderCase cases[] = {
      {"mode 0, 1 x 1", {1, 1, FR_MONO2, {0, 85, 170, 255}, {}},
       {'F', 'R', 'B', 'M', 1, 0, 0, 0, 1, 1, 0, 0, 0xFF, 0xAA, 0x55, 0x00}},
      {"mode 1, 3 x 2", {3, 2, FR_GREY4, {0x12, 0x34, 0x56, 0x78}, {}},
       {'F', 'R', 'B', 'M', 7, 0, 0, 0, 3, 2, 1, 0, 0xED, 0xCB, 0xA9, 0x87}},
      {"mode 2, 2 x 2", {2, 2, FR_GREY3_TRANSPARENT, {255, 255, 0, 0}, {}},
       {'F', 'R', 'B', 'M', 5, 0, 0, 0, 2, 2, 2, 0, 0x00, 0x00, 0xFF, 0xFF}},
      // Colour modes write no shades; the length wraps at 65536 before its 16-byte units.
      {"mode 4, 64 x 32", {64, 32, FR_COLOUR16_PLANAR, {}, {}},
       {'F', 'R', 'B', 'M', 3, 0, 0, 0, 64, 32, 4, 0, 0, 0, 0, 0}},
      {"mode 7, 255 x 255", {255, 255, FR_COLOUR15_TRANSPARENT_PACKED, {}, {}},
       {'F', 'R', 'B', 'M', 0x05, 0x0C, 0, 0, 255, 255, 7, 0, 0, 0, 0, 0}},
      {"mode 5, 0 x 0", {0, 0, FR_COLOUR16_PACKED, {}, {}},
       {'F', 'R', 'B', 'M', 3, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t written[FR_HEADER_SIZE];
    // Fills the buffer with a value other than zero, so that a reserved byte which WriteFrHeader
    // skipped would not pass for a written 0.
    std::memset(written, 0xA5, sizeof written);
    WriteFrHeader(c.head, written);
    EXPECT_EQ(Bytes(written, written + FR_HEADER_SIZE), c.header);
    FrHead read{};
    ASSERT_EQ(ParseFrHeader(c.header.data(), read), FrHeaderCheck::Valid);
    EXPECT_EQ(read.tilesAcross, c.head.tilesAcross);
    EXPECT_EQ(read.tilesDown, c.head.tilesDown);
    EXPECT_EQ(read.mode, c.head.mode);
    // Colour modes store zeros in place of the shades, so there are no grey levels to compare
    // after reading.
    if (!TraitsOf(c.head.mode).hasColourPalette) {
      EXPECT_EQ(Bytes(read.greyLevels, read.greyLevels + FR_SHADE_COUNT),
                Bytes(c.head.greyLevels, c.head.greyLevels + FR_SHADE_COUNT));
    }
  }
}

TEST(FrHeaderTest, ColourModesWriteNoShadesWhateverTheGreyLevels) {
  // Levels other than zero, which would appear inverted as 254, 253, 252, 251 if the mode were not
  // considered.
  const FrHead head{1, 1, FR_COLOUR16_PLANAR, {1, 2, 3, 4}, {}};
  uint8_t written[FR_HEADER_SIZE];
  WriteFrHeader(head, written);
  EXPECT_EQ(Bytes(written + FR_OFFSET_SHADES, written + FR_HEADER_SIZE), (Bytes{0, 0, 0, 0}));
}

TEST(FrHeaderTest, ReadsTheSignatureFirstThenTheModeAndIgnoresTheRest) {
  struct Case {
    const char* name;
    Bytes header;
    FrHeaderCheck check;
  };
  // Only the first two bytes make the signature, and case counts. A header with both a wrong
  // signature and mode 3 reports NotFr, which fixes the order of the checks. The last case shows
  // that a false size field does not make a header invalid.
  const Case cases[] = {
      {"all zero", Bytes(16, 0), FrHeaderCheck::NotFr},
      {"FX", {'F', 'X', 'B', 'M', 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, FrHeaderCheck::NotFr},
      {"RF", {'R', 'F', 'B', 'M', 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, FrHeaderCheck::NotFr},
      {"fr", {'f', 'r', 'B', 'M', 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, FrHeaderCheck::NotFr},
      {"no signature, no mode", {'F', 'X', 0, 0, 0, 0, 0, 0, 1, 1, 3, 0, 0, 0, 0, 0},
       FrHeaderCheck::NotFr},
      {"mode 3", {'F', 'R', 'B', 'M', 0, 0, 0, 0, 1, 1, 3, 0, 0, 0, 0, 0}, FrHeaderCheck::BadMode},
      {"mode 8", {'F', 'R', 'B', 'M', 0, 0, 0, 0, 1, 1, 8, 0, 0, 0, 0, 0}, FrHeaderCheck::BadMode},
      {"mode 255", {'F', 'R', 'B', 'M', 0, 0, 0, 0, 1, 1, 255, 0, 0, 0, 0, 0},
       FrHeaderCheck::BadMode},
      {"type tag, units and reserved fields of any value",
       {'F', 'R', 'x', 'y', 0xFF, 0xFF, 0xAB, 0xCD, 1, 1, 0, 0xEF, 0, 0, 0, 0},
       FrHeaderCheck::Valid},
  };
  for (const Case& c : cases) {
    FrHead head{};
    EXPECT_EQ(ParseFrHeader(c.header.data(), head), c.check) << c.name;
  }
}

TEST(FrHeaderTest, PaletteWordsAreLittleEndianInIndexOrder) {
  FrHead head{};
  // Gives each entry its own word with different high and low bytes: entry 1 is 0x0111, stored as
  // 0x11, 0x01, and entry 15 is 0x0FFF, stored as 0xFF, 0x0F. Swapped bytes or entries would
  // therefore show.
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i)
    head.colourWords[i] = static_cast<uint16_t>(0x0100 * (i % 16) + 0x0011 * i);
  uint8_t written[FR_PALETTE_SIZE];
  WriteFrPalette(head, written);
  EXPECT_EQ(written[0], 0x00);
  EXPECT_EQ(written[1], 0x00);
  EXPECT_EQ(written[2], 0x11);
  EXPECT_EQ(written[3], 0x01);
  EXPECT_EQ(written[30], 0xFF);
  EXPECT_EQ(written[31], 0x0F);
  FrHead read{};
  ParseFrPalette(written, read);
  // Compares all the words at once by viewing both arrays as raw bytes.
  EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(read.colourWords),
                  reinterpret_cast<uint8_t*>(read.colourWords) + FR_PALETTE_SIZE),
            Bytes(reinterpret_cast<uint8_t*>(head.colourWords),
                  reinterpret_cast<uint8_t*>(head.colourWords) + FR_PALETTE_SIZE));
}

}  // namespace
}  // namespace fr
