// The export's tile walks: the plain one through PackRow, the portable word path, and the
// choice among them and the vector kernels.
#include <cstring>

#include "cpu_features.h"
#include "encode.h"
#include "encode_walk.h"

namespace fr {

using namespace encode_walk;

// Output goes tile by tile, left to right and then down, with the eight rows of a tile back to
// back. A 10 x 8 picture is padded to 16 x 8, so at 4 bytes a tile row it gives 2 x 8 x 4 = 64
// bytes.
size_t EncodeTilesReference(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = **image.bitmapCell;
  const int32_t width = header.biWidth;
  const int32_t height = header.biHeight;
  const uint32_t stride = DibStride(static_cast<uint32_t>(width));
  const uint8_t* rows = *image.pixelCell;
  const uint32_t padW = PaddedToTiles(static_cast<uint32_t>(width));
  const uint32_t padH = PaddedToTiles(static_cast<uint32_t>(height));
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;

  // SamplePixel: row 0 is the top; what lies beyond the picture reads as index 0.
  auto samplePixel = [&](uint32_t x, uint32_t y) -> uint8_t {
    // This test has to come before the index below, where height - 1 - y would wrap around for a
    // row under the picture.
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return 0;
    // The host's rows are stored bottom-up: with a height of 10, y = 0 reads stored row 9 and y =
    // 9 reads stored row 0.
    return rows[size_t{static_cast<uint32_t>(height) - 1 - y} * stride + x];
  };

  uint8_t* out = workBuffer;
  for (uint32_t y0 = 0; y0 < padH; y0 += FR_TILE_SIZE) {
    for (uint32_t x0 = 0; x0 < padW; x0 += FR_TILE_SIZE) {
      for (uint32_t y = y0; y < y0 + FR_TILE_SIZE; ++y) {
        uint8_t pixels[8];
        for (uint32_t k = 0; k < 8; ++k) pixels[k] = samplePixel(x0 + k, y);
        uint8_t packed[4];
        PackRow(mode, pixels, packed);
        // The scratch row has room for the widest layout; just the 1, 2 or 4 bytes that the mode
        // uses are kept.
        std::memcpy(out, packed, rowBytes);
        out += rowBytes;
      }
    }
  }
  return static_cast<size_t>(out - workBuffer);
}

// No highest index is needed here, because WordKernel masks each pixel down to the bits its layout
// stores.
size_t EncodeTilesWords(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  return WalkBandsOf<WordKernel>(image, mode, workBuffer);
}

size_t EncodeTilesBy(WalkPath path, const DPImage& image, FrMode mode,
                     [[maybe_unused]] uint8_t highestIndex, uint8_t* workBuffer) {
  // A path the processor lacks falls back to the portable one rather than fault.
  if (!ProcessorRuns(path)) path = WalkPath::Words;
  switch (path) {
    case WalkPath::Reference: return EncodeTilesReference(image, mode, workBuffer);
    case WalkPath::Words: break;
#if FR_X86_KERNELS
    case WalkPath::Sse2: return EncodeTilesSse2(image, mode, highestIndex, workBuffer);
    case WalkPath::Avx2: return EncodeTilesAvx2(image, mode, highestIndex, workBuffer);
#else
    case WalkPath::Sse2:
    case WalkPath::Avx2: break;
#endif
  }
  // Reached for Words, and for the vector paths in a build without the x86 kernels.
  return EncodeTilesWords(image, mode, workBuffer);
}

size_t EncodeTiles(const DPImage& image, FrMode mode, uint8_t highestIndex, uint8_t* workBuffer) {
  return EncodeTilesBy(ChosenWalkPath(), image, mode, highestIndex, workBuffer);
}

int ScanHighestIndexBy(WalkPath path, const DPImage& image) {
  const BitmapInfoHeader& header = **image.bitmapCell;
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t stride = DibStride(width);
  const uint8_t* rows = *image.pixelCell;
  if (!ProcessorRuns(path)) path = WalkPath::Words;
  uint8_t highest = 0;
  for (int32_t y = 0; y < header.biHeight; ++y) {
    // Rows are taken in memory order, bottom-up, which does not matter for a maximum. The stride
    // skips the padding after `width`, whose bytes must not count as indices.
    const uint8_t* row = rows + size_t{stride} * static_cast<uint32_t>(y);
    // The row's highest index first: a refused index anywhere in it makes that one refused.
    uint32_t x = 0;
    uint8_t rowHighest = 0;
#if FR_X86_KERNELS
    if (path == WalkPath::Avx2) rowHighest = HighestOfVectorsAvx2(row, width, x);
    if (path == WalkPath::Sse2) rowHighest = HighestOfVectorsSse2(row, width, x);
#endif
    // Takes over at the x where a vector kernel stopped, keeping its maximum: if it stopped at 16
    // of 20 pixels, 16 to 19 are read here. On the other paths x is still 0 and the whole row is
    // read.
    for (; x < width; ++x) rowHighest = row[x] > rowHighest ? row[x] : rowHighest;
    // Index 16 passes and 17 is refused.
    if (rowHighest >= FIRST_REFUSED_INDEX) return -1;
    if (rowHighest > highest) highest = rowHighest;
  }
  return highest;
}

int ScanHighestIndex(const DPImage& image) {
  return ScanHighestIndexBy(ChosenWalkPath(), image);
}

}  // namespace fr
