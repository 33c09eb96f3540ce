// The export's walk with SSE2 kernels, for processors without AVX2: two tiles across at a
// time. The 2- and 4-plane layouts go through networks of exchanges between registers
// (bit_blocks_x86.h); the 1-plane layout merges the band's eight rows into each byte and
// transposes each tile's 64 bits, with the byte shuffles that SSE2 lacks made of word shuffles
// and shifts. Each group's work is split in two, its loads with the merge of its rows
// (Gather) and the rest (Finish), and the kernel's own loop over a band's groups gathers each
// group before the group ahead of it is finished (PackBand below), rather than taking the
// shared PackGroups of encode_walk.h.
#include "cpu_features.h"
#include "bit_blocks_x86.h"
#include "encode_walk.h"

#if FR_X86_KERNELS
#include <emmintrin.h>

namespace fr::encode_walk {

namespace {

FR_TARGET_SSE2 inline __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
FR_TARGET_SSE2 inline void Store(uint8_t* at, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
}

// Each block mirrored on its diagonal, the tile's pixels first put in reverse order: bit k
// of pixel x lands in bit 7 - x of byte k, a plane byte.
FR_TARGET_SSE2 inline __m128i PlaneBytes(__m128i merged) {
  return bit_blocks::Transpose(bit_blocks::ReverseBytes(merged));
}

// The low `Bits` bits of each pixel of `row`, moved up by `shift`, merged into `merged`.
template <int Bits>
FR_TARGET_SSE2 inline __m128i Merge(__m128i merged, const uint8_t* row, int shift) {
  const __m128i low = _mm_and_si128(Load(row), _mm_set1_epi8((1 << Bits) - 1));
  return _mm_or_si128(merged, _mm_sll_epi64(low, _mm_cvtsi32_si128(shift)));
}

// What a group's loads leave for the rest of its work: up to four registers.
struct Gathered {
  __m128i v[4];
};

FR_TARGET_SSE2 inline Gathered GatherOnePlane(const uint8_t* const* rows, size_t x) {
  // Unrolled, so that each shift is a constant.
  __m128i merged = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) merged = Merge<1>(merged, rows[r] + x, r);
  return {{merged}};
}

// Each Finish stores the group's tiles from `First` on (0, or 1 for the second alone), the
// first of them at `out`.
template <int First>
FR_TARGET_SSE2 inline void FinishOnePlane(const Gathered& group, uint8_t* out) {
  const __m128i tiles = PlaneBytes(group.v[0]);
  if constexpr (First == 0) Store(out, tiles);
  else _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(tiles, tiles));
}

// Rows 0, 2, 4 and 6 of two tiles (`first` = 0) or rows 1, 3, 5 and 7 (`first` = 1), two bits
// of each pixel: row 2q + first in bits 2q and 2q + 1.
FR_TARGET_SSE2 inline __m128i Crumbs(const uint8_t* const* rows, size_t x, int first) {
  const __m128i crumb = _mm_set1_epi8(0x03);
  __m128i bits = _mm_and_si128(Load(rows[first] + x), crumb);
  bits = _mm_or_si128(bits, _mm_mullo_epi16(_mm_and_si128(Load(rows[first + 2] + x), crumb),
                                            bit_blocks::PowerOfTwo<2>()));
  bits = _mm_or_si128(bits, _mm_mullo_epi16(_mm_and_si128(Load(rows[first + 4] + x), crumb),
                                            bit_blocks::PowerOfTwo<4>()));
  return _mm_or_si128(bits, _mm_slli_epi16(_mm_and_si128(Load(rows[first + 6] + x), crumb), 6));
}

FR_TARGET_SSE2 inline Gathered GatherTwoPlanes(const uint8_t* const* rows, size_t x) {
  return {{Crumbs(rows, x, 0), Crumbs(rows, x, 1)}};  // (r0; t x2 x1 x0; r2 r1 k0)
}

// The eight rows of two tiles in two bit planes through the network of bit_blocks::Interleave
// and exchanges, addresses as for four planes below with the plane k0, to their 32 bytes of
// tile data.
template <int First>
FR_TARGET_SSE2 inline void FinishTwoPlanes(const Gathered& group, uint8_t* out) {
  __m128i a = group.v[0], b = group.v[1];
  bit_blocks::Interleave<1>(a, b);  // (t; x2 x1 x0 r0; r2 r1 k0)
  bit_blocks::Interleave<2>(a, b);  // (x2; x1 x0 t r0; r2 r1 k0)
  bit_blocks::Exchange<4>(a, b);    // (r2; x1 x0 t r0; ~x2 r1 k0)
  bit_blocks::Interleave<2>(a, b);  // (x1; x0 t r2 r0; ~x2 r1 k0)
  bit_blocks::Exchange<2>(a, b);    // (r1; x0 t r2 r0; ~x2 ~x1 k0)
  bit_blocks::Interleave<2>(a, b);  // (x0; t r2 r1 r0; ~x2 ~x1 k0)
  bit_blocks::Exchange<1>(a, b);    // (k0; t r2 r1 r0; ~x2 ~x1 ~x0)
  bit_blocks::Interleave<1>(a, b);  // (t; r2 r1 r0 k0; ~x2 ~x1 ~x0): byte 2r + k0 of tile t
  if constexpr (First == 0) Store(out, a);
  Store(out + (First == 0 ? 16 : 0), b);
}

// Two tiles of four bit planes go through a network of bit_blocks::Interleave and exchanges
// rather than a transpose within each register; the exchanges also reverse the pixels within
// each plane byte.

// Rows `upper` and `lower` side by side: the upper row's pixels in the low halves of the bytes.
// Indices of four bits need no mask, which saves 8 of the 72 vector operations (copies aside)
// of two tiles of four planes.
template <Indices Range>
FR_TARGET_SSE2 inline __m128i Nibbles(const uint8_t* upper, const uint8_t* lower) {
  const __m128i high = _mm_slli_epi16(Load(lower), 4);
  if constexpr (Range == Indices::FourBits) return _mm_or_si128(Load(upper), high);
  const __m128i low = _mm_and_si128(Load(upper), _mm_set1_epi8(0x0F));
  return _mm_or_si128(low, _mm_and_si128(high, _mm_set1_epi8(static_cast<char>(0xF0))));
}

template <Indices Range>
FR_TARGET_SSE2 inline Gathered GatherFourPlanes(const uint8_t* const* rows, size_t x) {
  // (r2 r1; t x2 x1 x0; r0 k1 k0), then (t r1; x2 x1 x0 r2; r0 k1 k0).
  __m128i rows01 = Nibbles<Range>(rows[0] + x, rows[1] + x);
  __m128i rows23 = Nibbles<Range>(rows[2] + x, rows[3] + x);
  __m128i rows45 = Nibbles<Range>(rows[4] + x, rows[5] + x);
  __m128i rows67 = Nibbles<Range>(rows[6] + x, rows[7] + x);
  bit_blocks::Interleave<1>(rows01, rows45);
  bit_blocks::Interleave<1>(rows23, rows67);
  return {{rows01, rows23, rows45, rows67}};
}

// Each tile's two registers, (r1; x2 x1 x0 r2; r0 k1 k0) in the address of a bit (register
// bit; byte index bits; bit position bits, top bit first) for row r2 r1 r0, pixel x2 x1 x0 and
// plane k1 k0, to the tile's 32 bytes. Row bit 2 went into the byte index first, so that the
// last interleave leaves it as the register's bit: each register is then 16 bytes of the tile
// in file order, with no unpack of 64-bit halves to follow.
[[gnu::always_inline]] FR_TARGET_SSE2 inline void StoreTileOfFourPlanes(__m128i a, __m128i b,
                                                                        uint8_t* out) {
  bit_blocks::Interleave<1>(a, b);  // (x2; x1 x0 r2 r1; r0 k1 k0)
  bit_blocks::Exchange<4>(a, b);    // (r0; x1 x0 r2 r1; ~x2 k1 k0)
  bit_blocks::Interleave<1>(a, b);  // (x1; x0 r2 r1 r0; ~x2 k1 k0)
  bit_blocks::Exchange<2>(a, b);    // (k1; x0 r2 r1 r0; ~x2 ~x1 k0)
  bit_blocks::Interleave<1>(a, b);  // (x0; r2 r1 r0 k1; ~x2 ~x1 k0)
  bit_blocks::Exchange<1>(a, b);    // (k0; r2 r1 r0 k1; ~x2 ~x1 ~x0)
  bit_blocks::Interleave<1>(a, b);  // (r2; r1 r0 k1 k0; ~x2 ~x1 ~x0): byte 4r + k of the tile
  Store(out, a);
  Store(out + 16, b);
}

template <int First>
FR_TARGET_SSE2 inline void FinishFourPlanes(const Gathered& group, uint8_t* out) {
  if constexpr (First == 0) StoreTileOfFourPlanes(group.v[0], group.v[1], out);
  StoreTileOfFourPlanes(group.v[2], group.v[3], out + (First == 0 ? 32 : 0));
}

// Pixel 2k << 4 | pixel 2k + 1 in the low byte of each 16-bit lane.
FR_TARGET_SSE2 inline __m128i PairsOf(const uint8_t* row) {
  const __m128i pixels = _mm_and_si128(Load(row), _mm_set1_epi8(0x0F));
  return _mm_and_si128(_mm_or_si128(_mm_slli_epi16(pixels, 4), _mm_srli_epi16(pixels, 8)),
                       _mm_set1_epi16(0x00FF));
}

// Rows 2j and 2j + 1 of two tiles in the packed layout: tile a upper, tile b upper, tile a
// lower, tile b lower, four bytes each.
FR_TARGET_SSE2 inline __m128i PackedRowPair(const uint8_t* upper, const uint8_t* lower) {
  return _mm_packus_epi16(PairsOf(upper), PairsOf(lower));
}

FR_TARGET_SSE2 inline Gathered GatherPacked(const uint8_t* const* rows, size_t x) {
  return {{PackedRowPair(rows[0] + x, rows[1] + x), PackedRowPair(rows[2] + x, rows[3] + x),
           PackedRowPair(rows[4] + x, rows[5] + x), PackedRowPair(rows[6] + x, rows[7] + x)}};
}

// Rows 4i to 4i + 3 of tile `Tile`: its 32-bit lanes of the row pairs 2i and 2i + 1.
template <int Tile>
FR_TARGET_SSE2 inline __m128i TileRows(__m128i pair0, __m128i pair1) {
  constexpr int lanes = Tile == 0 ? _MM_SHUFFLE(2, 0, 2, 0) : _MM_SHUFFLE(3, 1, 3, 1);
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(pair0), _mm_castsi128_ps(pair1), lanes));
}

template <int First>
FR_TARGET_SSE2 inline void FinishPacked(const Gathered& group, uint8_t* out) {
  if constexpr (First == 0) {
    Store(out, TileRows<0>(group.v[0], group.v[1]));
    Store(out + 16, TileRows<0>(group.v[2], group.v[3]));
  }
  uint8_t* const second = out + (First == 0 ? 32 : 0);
  Store(second, TileRows<1>(group.v[0], group.v[1]));
  Store(second + 16, TileRows<1>(group.v[2], group.v[3]));
}

template <Indices Range>
struct Sse2Kernel {
  static constexpr uint32_t GROUP = 2;

  template <RowLayout Layout>
  [[gnu::always_inline]] FR_TARGET_SSE2 static Gathered Gather(const uint8_t* const* rows,
                                                               size_t x) {
    if constexpr (Layout == RowLayout::Planes1) return GatherOnePlane(rows, x);
    if constexpr (Layout == RowLayout::Planes2) return GatherTwoPlanes(rows, x);
    if constexpr (Layout == RowLayout::Planes4) return GatherFourPlanes<Range>(rows, x);
    if constexpr (Layout == RowLayout::Packed) return GatherPacked(rows, x);
  }
  template <RowLayout Layout, int First = 0>
  [[gnu::always_inline]] FR_TARGET_SSE2 static void Finish(const Gathered& group, uint8_t* out) {
    if constexpr (Layout == RowLayout::Planes1) FinishOnePlane<First>(group, out);
    if constexpr (Layout == RowLayout::Planes2) FinishTwoPlanes<First>(group, out);
    if constexpr (Layout == RowLayout::Planes4) FinishFourPlanes<First>(group, out);
    if constexpr (Layout == RowLayout::Packed) FinishPacked<First>(group, out);
  }

  // The band's whole tiles. Each group is gathered before the network of the group before it
  // runs (software pipelining): a network is a long chain of dependent steps, and with the
  // next group's loads and merges issued ahead of it, the processor has independent work for
  // the cycles the chain waits, which it does not find by itself as far ahead.
  template <RowLayout Layout>
  [[gnu::flatten]] FR_TARGET_SSE2 static uint32_t PackBand(const uint8_t* const* rows,
                                                          uint32_t tiles, uint8_t* band) {
    const uint32_t groups = tiles / GROUP;
    if (groups == 0) return 0;
    constexpr uint32_t ahead =
        TWO_AHEAD_FITS && (Layout == RowLayout::Planes2 || Layout == RowLayout::Packed) ? 2 : 1;
    if (groups >= ahead) PackAhead<Layout, ahead>(rows, groups, band);
    else PackAhead<Layout, 1>(rows, groups, band);
    if (tiles % GROUP != 0) {
      // One whole tile left: packed with the one before it, which is not stored again, rather
      // than staged on the stack (PackBandEnd) as the tile that the picture's edge cuts is.
      constexpr size_t tileBytes = RowBytesOf(Layout) * FR_TILE_SIZE;
      Finish<Layout, 1>(Gather<Layout>(rows, size_t{tiles - GROUP} * FR_TILE_SIZE),
                        band + (tiles - 1) * tileBytes);
    }
    return tiles;
  }

  // The 32-bit build has 8 vector registers, too few to hold two groups beside the work of a
  // third.
  static constexpr bool TWO_AHEAD_FITS = sizeof(void*) == 8;

  // The band's `groups` groups (at least `Ahead`), each gathered `Ahead` groups before it is
  // finished. Two ahead where one group's work leaves too little beside the next group's chain:
  // the 2-plane network is a single chain through two registers, and the packed layout's work
  // is nearly all in its gather; the 4-plane and 1-plane walks gain nothing from it. The rows'
  // pointers are copied first: a store through `band` could change the caller's array as far
  // as the compiler knows, so it would read all eight again for every group, while the copy,
  // which no store can reach, stays in registers (x86-64).
  template <RowLayout Layout, uint32_t Ahead>
  [[gnu::always_inline]] FR_TARGET_SSE2 static void PackAhead(const uint8_t* const* bandRows,
                                                              uint32_t groups, uint8_t* band) {
    const uint8_t* const rows[FR_TILE_SIZE] = {bandRows[0], bandRows[1], bandRows[2],
                                               bandRows[3], bandRows[4], bandRows[5],
                                               bandRows[6], bandRows[7]};
    constexpr size_t groupBytes = GROUP * RowBytesOf(Layout) * FR_TILE_SIZE;
    Gathered ahead[Ahead];
#pragma GCC unroll 2
    for (uint32_t i = 0; i < Ahead; ++i)
      ahead[i] = Gather<Layout>(rows, size_t{i} * GROUP * FR_TILE_SIZE);
    for (uint32_t group = Ahead; group < groups; ++group) {
      const Gathered current = ahead[0];
#pragma GCC unroll 2
      for (uint32_t i = 0; i + 1 < Ahead; ++i) ahead[i] = ahead[i + 1];
      ahead[Ahead - 1] = Gather<Layout>(rows, size_t{group} * GROUP * FR_TILE_SIZE);
      Finish<Layout>(current, band + (group - Ahead) * groupBytes);
    }
#pragma GCC unroll 2
    for (uint32_t i = 0; i < Ahead; ++i)
      Finish<Layout>(ahead[i], band + (groups - Ahead + i) * groupBytes);
  }
};

}  // namespace

FR_TARGET_SSE2 size_t EncodeTilesSse2(const DPImage& image, FrMode mode, uint8_t highestIndex,
                                      uint8_t* workBuffer) {
  return WalkBandsFor<Sse2Kernel>(image, mode, highestIndex, workBuffer);
}

FR_TARGET_SSE2 uint8_t HighestOfVectorsSse2(const uint8_t* bytes, uint32_t count,
                                            uint32_t& done) {
  __m128i highest = _mm_setzero_si128();
  for (done = 0; done + 16 <= count; done += 16)
    highest = _mm_max_epu8(highest, Load(bytes + done));
  // Halved until the highest of all is in the lowest byte.
  highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 8));
  highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 4));
  highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 2));
  highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(highest));
}

}  // namespace fr::encode_walk

#endif
