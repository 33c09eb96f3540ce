// The import's fast walks, each path by name, against the UnpackRow walk they replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "decode.h"
#include "fr_format.h"
#include "walk_path_test.h"

namespace {

// Counts this program's operator new calls, so that a test can see that decoding makes none.
int allocations = 0;

}  // namespace

// Kept out of line: where the malloc and the free show through, the compiler takes them for a
// mismatch with the new and the delete.
[[gnu::noinline]] void* operator new(size_t bytes) {
  ++allocations;
  if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace fr {
namespace {

using Bytes = std::vector<uint8_t>;

// Bytes on either side of the pixel area that neither walk may touch.
constexpr size_t kGuard = 64;
// Never a pixel value (those are at most 15), so a pixel left unwritten shows.
constexpr uint8_t kUnwritten = 0xA5;

struct Decoded {
  Bytes area;  // guard, pixel rows, guard
  size_t pixelBytes;
};

Decoded Decode(WalkPath path, FrMode mode, const Bytes& tiles, uint32_t across, uint32_t down) {
  const size_t pixelBytes = size_t{across} * down * FR_TILE_SIZE * FR_TILE_SIZE;
  Decoded decoded{Bytes(kGuard + pixelBytes + kGuard, kUnwritten), pixelBytes};
  DecodeTilesBy(path, mode, tiles.data(), across, down, decoded.area.data() + kGuard);
  return decoded;
}

Bytes RandomTiles(FrMode mode, uint32_t across, uint32_t down, std::mt19937& random) {
  // Exactly the data's length: a walk that reads beyond it shows in the sanitizer build.
  Bytes tiles(BytesPerTile(mode) * across * down);
  for (uint8_t& byte : tiles) byte = static_cast<uint8_t>(random());
  return tiles;
}

class DecodeWalkTest : public test::WalkPathTest {};

TEST_P(DecodeWalkTest, GivesTheReferenceBytesAndWritesNothingElse) {
  const char* name = WalkPathName(GetParam());
  std::mt19937 random(11);
  const struct {
    uint32_t across, down;
  } sizes[] = {{0, 0}, {0, 7},  {9, 0},   {1, 1},    {2, 1},    {3, 2},   {4, 1},   {5, 3},
               {6, 1}, {7, 2},  {8, 1},   {1, 8},    {8, 8},    {9, 13},  {13, 9},  {2, 255},
               {255, 1}, {255, 9}, {1, 255}, {255, 255}};
  for (const auto& size : sizes) {
    for (FrMode mode : FR_ALL_MODES) {
      const Bytes tiles = RandomTiles(mode, size.across, size.down, random);
      const Decoded reference =
          Decode(WalkPath::Reference, mode, tiles, size.across, size.down);
      const Decoded fast = Decode(GetParam(), mode, tiles, size.across, size.down);
      ASSERT_EQ(fast.area, reference.area)
          << name << ", " << size.across << " x " << size.down << " tiles, mode " << int{mode};
      // Every pixel written, and nothing on either side of the area.
      for (size_t i = 0; i < fast.area.size(); ++i) {
        const bool inside = i >= kGuard && i < kGuard + fast.pixelBytes;
        ASSERT_EQ(fast.area[i] == kUnwritten, !inside) << name << ", byte " << i << " of "
            << size.across << " x " << size.down << ", mode " << int{mode};
      }
    }
  }
}

// Every value of every byte of a tile row, in every position along a picture row and in
// every row of a tile, whatever the neighbouring bytes hold.
TEST_P(DecodeWalkTest, EveryRowByteValueDecodesAsTheReference) {
  for (FrMode mode : FR_ALL_MODES) {
    const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;
    for (size_t position = 0; position < rowBytes; ++position) {
      const uint32_t across = 256;
      Bytes tiles(BytesPerTile(mode) * across, 0);
      for (uint32_t tile = 0; tile < across; ++tile)
        for (size_t y = 0; y < FR_TILE_SIZE; ++y)
          for (size_t k = 0; k < rowBytes; ++k)
            tiles[tile * BytesPerTile(mode) + y * rowBytes + k] = static_cast<uint8_t>(
                k == position ? tile + y : (tile * 37 + y * 11 + k * 101) >> 1);
      EXPECT_EQ(Decode(GetParam(), mode, tiles, across, 1).area,
                Decode(WalkPath::Reference, mode, tiles, across, 1).area)
          << WalkPathName(GetParam()) << ", mode " << int{mode} << ", byte " << position;
    }
  }
}

TEST_P(DecodeWalkTest, TheLargestPictureIsDecodedWithoutAllocating) {
  std::mt19937 random(3);
  for (FrMode mode : FR_ALL_MODES) {
    const Bytes tiles = RandomTiles(mode, 255, 255, random);
    Bytes pixels(size_t{2040} * 2040);
    const int before = allocations;
    DecodeTilesBy(GetParam(), mode, tiles.data(), 255, 255, pixels.data());
    EXPECT_EQ(allocations, before) << WalkPathName(GetParam()) << ", mode " << int{mode};
  }
}

FR_INSTANTIATE_WALK_PATHS(DecodeWalkTest);

}  // namespace
}  // namespace fr
