// The export's tile walk as the portable path and the vector kernels share it. The walk goes
// band by band (the eight picture rows of one row of tiles); a kernel packs what whole tiles it
// can of a band whose rows all lie in the picture, and the portable code does the rest.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dp_records.h"
#include "fr_format.h"

namespace fr::encode_walk {

// The layouts of a tile row: 1, 2 or 4 bit planes, or four bytes of packed pairs.
enum class RowLayout { Planes1, Planes2, Planes4, Packed };

constexpr RowLayout LayoutOf(FrMode mode) {
  return TraitsOf(mode).packed              ? RowLayout::Packed
         : TraitsOf(mode).bitsPerPixel == 1 ? RowLayout::Planes1
         : TraitsOf(mode).bitsPerPixel == 2 ? RowLayout::Planes2
                                            : RowLayout::Planes4;
}

constexpr size_t RowBytesOf(RowLayout layout) {
  return layout == RowLayout::Planes1 ? 1 : layout == RowLayout::Planes2 ? 2 : 4;
}

// Eight pixels read as one little-endian word: pixel x in byte x.
inline uint64_t LoadPixels(const uint8_t* row) {
  uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, row, sizeof word);
  } else {
    word = 0;
    for (int x = 7; x >= 0; --x) word = word << 8 | row[x];
  }
  return word;
}

// Bit `plane` of each of the eight pixels, pixel 0 in bit 7. The multiplier moves bit 0 of
// byte x to bit 63 - x; no two partial products meet, so nothing carries.
inline uint8_t PlaneByte(uint64_t pixels, int plane) {
  const uint64_t bits = (pixels >> plane) & 0x0101010101010101ull;
  return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
}

// Pixel 2k in the high half and pixel 2k + 1 in the low half of byte k, for k = 0 to 3.
inline uint32_t PackedPairs(uint64_t pixels) {
  const uint64_t nibbles = pixels & 0x0F0F0F0F0F0F0F0Full;
  uint64_t pairs = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFull;
  pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(pairs | pairs >> 16);
}

template <RowLayout Layout>
void PackTileRow(uint64_t pixels, uint8_t* out) {
  if constexpr (Layout == RowLayout::Packed) {
    const uint32_t packed = PackedPairs(pixels);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &packed, sizeof packed);
    } else {
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(packed >> (8 * k));
    }
  } else {
    constexpr int planes = static_cast<int>(RowBytesOf(Layout));
    for (int plane = 0; plane < planes; ++plane) out[plane] = PlaneByte(pixels, plane);
  }
}

// The tiles of one picture row from tile `done` on: whole ones a word at a time, then the one
// that the picture's right edge cuts, what lies beyond the edge reading as index 0.
template <RowLayout Layout>
void PackRestOfRow(const uint8_t* row, uint32_t width, uint32_t done, uint8_t* out) {
  constexpr size_t tileBytes = RowBytesOf(Layout) * FR_TILE_SIZE;
  const uint32_t wholeTiles = width / FR_TILE_SIZE;
  for (uint32_t tile = done; tile < wholeTiles; ++tile)
    PackTileRow<Layout>(LoadPixels(row + size_t{tile} * FR_TILE_SIZE), out + tile * tileBytes);
  if (wholeTiles * FR_TILE_SIZE < width) {
    uint64_t pixels = 0;
    for (uint32_t x = width; x-- > wholeTiles * FR_TILE_SIZE;) pixels = pixels << 8 | row[x];
    PackTileRow<Layout>(pixels, out + size_t{wholeTiles} * tileBytes);
  }
}

// The portable path has no kernel: every tile goes a word at a time.
struct NoKernel {
  static constexpr uint32_t GROUP = 0;
  template <RowLayout Layout>
  static uint32_t PackBand(const uint8_t* const*, uint32_t, uint8_t*) {
    return 0;
  }
};

// The tiles of a band from `done` on, fewer than a kernel's group: their pixels copied into a
// group's worth of rows on the stack, the rest of which reads as index 0 as the picture's
// extension does, packed there by the kernel and copied out. So the kernel packs the whole
// band and each byte of the band is written once.
template <RowLayout Layout, typename Kernel>
[[gnu::always_inline]] inline void PackBandEnd(const uint8_t* const* rows, uint32_t width,
                                               uint32_t done, uint8_t* band) {
  constexpr uint32_t groupPixels = Kernel::GROUP * FR_TILE_SIZE;
  constexpr size_t tileBytes = RowBytesOf(Layout) * FR_TILE_SIZE;
  const uint32_t x0 = done * FR_TILE_SIZE;
  const uint32_t pixels = width - x0;
  const uint32_t tiles = (pixels + FR_TILE_SIZE - 1) / FR_TILE_SIZE;
  uint8_t staged[FR_TILE_SIZE][groupPixels] = {};
  const uint8_t* stagedRows[FR_TILE_SIZE];
  for (uint32_t r = 0; r < FR_TILE_SIZE; ++r) {
    std::memcpy(staged[r], rows[r] + x0, pixels);
    stagedRows[r] = staged[r];
  }
  uint8_t packed[Kernel::GROUP * tileBytes];
  Kernel::template PackBand<Layout>(stagedRows, Kernel::GROUP, packed);
  std::memcpy(band + size_t{done} * tileBytes, packed, tiles * tileBytes);
}

// Band by band from the top of the picture. The host's rows are bottom-up, so the band's rows
// are found backwards from the last one in memory. `Kernel::PackBand<Layout>(rows, tiles,
// band)` packs the first whole tiles of a band of eight picture rows (rows[0] its top) into
// the band's tile data, `Kernel::GROUP` tiles at a time, and says how many it packed.
// Inlined whole into the kernel's entry, so that it is compiled for the kernel's instructions.
template <RowLayout Layout, typename Kernel>
[[gnu::always_inline]] inline size_t WalkBands(const DPImage& image, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = **image.bitmapCell;
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t height = static_cast<uint32_t>(header.biHeight);
  const uint32_t stride = DibStride(width);
  const uint8_t* pixelRows = *image.pixelCell;
  const uint32_t tilesAcross = (width + FR_TILE_SIZE - 1) / FR_TILE_SIZE;
  const uint32_t tilesDown = (height + FR_TILE_SIZE - 1) / FR_TILE_SIZE;
  constexpr size_t rowBytes = RowBytesOf(Layout);
  constexpr size_t tileBytes = rowBytes * FR_TILE_SIZE;

  uint8_t* band = workBuffer;
  for (uint32_t y0 = 0; y0 < tilesDown * FR_TILE_SIZE; y0 += FR_TILE_SIZE) {
    const uint32_t rowsInPicture = height - y0 < FR_TILE_SIZE ? height - y0 : FR_TILE_SIZE;
    const uint8_t* rows[FR_TILE_SIZE] = {};
    for (uint32_t r = 0; r < rowsInPicture; ++r)
      rows[r] = pixelRows + size_t{height - 1 - y0 - r} * stride;
    bool packed = false;
    if constexpr (Kernel::GROUP > 0) {
      if (rowsInPicture == FR_TILE_SIZE) {
        const uint32_t done =
            Kernel::template PackBand<Layout>(rows, width / FR_TILE_SIZE, band);
        if (done * FR_TILE_SIZE < width) PackBandEnd<Layout, Kernel>(rows, width, done, band);
        packed = true;
      }
    }
    // The portable path, and a last band that the picture's bottom edge cuts.
    if (!packed)
      for (uint32_t r = 0; r < rowsInPicture; ++r)
        PackRestOfRow<Layout>(rows[r], width, 0, band + r * rowBytes);
    // Below the picture every pixel reads as index 0.
    for (uint32_t r = rowsInPicture; r < FR_TILE_SIZE; ++r)
      for (uint32_t tile = 0; tile < tilesAcross; ++tile)
        std::memset(band + tile * tileBytes + r * rowBytes, 0, rowBytes);
    band += size_t{tilesAcross} * tileBytes;
  }
  return static_cast<size_t>(band - workBuffer);
}

template <typename Kernel>
[[gnu::always_inline]] inline size_t WalkBandsOf(const DPImage& image, FrMode mode,
                                                 uint8_t* workBuffer) {
  switch (LayoutOf(mode)) {
    case RowLayout::Planes1: return WalkBands<RowLayout::Planes1, Kernel>(image, workBuffer);
    case RowLayout::Planes2: return WalkBands<RowLayout::Planes2, Kernel>(image, workBuffer);
    case RowLayout::Planes4: return WalkBands<RowLayout::Planes4, Kernel>(image, workBuffer);
    case RowLayout::Packed: break;
  }
  return WalkBands<RowLayout::Packed, Kernel>(image, workBuffer);
}

// The walk with each kernel; call only where ProcessorRuns says the processor has it.
size_t EncodeTilesSse2(const DPImage& image, FrMode mode, uint8_t* workBuffer);
size_t EncodeTilesAvx2(const DPImage& image, FrMode mode, uint8_t* workBuffer);

// The highest of the first `count` bytes, sixteen or thirty-two at a time; `done` tells how
// far it got, the rest being left to the caller.
uint8_t HighestOfVectorsSse2(const uint8_t* bytes, uint32_t count, uint32_t& done);
uint8_t HighestOfVectorsAvx2(const uint8_t* bytes, uint32_t count, uint32_t& done);

}  // namespace fr::encode_walk
