// The export's fast walks, each path by name, against the PackRow walk they replace.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "encode.h"
#include "test_picture.h"
#include "walk_path_test.h"

namespace fr {
namespace {

using test::TestPicture;
using Bytes = std::vector<uint8_t>;

// Bytes before and after the work buffer that no walk may touch.
constexpr size_t kGuard = 64;
// Every walk runs twice, its buffer filled with each of these first: a byte that it never
// writes keeps a different value in the two runs, so it cannot match the reference in both.
constexpr uint8_t kGuardValues[] = {0xA5, 0x5A};

struct Packed {
  Bytes buffer;  // guard, work buffer, guard
  size_t written;
};

Packed Pack(WalkPath path, const DPImage& image, FrMode mode, uint8_t highestIndex,
            size_t workBytes, uint8_t guard) {
  Packed packed{Bytes(kGuard + workBytes + kGuard, guard), 0};
  packed.written = EncodeTilesBy(path, image, mode, highestIndex, packed.buffer.data() + kGuard);
  return packed;
}

std::string Where(WalkPath path, int32_t width, int32_t height, FrMode mode, uint8_t highest) {
  return std::string(WalkPathName(path)) + ", " + std::to_string(width) + " x " +
         std::to_string(height) + ", mode " + std::to_string(int{mode}) + ", indices to " +
         std::to_string(int{highest});
}

class EncodeWalkTest : public test::WalkPathTest {};

TEST_P(EncodeWalkTest, GivesTheReferenceBytesAndWritesNothingElse) {
  std::mt19937 random(7);
  // Widths about the groups of tiles that the kernels take (two and four tiles, 16 and 32
  // pixels) and the tile cut by the right edge; heights with and without a partial band.
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1},    {5, 3},    {7, 9},    {8, 8},    {9, 17},   {13, 10},  {15, 8},
               {16, 8},   {17, 16},  {24, 8},   {31, 15},  {32, 8},   {33, 9},   {40, 24},
               {47, 8},   {48, 16},  {63, 65},  {64, 64},  {71, 7},   {72, 8},   {2040, 9},
               {3, 2040}, {2033, 17}, {256, 256}, {2040, 2040}};
  // The highest index each walk is told: 255 with every byte at random, the row padding too
  // (indices beyond a mode's range and padding bytes must both be handled as the reference
  // handles them); 16 and 15 with indices up to those, as the export's scan lets them through
  // (16 is saved as 0, and some kernels take a faster merge below it).
  const uint8_t highestIndices[] = {255, 16, 15};
  for (const auto& size : sizes) {
    for (uint8_t highest : highestIndices) {
      TestPicture picture(size.width, size.height);
      for (uint8_t& byte : picture.pixels())
        byte = static_cast<uint8_t>(random() % (highest + 1u));
      const size_t workBytes =
          size_t((size.width + 7) / 8 * 8) * size_t((size.height + 7) / 8 * 8) / 2;
      for (FrMode mode : FR_ALL_MODES) {
        const Packed reference =
            Pack(WalkPath::Reference, picture.image, mode, highest, workBytes, 0);
        for (uint8_t guard : kGuardValues) {
          const Packed fast = Pack(GetParam(), picture.image, mode, highest, workBytes, guard);
          const std::string where = Where(GetParam(), size.width, size.height, mode, highest);
          ASSERT_EQ(fast.written, reference.written) << where;
          ASSERT_TRUE(std::equal(fast.buffer.begin() + kGuard,
                                 fast.buffer.begin() + kGuard + fast.written,
                                 reference.buffer.begin() + kGuard))
              << where << ", guard " << int{guard};
          // Beyond the tile data, in the rest of the work buffer and either guard: untouched.
          for (size_t i = 0; i < fast.buffer.size(); ++i) {
            if (i >= kGuard && i < kGuard + fast.written) continue;
            ASSERT_EQ(fast.buffer[i], guard) << where << ", byte " << i;
          }
        }
      }
    }
  }
}

// Wide rows are scanned many pixels at a time: the highest index and a refused one count
// wherever they stand, and the bytes after a row never do.
TEST_P(EncodeWalkTest, IndexScanCountsEveryPixelOfEveryRowAndNothingElse) {
  const int widths[] = {1, 15, 16, 17, 31, 32, 33, 64, 95, 2040};
  for (int width : widths) {
    for (int x : {0, 15, 16, 31, 32, width - 1}) {
      if (x >= width) continue;
      TestPicture picture(width, 3);
      for (size_t y = 0; y < 3; ++y)
        for (uint32_t pad = uint32_t(width); pad < picture.stride(); ++pad)
          picture.pixels()[y * picture.stride() + pad] = 200;
      picture.Set(x, 1, 9);
      EXPECT_EQ(ScanHighestIndexBy(GetParam(), picture.image), 9) << width << " wide, at " << x;
      picture.Set(x, 2, 17);
      EXPECT_EQ(ScanHighestIndexBy(GetParam(), picture.image), -1) << width << " wide, at " << x;
      picture.Set(x, 2, 16);
      EXPECT_EQ(ScanHighestIndexBy(GetParam(), picture.image), 16) << width << " wide, at " << x;
    }
  }
}

FR_INSTANTIATE_WALK_PATHS(EncodeWalkTest);

}  // namespace
}  // namespace fr
