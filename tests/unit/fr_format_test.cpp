#include "fr_format.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace fr {
namespace {

using Bytes = std::vector<uint8_t>;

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
    tile.insert(tile.end(), packed.begin(), packed.end());
  }
  return tile;
}

TEST(PackRowTest, WholeTileExamples) {
  auto diagonal = [](int x, int y) { return x == y ? 1 : 0; };
  auto sum4 = [](int x, int y) { return (x + y) % 4; };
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

const FrMode kAllModes[] = {FR_MONO2,           FR_GREY4,
                            FR_GREY3_TRANSPARENT, FR_COLOUR16_PLANAR,
                            FR_COLOUR16_PACKED, FR_COLOUR15_TRANSPARENT_PLANAR,
                            FR_COLOUR15_TRANSPARENT_PACKED};

TEST(PackRowTest, EveryByteSequenceUnpacksAndPacksBack) {
  // PackRow and UnpackRow are inverses over every row a file can hold: all 2^8 rows of the
  // 1-bit modes, all 2^16 of the 2-bit modes, and random rows of the 4-bit modes.
  std::mt19937 random(2040);
  for (FrMode mode : kAllModes) {
    const int rowBytes = TraitsOf(mode).bytesPerTileRow;
    const uint32_t exhaustive = rowBytes <= 2 ? 1u << (8 * rowBytes) : 200000;
    for (uint32_t n = 0; n < exhaustive; ++n) {
      const uint32_t value = rowBytes <= 2 ? n : static_cast<uint32_t>(random());
      uint8_t in[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                       static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
      uint8_t pixels[8];
      UnpackRow(mode, in, pixels);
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
  EXPECT_EQ(FrColourWord(0x12, 0x34, 0x56), 0x0135);
  EXPECT_EQ(FrColourWord(0x56, 0x34, 0x12), 0x0531);
  EXPECT_EQ(FrColourComponent(0x0135, 8), 0x11);
  EXPECT_EQ(FrColourComponent(0x0135, 4), 0x33);
  EXPECT_EQ(FrColourComponent(0x0135, 0), 0x55);
  EXPECT_EQ(FrColourComponent(0xF135, 8), 0x11);  // bits 12-15 are ignored
  EXPECT_EQ(FrColourComponent(0x0F00, 8), 255);
}

}  // namespace
}  // namespace fr
