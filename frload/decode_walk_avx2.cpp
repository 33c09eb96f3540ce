// The import's walk with AVX2 kernels: two, four or eight tiles at a time, each picture row of
// them written in 16- or 32-byte stores.
#include "bit_blocks_x86.h"
#include "cpu_features.h"
#include "decode_walk.h"

#if FR_X86_KERNELS
#include <immintrin.h>

namespace fr::decode_walk {

namespace {

// The bits of each 32-bit lane under `mask` trade places with those `Shift` above them.
template <int Shift>
FR_TARGET_AVX2 inline __m256i SwapBits32(__m256i lanes, __m256i mask) {
  const __m256i t =
      _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi32(lanes, Shift), lanes), mask);
  return _mm256_xor_si256(_mm256_xor_si256(lanes, t), _mm256_slli_epi32(t, Shift));
}

// Eight tile rows of four bit planes, one row in each 32-bit lane, to the packed layout of the
// same pixels. Bit c of plane byte k (pixel 7 - c) goes to bit k of the pixel's half byte:
// three swaps of bit positions and one of bytes.
FR_TARGET_AVX2 inline __m256i PlanarToPacked(__m256i rows) {
  rows = SwapBits32<7>(rows, _mm256_set1_epi32(0x00AA00AA));
  rows = SwapBits32<14>(rows, _mm256_set1_epi32(0x0000CCCC));
  rows = SwapBits32<4>(rows, _mm256_set1_epi32(0x00F000F0));
  const __m256i outerBytesSwapped = _mm256_setr_epi8(
      3, 1, 2, 0, 7, 5, 6, 4, 11, 9, 10, 8, 15, 13, 14, 12,
      3, 1, 2, 0, 7, 5, 6, 4, 11, 9, 10, 8, 15, 13, 14, 12);
  return _mm256_shuffle_epi8(rows, outerBytesSwapped);
}

// The two halves of each byte to two pixels, the high half first: of the four packed rows in
// each 128-bit lane, the first two come out in `low` and the last two in `high`.
FR_TARGET_AVX2 inline void PackedToPixels(__m256i packed, __m256i& low, __m256i& high) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i even = _mm256_and_si256(_mm256_srli_epi16(packed, 4), nibble);
  const __m256i odd = _mm256_and_si256(packed, nibble);
  low = _mm256_unpacklo_epi8(even, odd);
  high = _mm256_unpackhi_epi8(even, odd);
}

// 16 or 32 bytes of pixels to picture row `row` below `top`; rows go down the picture and so
// backwards in the bottom-up pixel area.
FR_TARGET_AVX2 inline void Store16(uint8_t* top, size_t width, size_t row, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(top - row * width), pixels);
}
FR_TARGET_AVX2 inline void Store32(uint8_t* top, size_t width, size_t row, __m256i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(top - row * width), pixels);
}

// Two tiles of packed pairs, one row in each 32-bit lane: each picture row gets 16 bytes, the
// row of the left tile beside that of the right.
FR_TARGET_AVX2 inline void DecodeTwoPackedTiles(const uint8_t* in, uint8_t* top, size_t width) {
  __m256i left01, left23, right01, right23;
  PackedToPixels(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), left01, left23);
  PackedToPixels(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)), right01,
                 right23);
  const __m256i rows04 = _mm256_unpacklo_epi64(left01, right01);
  const __m256i rows15 = _mm256_unpackhi_epi64(left01, right01);
  const __m256i rows26 = _mm256_unpacklo_epi64(left23, right23);
  const __m256i rows37 = _mm256_unpackhi_epi64(left23, right23);
  Store16(top, width, 0, _mm256_castsi256_si128(rows04));
  Store16(top, width, 4, _mm256_extracti128_si256(rows04, 1));
  Store16(top, width, 1, _mm256_castsi256_si128(rows15));
  Store16(top, width, 5, _mm256_extracti128_si256(rows15, 1));
  Store16(top, width, 2, _mm256_castsi256_si128(rows26));
  Store16(top, width, 6, _mm256_extracti128_si256(rows26, 1));
  Store16(top, width, 3, _mm256_castsi256_si128(rows37));
  Store16(top, width, 7, _mm256_extracti128_si256(rows37, 1));
}

// Four tiles of four bit planes through the export's network of interleaves and exchanges
// (bit_blocks_x86.h) backwards, which leaves two picture rows of the four tiles in each register,
// a nibble of each in every byte; no transposes within registers. A bit's address is written
// (register bits; lane | byte index bits; bit position bits, top bit first) for row r2 r1 r0,
// tile t1 t0, pixel x2 x1 x0 and plane k1 k0; the register bits are the choice between a and b
// (c and d), then between a and c (b and d). Each exchange takes the register named second
// first: the exchange reverses both bits it swaps, and that way round the plane's bit goes
// into the bit position forwards and the pixel's bit, which the plane byte holds reversed
// (pixel 0 in bit 7), comes out forwards.
struct FourPlaneTiles {
  __m256i a, b, c, d;
};

[[gnu::always_inline]] FR_TARGET_AVX2 inline FourPlaneTiles LoadFourTilesOfFourPlanes(
    const uint8_t* in) {
  // (t1 t0; r2 | r1 r0 k1 k0; ~x2 ~x1 ~x0), then by the permutes (r2 t0; t1 | ...).
  const __m256i tile0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i tile1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
  const __m256i tile2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64));
  const __m256i tile3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 96));
  return {_mm256_permute2x128_si256(tile0, tile2, 0x20),
          _mm256_permute2x128_si256(tile0, tile2, 0x31),
          _mm256_permute2x128_si256(tile1, tile3, 0x20),
          _mm256_permute2x128_si256(tile1, tile3, 0x31)};
}

[[gnu::always_inline]] FR_TARGET_AVX2 inline void StoreFourTilesOfFourPlanes(
    FourPlaneTiles tiles, uint8_t* top, size_t width) {
  auto& [a, b, c, d] = tiles;
  bit_blocks::Interleave<1>(a, b);  // (r1 t0; t1 | r0 k1 k0 r2; ~x2 ~x1 ~x0)
  bit_blocks::Interleave<1>(c, d);
  bit_blocks::Interleave<1>(a, c);  // (r1 r0; t1 | k1 k0 r2 t0; ~x2 ~x1 ~x0)
  bit_blocks::Interleave<1>(b, d);
  bit_blocks::Exchange<4>(c, a);  // (r1 x2; t1 | k1 k0 r2 t0; r0 ~x1 ~x0)
  bit_blocks::Exchange<4>(d, b);
  bit_blocks::Interleave<1>(a, c);  // (r1 k1; t1 | k0 r2 t0 x2; r0 ~x1 ~x0)
  bit_blocks::Interleave<1>(b, d);
  bit_blocks::Exchange<2>(c, a);  // (r1 x1; t1 | k0 r2 t0 x2; r0 k1 ~x0)
  bit_blocks::Exchange<2>(d, b);
  bit_blocks::Interleave<1>(a, c);  // (r1 k0; t1 | r2 t0 x2 x1; r0 k1 ~x0)
  bit_blocks::Interleave<1>(b, d);
  bit_blocks::Exchange<1>(c, a);  // (r1 x0; t1 | r2 t0 x2 x1; r0 k1 k0)
  bit_blocks::Exchange<1>(d, b);
  bit_blocks::Interleave<1>(a, c);  // (r1 r2; t1 | t0 x2 x1 x0; r0 k1 k0)
  bit_blocks::Interleave<1>(b, d);
  // Rows 0-1 in a, 2-3 in b, 4-5 in c, 6-7 in d, the upper row in the low halves.
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  Store32(top, width, 0, _mm256_and_si256(a, nibble));
  Store32(top, width, 1, _mm256_and_si256(_mm256_srli_epi16(a, 4), nibble));
  Store32(top, width, 2, _mm256_and_si256(b, nibble));
  Store32(top, width, 3, _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble));
  Store32(top, width, 4, _mm256_and_si256(c, nibble));
  Store32(top, width, 5, _mm256_and_si256(_mm256_srli_epi16(c, 4), nibble));
  Store32(top, width, 6, _mm256_and_si256(d, nibble));
  Store32(top, width, 7, _mm256_and_si256(_mm256_srli_epi16(d, 4), nibble));
}

// Eight tiles, four at a time: the second four's loads and permutes are issued before the
// first four's network, a long chain of dependent steps that fills the processor's schedulers
// before they reach what comes after it, so that they are done when their network gets to them.
FR_TARGET_AVX2 inline void DecodeEightTilesOfFourPlanes(const uint8_t* in, uint8_t* top,
                                                        size_t width) {
  const FourPlaneTiles first = LoadFourTilesOfFourPlanes(in);
  const FourPlaneTiles second = LoadFourTilesOfFourPlanes(in + 4 * 32);
  StoreFourTilesOfFourPlanes(first, top, width);
  StoreFourTilesOfFourPlanes(second, top + 4 * FR_TILE_SIZE, width);
}

// Picture rows `first` to `first` + 3 of four tiles from their plane bytes, rows 0-3 or 4-7
// of each tile as one block. The block's transpose holds the four rows' pixels in bits 0-1,
// 2-3, 4-5 and 6-7 of each byte (backwards, since a plane byte holds pixel 0 in bit 7).
FR_TARGET_AVX2 inline void StoreFourRows(uint8_t* top, size_t width, size_t first,
                                         __m256i planeBytes) {
  const __m256i crumb = _mm256_set1_epi8(0x03);
  const __m256i pixels = bit_blocks::ReverseBytes(bit_blocks::Transpose(planeBytes));
  Store32(top, width, first, _mm256_and_si256(pixels, crumb));
  Store32(top, width, first + 1, _mm256_and_si256(_mm256_srli_epi16(pixels, 2), crumb));
  Store32(top, width, first + 2, _mm256_and_si256(_mm256_srli_epi16(pixels, 4), crumb));
  Store32(top, width, first + 3, _mm256_and_si256(_mm256_srli_epi16(pixels, 6), crumb));
}

// Four tiles of two bit planes: their upper and lower halves gathered in tile order, so that
// each picture row gets 32 bytes, the four tiles side by side.
FR_TARGET_AVX2 inline void DecodeFourTilesOfTwoPlanes(const uint8_t* in, uint8_t* top,
                                                      size_t width) {
  const __m256i tiles01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i tiles23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
  // Halves of tiles 0, 2, 1, 3, put in order by the permute.
  StoreFourRows(top, width, 0,
                _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(tiles01, tiles23), 0xD8));
  StoreFourRows(top, width, 4,
                _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(tiles01, tiles23), 0xD8));
}

// Rows j and 4 + j of four tiles, packed: of tiles 0 and 2 in `first`, of tiles 1 and 3 in
// `second` once turned to pixels.
template <size_t J>
FR_TARGET_AVX2 inline void StoreRowsFourApart(uint8_t* top, size_t width, __m256i packed) {
  __m256i first, second;
  PackedToPixels(packed, first, second);
  Store32(top, width, J, _mm256_unpacklo_epi64(first, second));
  Store32(top, width, J + 4, _mm256_unpackhi_epi64(first, second));
}

// Four tiles of one bit plane, read as one vector: each 32-bit lane holds four rows of a tile
// as the four planes of one row, so the pixel's nibble holds bit j for row 4i + j. Each
// picture row gets 32 bytes, the four tiles side by side.
FR_TARGET_AVX2 inline void DecodeFourTilesOfOnePlane(const uint8_t* in, uint8_t* top,
                                                     size_t width) {
  const __m256i all = PlanarToPacked(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
  const __m256i ones = _mm256_set1_epi8(0x11);
  StoreRowsFourApart<0>(top, width, _mm256_and_si256(all, ones));
  StoreRowsFourApart<1>(top, width, _mm256_and_si256(_mm256_srli_epi16(all, 1), ones));
  StoreRowsFourApart<2>(top, width, _mm256_and_si256(_mm256_srli_epi16(all, 2), ones));
  StoreRowsFourApart<3>(top, width, _mm256_and_si256(_mm256_srli_epi16(all, 3), ones));
}

struct Avx2Kernel {
  template <int RowBytes, bool Packed>
  static constexpr uint32_t GROUP = Packed ? 2 : RowBytes == 4 ? 8 : 4;

  template <int RowBytes, bool Packed>
  FR_TARGET_AVX2 static void DecodeGroup(const uint8_t* in, uint8_t* top, size_t width) {
    if constexpr (RowBytes == 1) {
      DecodeFourTilesOfOnePlane(in, top, width);
    } else if constexpr (RowBytes == 2) {
      DecodeFourTilesOfTwoPlanes(in, top, width);
    } else if constexpr (Packed) {
      DecodeTwoPackedTiles(in, top, width);
    } else {
      DecodeEightTilesOfFourPlanes(in, top, width);
    }
  }
};

}  // namespace

[[gnu::flatten]] FR_TARGET_AVX2 void DecodeTilesAvx2(FrMode mode, const uint8_t* tiles,
                                                     uint32_t tilesAcross, uint32_t tilesDown,
                                                     uint8_t* pixels) {
  DecodeBandsOf<Avx2Kernel>(mode, tiles, tilesAcross, tilesDown, pixels);
}

}  // namespace fr::decode_walk

#endif
