// The import's walk with SSE2 kernels, for processors without AVX2: two tiles at a time, each
// picture row of them written in one 16-byte store. The 1-plane layout goes through the 8 x 8
// bit block of bit_blocks_x86.h mirrored on its other diagonal: a tile's plane bytes, read as a
// block, come out as its pixels' bits side by side, in pixel order; the 2- and 4-plane layouts
// through networks of exchanges between registers, the export's taken the other way.
#include "bit_blocks_x86.h"
#include "cpu_features.h"
#include "decode_walk.h"

#if FR_X86_KERNELS
#include <emmintrin.h>

namespace fr::decode_walk {

namespace {

FR_TARGET_SSE2 inline __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// 16 bytes of pixels to picture row `row` below `top`; rows go down the picture and so
// backwards in the bottom-up pixel area.
FR_TARGET_SSE2 inline void StoreRow(uint8_t* top, size_t width, size_t row, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(top - row * width), pixels);
}

// Eight picture rows from `bits`, whose byte x holds pixel x of row r in its bit 7 - r: each
// row's bit kept, and the byte then made 0 or 1 by the lesser of it and 1, with no shift (the
// shift pipes are the busiest in these walks).
FR_TARGET_SSE2 inline void StoreRowsOfBits(uint8_t* top, size_t width, __m128i bits) {
  const __m128i one = _mm_set1_epi8(1);
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
    StoreRow(top, width, r, _mm_min_epu8(_mm_and_si128(bits, _mm_set1_epi8(char(0x80 >> r))), one));
}

// Two tiles of one plane: both tiles' eight plane bytes are one block each, which mirrored on
// its other diagonal holds pixel x of row r in bit 7 - r of byte x.
FR_TARGET_SSE2 inline void DecodeTwoTilesOfOnePlane(const uint8_t* in, uint8_t* top,
                                                    size_t width) {
  StoreRowsOfBits(top, width, bit_blocks::AntiTranspose(Load(in)));
}

// Two tiles of two planes through the network of bit_blocks::Interleave and
// bit_blocks::Exchange, addresses as for four planes below with the plane k0 and the tile t:
// the tiles' 32 bytes, (t; r2 r1 r0 k0; ~x2 ~x1 ~x0), come out as (r0; t x2 x1 x0; r2 r1 k0),
// the even rows in one register and the odd ones in the other, two bits to each.
FR_TARGET_SSE2 inline void DecodeTwoTilesOfTwoPlanes(const uint8_t* in, uint8_t* top,
                                                     size_t width) {
  __m128i a = Load(in), b = Load(in + 16);
  bit_blocks::Interleave<1>(a, b);  // (r2; r1 r0 k0 t; ~x2 ~x1 ~x0)
  bit_blocks::Exchange<4>(b, a);    // (x2; r1 r0 k0 t; r2 ~x1 ~x0)
  bit_blocks::Interleave<1>(a, b);  // (r1; r0 k0 t x2; r2 ~x1 ~x0)
  bit_blocks::Exchange<2>(b, a);    // (x1; r0 k0 t x2; r2 r1 ~x0)
  bit_blocks::Interleave<1>(a, b);  // (r0; k0 t x2 x1; r2 r1 ~x0)
  bit_blocks::Interleave<8>(a, b);  // (k0; r0 t x2 x1; r2 r1 ~x0)
  bit_blocks::Exchange<1>(b, a);    // (x0; r0 t x2 x1; r2 r1 k0)
  bit_blocks::Interleave<1>(a, b);  // (r0; t x2 x1 x0; r2 r1 k0)
  const __m128i crumb = _mm_set1_epi8(0x03);
  // Unrolled, so that each shift is by an immediate: a loop moves its count into a vector
  // register for every row, which made the stores half of the group's instructions.
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    StoreRow(top, width, 2 * q, _mm_and_si128(_mm_srli_epi16(a, 2 * q), crumb));
    StoreRow(top, width, 2 * q + 1, _mm_and_si128(_mm_srli_epi16(b, 2 * q), crumb));
  }
}

// Picture rows 2q and 2q + 1 from the halves of the bytes of `pair`.
FR_TARGET_SSE2 inline void StoreNibbleRows(uint8_t* top, size_t width, size_t q, __m128i pair) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  StoreRow(top, width, 2 * q, _mm_and_si128(pair, nibble));
  StoreRow(top, width, 2 * q + 1, _mm_and_si128(_mm_srli_epi16(pair, 4), nibble));
}

// Two tiles of four bit planes through the network of bit_blocks::Interleave and
// bit_blocks::Exchange (bit_blocks_x86.h) that the export's SSE2 kernel takes the other way.
// In the comments, the address of a bit: (register bits; byte index bits; bit position bits),
// top bit first, for tile t, row r2 r1 r0, pixel x2 x1 x0 and plane k1 k0. The tiles' 64
// bytes, (t r2; r1 r0 k1 k0; ~x2 ~x1 ~x0), come out as (r2 r1; t x2 x1 x0; r0 k1 k0): pixel x
// of both tiles' rows 2q and 2q + 1 in the low and the high half of a byte. The tile's bit
// enters the byte index second, so that the network leaves the two tiles side by side.
FR_TARGET_SSE2 inline void DecodeTwoTilesOfFourPlanes(const uint8_t* in, uint8_t* top,
                                                      size_t width) {
  __m128i a = Load(in), b = Load(in + 16), c = Load(in + 32), d = Load(in + 48);
  bit_blocks::Interleave<1>(a, b);  // (t r1; r0 k1 k0 r2; ~x2 ~x1 ~x0)
  bit_blocks::Interleave<1>(c, d);
  bit_blocks::Interleave<1>(a, c);  // (r0 r1; k1 k0 r2 t; ~x2 ~x1 ~x0)
  bit_blocks::Interleave<1>(b, d);
  bit_blocks::Exchange<4>(c, a);    // (x2 r1; k1 k0 r2 t; r0 ~x1 ~x0)
  bit_blocks::Exchange<4>(d, b);
  bit_blocks::Interleave<1>(a, c);  // (k1 r1; k0 r2 t x2; r0 ~x1 ~x0)
  bit_blocks::Interleave<1>(b, d);
  bit_blocks::Exchange<2>(c, a);    // (x1 r1; k0 r2 t x2; r0 k1 ~x0)
  bit_blocks::Exchange<2>(d, b);
  bit_blocks::Interleave<1>(a, c);  // (k0 r1; r2 t x2 x1; r0 k1 ~x0)
  bit_blocks::Interleave<1>(b, d);
  bit_blocks::Exchange<1>(c, a);    // (x0 r1; r2 t x2 x1; r0 k1 k0)
  bit_blocks::Exchange<1>(d, b);
  bit_blocks::Interleave<1>(a, c);  // (r2 r1; t x2 x1 x0; r0 k1 k0)
  bit_blocks::Interleave<1>(b, d);
  StoreNibbleRows(top, width, 0, a);
  StoreNibbleRows(top, width, 1, b);
  StoreNibbleRows(top, width, 2, c);
  StoreNibbleRows(top, width, 3, d);
}

// Four packed rows of a tile, four bytes each, to their pixels: the high half of each byte
// first. Rows 0 and 1 come out in `upper`, rows 2 and 3 in `lower`.
FR_TARGET_SSE2 inline void PackedToPixels(__m128i packed, __m128i& upper, __m128i& lower) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i even = _mm_and_si128(_mm_srli_epi16(packed, 4), nibble);
  const __m128i odd = _mm_and_si128(packed, nibble);
  upper = _mm_unpacklo_epi8(even, odd);
  lower = _mm_unpackhi_epi8(even, odd);
}

// Two packed tiles, four rows of each at a time, the left tile's row beside the right's.
FR_TARGET_SSE2 inline void DecodeTwoPackedTiles(const uint8_t* in, uint8_t* top, size_t width) {
  for (size_t half = 0; half < 2; ++half) {
    __m128i left01, left23, right01, right23;
    PackedToPixels(Load(in + 16 * half), left01, left23);
    PackedToPixels(Load(in + 32 + 16 * half), right01, right23);
    StoreRow(top, width, 4 * half + 0, _mm_unpacklo_epi64(left01, right01));
    StoreRow(top, width, 4 * half + 1, _mm_unpackhi_epi64(left01, right01));
    StoreRow(top, width, 4 * half + 2, _mm_unpacklo_epi64(left23, right23));
    StoreRow(top, width, 4 * half + 3, _mm_unpackhi_epi64(left23, right23));
  }
}

struct Sse2Kernel {
  template <int RowBytes, bool Packed>
  static constexpr uint32_t GROUP = 2;

  template <int RowBytes, bool Packed>
  FR_TARGET_SSE2 static void DecodeGroup(const uint8_t* in, uint8_t* top,
                                                          size_t width) {
    if constexpr (RowBytes == 1) {
      DecodeTwoTilesOfOnePlane(in, top, width);
    } else if constexpr (RowBytes == 2) {
      DecodeTwoTilesOfTwoPlanes(in, top, width);
    } else if constexpr (Packed) {
      DecodeTwoPackedTiles(in, top, width);
    } else {
      DecodeTwoTilesOfFourPlanes(in, top, width);
    }
  }
};

}  // namespace

[[gnu::flatten]] FR_TARGET_SSE2 void DecodeTilesSse2(FrMode mode, const uint8_t* tiles,
                                                     uint32_t tilesAcross, uint32_t tilesDown,
                                                     uint8_t* pixels) {
  DecodeBandsOf<Sse2Kernel>(mode, tiles, tilesAcross, tilesDown, pixels);
}

}  // namespace fr::decode_walk

#endif
