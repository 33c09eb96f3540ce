// The import's walk with SSE2 kernels, for processors without AVX2: groups of pairs of
// tiles, each picture row of a pair written in one 16-byte store. The 2- and 4-plane layouts
// go through networks of exchanges between registers (bit_blocks_x86.h), the export's taken
// the other way; the 1-plane layout spreads each plane byte over its pixels' bytes.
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

FR_TARGET_SSE2 inline void Store(uint8_t* at, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels);
}

// 16 bytes of pixels to picture row `row` below `top`; rows go down the picture and so
// backwards in the bottom-up pixel area.
FR_TARGET_SSE2 inline void StoreRow(uint8_t* top, size_t width, size_t row, __m128i pixels) {
  Store(top - row * width, pixels);
}

// Two tiles of one plane by spreading each plane byte (a tile row) over the bytes of its eight
// pixels: the bytes doubled three times, by unpacks with themselves, give each row's byte four
// times over in a 32-bit lane, and one word shuffle puts both tiles' lanes of a row in place.
// Each byte is then kept to its pixel's bit and made 0 or 1 by the lesser of it and 1. That is
// 18 shuffles for two tiles but short chains, and so faster than a network of exchanges, whose
// steps all wait on one another, in both the 64-bit and the 32-bit build.
FR_TARGET_SSE2 inline void DecodeTwoTilesOfOnePlane(const uint8_t* in, uint8_t* top,
                                                    size_t width) {
  const __m128i rows = Load(in);  // rows 0-7 of the left tile, then of the right one
  const __m128i left = _mm_unpacklo_epi8(rows, rows), right = _mm_unpackhi_epi8(rows, rows);
  const __m128i left0123 = _mm_unpacklo_epi16(left, left);
  const __m128i left4567 = _mm_unpackhi_epi16(left, left);
  const __m128i right0123 = _mm_unpacklo_epi16(right, right);
  const __m128i right4567 = _mm_unpackhi_epi16(right, right);
  // Rows 2q and 2q + 1 of both tiles, each byte four times: left 2q, left 2q + 1, right 2q,
  // right 2q + 1.
  const __m128i pairs[4] = {
      _mm_unpacklo_epi64(left0123, right0123), _mm_unpackhi_epi64(left0123, right0123),
      _mm_unpacklo_epi64(left4567, right4567), _mm_unpackhi_epi64(left4567, right4567)};
  const __m128i pixelBit = _mm_setr_epi8(char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1,  //
                                         char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1);
  const __m128i one = _mm_set1_epi8(1);
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    const __m128i even = _mm_shuffle_epi32(pairs[q], _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i odd = _mm_shuffle_epi32(pairs[q], _MM_SHUFFLE(3, 3, 1, 1));
    StoreRow(top, width, 2 * q, _mm_min_epu8(_mm_and_si128(even, pixelBit), one));
    StoreRow(top, width, 2 * q + 1, _mm_min_epu8(_mm_and_si128(odd, pixelBit), one));
  }
}

// Tiles of two planes, two at a time through the network of bit_blocks::Interleave and
// bit_blocks::Exchange, addresses as for four planes below with the plane k0 and the
// tile t: a pair's 32 bytes, (t; r2 r1 r0 k0; ~x2 ~x1 ~x0), come out as (r0; t x2 x1 x0; r2 r1
// k0), the even rows in one register and the odd ones in the other, two bits to each. A group
// is several pairs side by side through each step, as for four planes below: two registers a
// pair leave room for four pairs with 16 vector registers and two with 8 (the 32-bit build), the
// most that fit without spills.
struct TwoPlaneRegisters {
  __m128i a, b;
};

constexpr int TWO_PLANE_PAIRS = sizeof(void*) == 8 ? 4 : 2;
using TwoPlaneGroup = TwoPlaneRegisters[TWO_PLANE_PAIRS];

template <int Bytes>
[[gnu::always_inline]] FR_TARGET_SSE2 inline void InterleaveEach(TwoPlaneGroup& group) {
#pragma GCC unroll 4
  for (TwoPlaneRegisters& v : group) bit_blocks::Interleave<Bytes>(v.a, v.b);
}
template <int Shift>
[[gnu::always_inline]] FR_TARGET_SSE2 inline void ExchangeEach(TwoPlaneGroup& group) {
#pragma GCC unroll 4
  for (TwoPlaneRegisters& v : group) bit_blocks::Exchange<Shift>(v.b, v.a);
}

FR_TARGET_SSE2 inline void DecodeTilesOfTwoPlanes(const uint8_t* in, uint8_t* top,
                                                  size_t width) {
  TwoPlaneGroup group;
#pragma GCC unroll 4
  for (int p = 0; p < TWO_PLANE_PAIRS; ++p) group[p] = {Load(in + 32 * p), Load(in + 32 * p + 16)};
  InterleaveEach<1>(group);  // (r2; r1 r0 k0 t; ~x2 ~x1 ~x0)
  ExchangeEach<4>(group);    // (x2; r1 r0 k0 t; r2 ~x1 ~x0)
  InterleaveEach<1>(group);  // (r1; r0 k0 t x2; r2 ~x1 ~x0)
  ExchangeEach<2>(group);    // (x1; r0 k0 t x2; r2 r1 ~x0)
  InterleaveEach<1>(group);  // (r0; k0 t x2 x1; r2 r1 ~x0)
  InterleaveEach<8>(group);  // (k0; r0 t x2 x1; r2 r1 ~x0)
  ExchangeEach<1>(group);    // (x0; r0 t x2 x1; r2 r1 k0)
  InterleaveEach<1>(group);  // (r0; t x2 x1 x0; r2 r1 k0)
  const __m128i crumb = _mm_set1_epi8(0x03);
  // Unrolled, so that each shift is by an immediate: a loop moves its count into a vector
  // register for every row, which made the stores half of the group's instructions.
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    uint8_t* const even = top - 2 * q * width;
    uint8_t* const odd = even - width;
#pragma GCC unroll 4
    for (int p = 0; p < TWO_PLANE_PAIRS; ++p) {
      Store(even + 16 * p, _mm_and_si128(_mm_srli_epi16(group[p].a, 2 * q), crumb));
      Store(odd + 16 * p, _mm_and_si128(_mm_srli_epi16(group[p].b, 2 * q), crumb));
    }
  }
}

// Tiles of four bit planes, two at a time through the network of bit_blocks::Interleave and
// bit_blocks::Exchange (bit_blocks_x86.h) that the export's SSE2 kernel takes the other
// way. In the comments, the address of a bit of a pair of tiles: (register bits; byte index
// bits; bit position bits), top bit first, for tile t, row r2 r1 r0, pixel x2 x1 x0 and plane
// k1 k0. The pair's 64 bytes, (t r2; r1 r0 k1 k0; ~x2 ~x1 ~x0), come out as (r2 r1; t x2 x1 x0;
// r0 k1 k0): pixel x of both tiles' rows 2q and 2q + 1 in the low and the high half of a byte.
// The tile's bit enters the byte index second, so that the network leaves the two tiles side by
// side.
struct FourPlaneRegisters {
  __m128i a, b, c, d;
};

// The walk is bound by the instructions it issues more than by their chains: with 16 vector
// registers (x86-64), a group is two pairs, side by side through each step, so that the loop's
// and the stores' address arithmetic is shared by twice the pixels. The 32-bit build has 8,
// where two pairs would spill more than they share.
constexpr int FOUR_PLANE_PAIRS = sizeof(void*) == 8 ? 2 : 1;
using FourPlaneGroup = FourPlaneRegisters[FOUR_PLANE_PAIRS];

// Interleave<1> of a with b and of c with d, or of a with c and of b with d; Exchange of c with
// a and of d with b; in each pair.
[[gnu::always_inline]] FR_TARGET_SSE2 inline void InterleaveNeighbours(FourPlaneGroup& group) {
#pragma GCC unroll 2
  for (FourPlaneRegisters& v : group) {
    bit_blocks::Interleave<1>(v.a, v.b);
    bit_blocks::Interleave<1>(v.c, v.d);
  }
}
[[gnu::always_inline]] FR_TARGET_SSE2 inline void InterleaveHalves(FourPlaneGroup& group) {
#pragma GCC unroll 2
  for (FourPlaneRegisters& v : group) {
    bit_blocks::Interleave<1>(v.a, v.c);
    bit_blocks::Interleave<1>(v.b, v.d);
  }
}
template <int Shift>
[[gnu::always_inline]] FR_TARGET_SSE2 inline void ExchangeHalves(FourPlaneGroup& group) {
#pragma GCC unroll 2
  for (FourPlaneRegisters& v : group) {
    bit_blocks::Exchange<Shift>(v.c, v.a);
    bit_blocks::Exchange<Shift>(v.d, v.b);
  }
}

// Picture rows 2q and 2q + 1 of the group from the halves of the bytes of each pair's `Rows`.
template <__m128i FourPlaneRegisters::*Rows>
[[gnu::always_inline]] FR_TARGET_SSE2 inline void StoreNibbleRows(uint8_t* top, size_t width,
                                                                  size_t q,
                                                                  const FourPlaneGroup& group) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  uint8_t* const even = top - 2 * q * width;
  uint8_t* const odd = even - width;
#pragma GCC unroll 2
  for (int p = 0; p < FOUR_PLANE_PAIRS; ++p) {
    const __m128i rows = group[p].*Rows;
    Store(even + 16 * p, _mm_and_si128(rows, nibble));
    Store(odd + 16 * p, _mm_and_si128(_mm_srli_epi16(rows, 4), nibble));
  }
}

FR_TARGET_SSE2 inline void DecodeTilesOfFourPlanes(const uint8_t* in, uint8_t* top,
                                                   size_t width) {
  FourPlaneGroup group;
#pragma GCC unroll 2
  for (int p = 0; p < FOUR_PLANE_PAIRS; ++p) {
    const uint8_t* pair = in + 64 * p;
    group[p] = {Load(pair), Load(pair + 16), Load(pair + 32), Load(pair + 48)};
  }
  InterleaveNeighbours(group);  // (t r1; r0 k1 k0 r2; ~x2 ~x1 ~x0)
  InterleaveHalves(group);      // (r0 r1; k1 k0 r2 t; ~x2 ~x1 ~x0)
  ExchangeHalves<4>(group);     // (x2 r1; k1 k0 r2 t; r0 ~x1 ~x0)
  InterleaveHalves(group);      // (k1 r1; k0 r2 t x2; r0 ~x1 ~x0)
  ExchangeHalves<2>(group);     // (x1 r1; k0 r2 t x2; r0 k1 ~x0)
  InterleaveHalves(group);      // (k0 r1; r2 t x2 x1; r0 k1 ~x0)
  ExchangeHalves<1>(group);     // (x0 r1; r2 t x2 x1; r0 k1 k0)
  InterleaveHalves(group);      // (r2 r1; t x2 x1 x0; r0 k1 k0)
  StoreNibbleRows<&FourPlaneRegisters::a>(top, width, 0, group);
  StoreNibbleRows<&FourPlaneRegisters::b>(top, width, 1, group);
  StoreNibbleRows<&FourPlaneRegisters::c>(top, width, 2, group);
  StoreNibbleRows<&FourPlaneRegisters::d>(top, width, 3, group);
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
  static constexpr uint32_t GROUP = Packed          ? 2
                                   : RowBytes == 1 ? 4
                                   : RowBytes == 2 ? 2 * TWO_PLANE_PAIRS
                                                   : 2 * FOUR_PLANE_PAIRS;

  template <int RowBytes, bool Packed>
  FR_TARGET_SSE2 static void DecodeGroup(const uint8_t* in, uint8_t* top, size_t width) {
    if constexpr (RowBytes == 1) {
      DecodeTwoTilesOfOnePlane(in, top, width);
      DecodeTwoTilesOfOnePlane(in + 16, top + 16, width);
    } else if constexpr (RowBytes == 2) {
      DecodeTilesOfTwoPlanes(in, top, width);
    } else if constexpr (Packed) {
      DecodeTwoPackedTiles(in, top, width);
    } else {
      DecodeTilesOfFourPlanes(in, top, width);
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
