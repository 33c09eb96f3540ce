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

// The same merge of a band's rows and 8 x 8 bit transpose as the vector kernels, one tile at a
// time in a 64-bit word (byte i of the word is its bits 8i to 8i + 7, whatever the byte order
// of the processor).
namespace words {

// The bits under `mask` trade places with those `Shift` above them.
template <int Shift>
constexpr uint64_t SwapBits(uint64_t word, uint64_t mask) {
  const uint64_t t = ((word >> Shift) ^ word) & mask;
  return word ^ t ^ (t << Shift);
}

// Bit k of pixel x (byte x) to bit 7 - x of byte k: the pixels reversed, then the block
// mirrored on its diagonal.
constexpr uint64_t PlaneBytes(uint64_t merged) {
#if defined(__GNUC__) || defined(__clang__)
  uint64_t block = __builtin_bswap64(merged);
#else
  uint64_t block = 0;
  for (int x = 0; x < 8; ++x) block |= ((merged >> (8 * x)) & 0xFF) << (8 * (7 - x));
#endif
  block = SwapBits<7>(block, 0x00AA00AA00AA00AAull);
  block = SwapBits<14>(block, 0x0000CCCC0000CCCCull);
  return SwapBits<28>(block, 0x00000000F0F0F0F0ull);
}

// Byte i of the word to out[i].
inline void StoreWord(uint8_t* out, uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
  }
}

// The low `Bits` bits of the eight pixels from `row`, moved up by `shift`.
template <int Bits>
inline uint64_t Low(const uint8_t* row, int shift) {
  constexpr uint64_t mask = 0x0101010101010101ull * ((1u << Bits) - 1);
  return (LoadPixels(row) & mask) << shift;
}

}  // namespace words

// The portable path's kernel: a whole tile at a time.
template <RowLayout Layout, typename Kernel>
[[gnu::always_inline]] inline uint32_t PackGroups(const uint8_t* const* rows, uint32_t tiles,
                                                  uint8_t* band);

struct WordKernel {
  static constexpr uint32_t GROUP = 1;
  template <RowLayout Layout>
  static uint32_t PackBand(const uint8_t* const* rows, uint32_t tiles, uint8_t* band) {
    return PackGroups<Layout, WordKernel>(rows, tiles, band);
  }
  template <RowLayout Layout>
  static void PackGroup(const uint8_t* const* rows, size_t x, uint8_t* out) {
    if constexpr (Layout == RowLayout::Planes1) {
      uint64_t merged = 0;  // row r in bit r of each pixel's byte
      for (int r = 0; r < 8; ++r) merged |= words::Low<1>(rows[r] + x, r);
      words::StoreWord(out, words::PlaneBytes(merged));
    } else if constexpr (Layout == RowLayout::Planes2) {
      for (int half = 0; half < 2; ++half) {
        uint64_t merged = 0;  // rows 4h to 4h + 3 in bits 0-1, 2-3, 4-5, 6-7
        for (int r = 0; r < 4; ++r) merged |= words::Low<2>(rows[4 * half + r] + x, 2 * r);
        words::StoreWord(out + 8 * half, words::PlaneBytes(merged));
      }
    } else if constexpr (Layout == RowLayout::Planes4) {
      for (int j = 0; j < 4; ++j)
        words::StoreWord(out + 8 * j, words::PlaneBytes(words::Low<4>(rows[2 * j] + x, 0) |
                                                        words::Low<4>(rows[2 * j + 1] + x, 4)));
    } else {
      for (int r = 0; r < 8; ++r) PackTileRow<Layout>(LoadPixels(rows[r] + x), out + 4 * r);
    }
  }
};

// The first whole groups of `Kernel::GROUP` tiles of a band of eight picture rows (rows[0] its
// top) into the band's tile data: `Kernel::PackGroup<Layout>(rows, x, out)` packs the group
// whose pixels start at x. Says how many tiles it packed. (The row pointers are read from the
// caller's array for every group, since a store through `band` could reach it; a kernel that
// gains from holding them in registers copies them in a loop of its own, as the SSE2 one does.)
template <RowLayout Layout, typename Kernel>
[[gnu::always_inline]] inline uint32_t PackGroups(const uint8_t* const* rows, uint32_t tiles,
                                                  uint8_t* band) {
  constexpr size_t tileBytes = RowBytesOf(Layout) * FR_TILE_SIZE;
  uint32_t tile = 0;
  for (; tile + Kernel::GROUP <= tiles; tile += Kernel::GROUP)
    Kernel::template PackGroup<Layout>(rows, size_t{tile} * FR_TILE_SIZE, band + tile * tileBytes);
  return tile;
}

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
  const uint32_t tiles = TilesFor(pixels);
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

// Band by band from the top of the picture, the kernel's groups first: `Kernel::PackBand<Layout>
// (rows, tiles, band)`, compiled in the kernel's file for its instructions, packs what whole
// tiles it can (PackGroups for the kernel, or a loop of its own) and says how many. The host's
// rows are bottom-up, so the band's rows are found backwards from the last one in memory.
// Inlined whole into the kernel's entry, so that it is compiled for the kernel's instructions
// too.
template <RowLayout Layout, typename Kernel>
[[gnu::always_inline]] inline size_t WalkBands(const DPImage& image, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = **image.bitmapCell;
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t height = static_cast<uint32_t>(header.biHeight);
  const uint32_t stride = DibStride(width);
  const uint8_t* pixelRows = *image.pixelCell;
  const uint32_t tilesAcross = TilesFor(width);
  const uint32_t tilesDown = TilesFor(height);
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

// What the picture's indices can be: any byte, or none above 15, as the export's scan finds for
// nearly every picture (it lets 16 through, which is saved as 0). Indices of four bits need no
// mask before they are merged two to a byte, and the 4-plane kernels then take none.
enum class Indices { Any, FourBits };

// WalkBandsOf with `Kernel<Indices::FourBits>` for the 4-plane layout of a picture whose highest
// index is below 16, and `Kernel<Indices::Any>` for everything else.
template <template <Indices> class Kernel>
[[gnu::always_inline]] inline size_t WalkBandsFor(const DPImage& image, FrMode mode,
                                                  uint8_t highestIndex, uint8_t* workBuffer) {
  if (LayoutOf(mode) == RowLayout::Planes4 && highestIndex < 16)
    return WalkBands<RowLayout::Planes4, Kernel<Indices::FourBits>>(image, workBuffer);
  return WalkBandsOf<Kernel<Indices::Any>>(image, mode, workBuffer);
}

// The walk with each kernel; call only where ProcessorRuns says the processor has it.
// `highestIndex`: no pixel is above it (255 where nothing is known).
size_t EncodeTilesSse2(const DPImage& image, FrMode mode, uint8_t highestIndex,
                       uint8_t* workBuffer);
size_t EncodeTilesAvx2(const DPImage& image, FrMode mode, uint8_t highestIndex,
                       uint8_t* workBuffer);

// The highest of the first `count` bytes, sixteen or thirty-two at a time; `done` tells how
// far it got, the rest being left to the caller.
uint8_t HighestOfVectorsSse2(const uint8_t* bytes, uint32_t count, uint32_t& done);
uint8_t HighestOfVectorsAvx2(const uint8_t* bytes, uint32_t count, uint32_t& done);

}  // namespace fr::encode_walk
