// The export's walk with AVX2 kernels: four tiles across at a time, the eight rows of a band
// held in registers. A tile row's pixels hold at most 8 bits between them in every layout once
// the rows are merged (eight 1-bit rows, four 2-bit rows or two 4-bit rows to a byte). In the
// 1-plane layout an 8 x 8 bit transpose of each tile's merged 64 bits gives its tile data in
// file order; the 2- and 4-plane layouts go through networks of exchanges between registers, as
// with SSE2, instead. Each tile's bytes go out in whole-vector stores.
#include "cpu_features.h"
#include "bit_blocks_x86.h"
#include "encode_walk.h"

#if FR_X86_KERNELS
#include <immintrin.h>

namespace fr::encode_walk {

namespace {

FR_TARGET_AVX2 inline __m256i Load(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
FR_TARGET_AVX2 inline void Store(uint8_t* at, __m256i bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
}
FR_TARGET_AVX2 inline void Store16(uint8_t* at, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
}

// Each block mirrored on its diagonal, the tile's pixels first put in reverse order: bit k
// of pixel x lands in bit 7 - x of byte k, a plane byte.
FR_TARGET_AVX2 inline __m256i PlaneBytes(__m256i merged) {
  return bit_blocks::Transpose(bit_blocks::ReverseBytes(merged));
}

// The low `Bits` bits of each pixel of `row`, moved up by `Shift`.
template <int Bits, int Shift>
FR_TARGET_AVX2 inline __m256i Low(__m256i row) {
  return _mm256_slli_epi64(_mm256_and_si256(row, _mm256_set1_epi8((1 << Bits) - 1)), Shift);
}

// The group's 32 pixels of `row` from x: with `Masked`, only the 64-bit lanes (tiles) that
// `lanes` has set are read (a masked load faults on nothing past them), the others reading as
// index 0.
template <bool Masked>
FR_TARGET_AVX2 inline __m256i LoadRow(const uint8_t* row, size_t x, __m256i lanes) {
  if constexpr (Masked)
    return _mm256_maskload_epi64(reinterpret_cast<const long long*>(row + x), lanes);
  else
    return Load(row + x);
}

// Four vectors of eight bytes for tiles 0 to 3 each, part j of every tile in vector j, stored
// as the four tiles' 32 bytes one after the other.
FR_TARGET_AVX2 inline void StoreFourTiles(uint8_t* out, __m256i part0, __m256i part1,
                                          __m256i part2, __m256i part3) {
  const __m256i tiles02Front = _mm256_unpacklo_epi64(part0, part1);
  const __m256i tiles13Front = _mm256_unpackhi_epi64(part0, part1);
  const __m256i tiles02Back = _mm256_unpacklo_epi64(part2, part3);
  const __m256i tiles13Back = _mm256_unpackhi_epi64(part2, part3);
  Store(out, _mm256_permute2x128_si256(tiles02Front, tiles02Back, 0x20));
  Store(out + 32, _mm256_permute2x128_si256(tiles13Front, tiles13Back, 0x20));
  Store(out + 64, _mm256_permute2x128_si256(tiles02Front, tiles02Back, 0x31));
  Store(out + 96, _mm256_permute2x128_si256(tiles13Front, tiles13Back, 0x31));
}

// The 2- and 4-plane layouts go through networks of unpacks and exchanges between registers as
// with SSE2 (bit_blocks_x86.h), which work within 128-bit lanes as the unpacks do: the lane is
// one more bit of each byte's index, and permutes of lanes between two registers trade it for
// the choice between them. A bit's address is written (register bits; lane | byte index bits;
// bit position bits, top bit first) for row r2 r1 r0, tile t1 t0, pixel x2 x1 x0 and plane k
// (k0, or k1 k0); a group is four tiles.

// Rows `upper` and `lower` side by side: the upper row's pixels in the low halves of the bytes.
// Indices of four bits need no mask.
template <Indices Range>
FR_TARGET_AVX2 inline __m256i Nibbles(__m256i upper, __m256i lower) {
  const __m256i high = _mm256_mullo_epi16(lower, bit_blocks::PowerOfTwo256<4>());
  if constexpr (Range == Indices::FourBits) return _mm256_or_si256(upper, high);
  const __m256i low = _mm256_and_si256(upper, _mm256_set1_epi8(0x0F));
  return _mm256_or_si256(low,
                         _mm256_and_si256(high, _mm256_set1_epi8(static_cast<char>(0xF0))));
}

// Two planes: rows 0-3 and 4-7 merged four to a byte, row r in bits 2r and 2r + 1, then the
// network of their two registers, which ends with tiles 0 and 1 in one and 2 and 3 in the other.
struct TwoPlanes {
  static constexpr size_t TILE_BYTES = 2 * FR_TILE_SIZE;
  struct Group {
    __m256i a, b;
  };
  template <bool Masked>
  [[gnu::always_inline]] FR_TARGET_AVX2 static Group Gather(const uint8_t* const* rows, size_t x,
                                                            __m256i lanes) {
    return {Crumbs<Masked>(rows, x, lanes), Crumbs<Masked>(rows + 4, x, lanes)};
  }
  // Four rows from rows[0], each in its two bits: (r2; t1 | t0 x2 x1 x0; r1 r0 k0).
  template <bool Masked>
  [[gnu::always_inline]] FR_TARGET_AVX2 static __m256i Crumbs(const uint8_t* const* rows,
                                                              size_t x, __m256i lanes) {
    const __m256i rows01 = _mm256_or_si256(Low<2, 0>(LoadRow<Masked>(rows[0], x, lanes)),
                                           Low<2, 2>(LoadRow<Masked>(rows[1], x, lanes)));
    const __m256i rows23 = _mm256_or_si256(Low<2, 4>(LoadRow<Masked>(rows[2], x, lanes)),
                                           Low<2, 6>(LoadRow<Masked>(rows[3], x, lanes)));
    return _mm256_or_si256(rows01, rows23);
  }
  // The group's first `count` tiles to `out`.
  [[gnu::always_inline]] FR_TARGET_AVX2 static void Pack(Group group, uint32_t count,
                                                         uint8_t* out) {
    __m256i a = _mm256_permute2x128_si256(group.a, group.b, 0x20);  // (t1; r2 | t0 x2 x1 x0; ..)
    __m256i b = _mm256_permute2x128_si256(group.a, group.b, 0x31);
    bit_blocks::Interleave<1>(a, b);  // (t0; r2 | x2 x1 x0 t1; r1 r0 k0)
    const __m256i lanes0 = a;
    a = _mm256_permute2x128_si256(lanes0, b, 0x20);  // (r2; t0 | x2 x1 x0 t1; r1 r0 k0)
    b = _mm256_permute2x128_si256(lanes0, b, 0x31);
    bit_blocks::Interleave<1>(a, b);  // (x2; t0 | x1 x0 t1 r2; r1 r0 k0)
    bit_blocks::Exchange<4>(a, b);    // (r1; t0 | x1 x0 t1 r2; ~x2 r0 k0)
    bit_blocks::Interleave<1>(a, b);  // (x1; t0 | x0 t1 r2 r1; ~x2 r0 k0)
    bit_blocks::Exchange<2>(a, b);    // (r0; t0 | x0 t1 r2 r1; ~x2 ~x1 k0)
    bit_blocks::Interleave<1>(a, b);  // (x0; t0 | t1 r2 r1 r0; ~x2 ~x1 k0)
    bit_blocks::Exchange<1>(a, b);    // (k0; t0 | t1 r2 r1 r0; ~x2 ~x1 ~x0)
    bit_blocks::Interleave<1>(a, b);  // (t1; t0 | r2 r1 r0 k0; ~x2 ~x1 ~x0): byte 2r + k0
    if (count >= 2) {
      Store(out, a);
      if (count == 4) Store(out + 32, b);
      if (count == 3) Store16(out + 32, _mm256_castsi256_si128(b));
    } else {
      Store16(out, _mm256_castsi256_si128(a));
    }
  }
};

// Four planes: the rows merged two to a register, then row bit 2 put into the byte index first,
// as with SSE2, so that the network leaves rows 0-3 of tiles 0 and 2 in `a` and rows 4-7 in `b`
// (tiles 1 and 3 in `c` and `d`), and one permute of the lanes gives each tile. The register
// bits are the choice between a and b (c and d), then between a and c (b and d); each step is
// made on both pairs before the next, so that the two chains of dependent operations are in
// flight side by side.
template <Indices Range>
struct FourPlanes {
  static constexpr size_t TILE_BYTES = 4 * FR_TILE_SIZE;
  struct Group {
    __m256i a, b, c, d;
  };
  template <bool Masked>
  [[gnu::always_inline]] FR_TARGET_AVX2 static Group Gather(const uint8_t* const* rows, size_t x,
                                                            __m256i lanes) {
    // (r1 r2; t1 | t0 x2 x1 x0; r0 k1 k0)
    Group group{
        Nibbles<Range>(LoadRow<Masked>(rows[0], x, lanes), LoadRow<Masked>(rows[1], x, lanes)),
        Nibbles<Range>(LoadRow<Masked>(rows[2], x, lanes), LoadRow<Masked>(rows[3], x, lanes)),
        Nibbles<Range>(LoadRow<Masked>(rows[4], x, lanes), LoadRow<Masked>(rows[5], x, lanes)),
        Nibbles<Range>(LoadRow<Masked>(rows[6], x, lanes), LoadRow<Masked>(rows[7], x, lanes))};
    bit_blocks::Interleave<1>(group.a, group.c);  // (r1 t0; t1 | x2 x1 x0 r2; r0 k1 k0)
    bit_blocks::Interleave<1>(group.b, group.d);
    return group;
  }
  [[gnu::always_inline]] FR_TARGET_AVX2 static void Pack(Group group, uint32_t count,
                                                         uint8_t* out) {
    auto& [a, b, c, d] = group;
    bit_blocks::Interleave<1>(a, b);  // (x2 t0; t1 | x1 x0 r2 r1; r0 k1 k0)
    bit_blocks::Interleave<1>(c, d);
    bit_blocks::Exchange<4>(a, b);  // (r0 t0; t1 | x1 x0 r2 r1; ~x2 k1 k0)
    bit_blocks::Exchange<4>(c, d);
    bit_blocks::Interleave<1>(a, b);  // (x1 t0; t1 | x0 r2 r1 r0; ~x2 k1 k0)
    bit_blocks::Interleave<1>(c, d);
    bit_blocks::Exchange<2>(a, b);  // (k1 t0; t1 | x0 r2 r1 r0; ~x2 ~x1 k0)
    bit_blocks::Exchange<2>(c, d);
    bit_blocks::Interleave<1>(a, b);  // (x0 t0; t1 | r2 r1 r0 k1; ~x2 ~x1 k0)
    bit_blocks::Interleave<1>(c, d);
    bit_blocks::Exchange<1>(a, b);  // (k0 t0; t1 | r2 r1 r0 k1; ~x2 ~x1 ~x0)
    bit_blocks::Exchange<1>(c, d);
    bit_blocks::Interleave<1>(a, b);  // (r2 t0; t1 | r1 r0 k1 k0; ~x2 ~x1 ~x0)
    bit_blocks::Interleave<1>(c, d);
    Store(out, _mm256_permute2x128_si256(a, b, 0x20));
    if (count > 1) Store(out + 32, _mm256_permute2x128_si256(c, d, 0x20));
    if (count > 2) Store(out + 64, _mm256_permute2x128_si256(a, b, 0x31));
    if (count > 3) Store(out + 96, _mm256_permute2x128_si256(c, d, 0x31));
  }
};

// Every whole tile of a band in two or four planes, the groups software-pipelined: the next
// group's loads and merges, which depend on nothing before them, are issued ahead of this
// group's network. The network is a long chain of dependent steps (each exchange waits for the
// interleave before it, which waits for the exchange before that), and the processor's
// schedulers fill up with a group's waiting steps before they reach the next group's loads;
// issued early, the loads are done when the network gets to them. The one to three tiles after
// the last group are read with masked loads rather than staged on the stack by the walk.
template <typename Planes>
[[gnu::always_inline]] FR_TARGET_AVX2 inline uint32_t PackTilesOfPlanes(
    const uint8_t* const* rows, uint32_t tiles, uint8_t* band) {
  constexpr uint32_t group = 4;
  const __m256i all = _mm256_setzero_si256();  // no mask
  uint32_t tile = 0;
  if (tiles >= group) {
    typename Planes::Group gathered = Planes::template Gather<false>(rows, 0, all);
    for (; tile + 2 * group <= tiles; tile += group) {
      const typename Planes::Group next =
          Planes::template Gather<false>(rows, size_t{tile + group} * FR_TILE_SIZE, all);
      Planes::Pack(gathered, group, band + tile * Planes::TILE_BYTES);
      gathered = next;
    }
    Planes::Pack(gathered, group, band + tile * Planes::TILE_BYTES);
    tile += group;
  }
  if (tile < tiles) {
    // One 64-bit lane of the mask for each tile that is left.
    const __m256i left = _mm256_cmpgt_epi64(_mm256_set1_epi64x(tiles - tile),
                                            _mm256_setr_epi64x(0, 1, 2, 3));
    Planes::Pack(Planes::template Gather<true>(rows, size_t{tile} * FR_TILE_SIZE, left),
                 tiles - tile, band + tile * Planes::TILE_BYTES);
  }
  return tiles;
}

// Rows 2j and 2j + 1 of four tiles in the packed layout, eight bytes to a tile. maddubs
// multiplies each pixel pair by 16 and 1 and adds the two: the pair's byte, in 16 bits.
FR_TARGET_AVX2 inline __m256i PackedRowPair(const uint8_t* upper, const uint8_t* lower) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i weights = _mm256_set1_epi16(0x0110);
  const __m256i pairsUpper = _mm256_maddubs_epi16(_mm256_and_si256(Load(upper), nibble), weights);
  const __m256i pairsLower = _mm256_maddubs_epi16(_mm256_and_si256(Load(lower), nibble), weights);
  // In each 128-bit half: tile a upper, tile b upper, tile a lower, tile b lower.
  const __m256i packed = _mm256_packus_epi16(pairsUpper, pairsLower);
  return _mm256_shuffle_epi32(packed, _MM_SHUFFLE(3, 1, 2, 0));
}

template <Indices Range>
struct Avx2Kernel {
  static constexpr uint32_t GROUP = 4;
  // The walk's loop over the groups of a band, with PackGroup inlined into it (two and four
  // planes: a loop of their own, which also packs the whole tiles after the last group).
  template <RowLayout Layout>
  [[gnu::flatten]] FR_TARGET_AVX2 static uint32_t PackBand(const uint8_t* const* rows,
                                                          uint32_t tiles, uint8_t* band) {
    if constexpr (Layout == RowLayout::Planes2)
      return PackTilesOfPlanes<TwoPlanes>(rows, tiles, band);
    else if constexpr (Layout == RowLayout::Planes4)
      return PackTilesOfPlanes<FourPlanes<Range>>(rows, tiles, band);
    else
      return PackGroups<Layout, Avx2Kernel>(rows, tiles, band);
  }
  template <RowLayout Layout>
  FR_TARGET_AVX2 static void PackGroup(const uint8_t* const* rows, size_t x, uint8_t* out) {
    if constexpr (Layout == RowLayout::Planes1) {
      // Row r in bit r: the transpose makes it byte r, the tile's eight bytes.
      const __m256i rows01 =
          _mm256_or_si256(Low<1, 0>(Load(rows[0] + x)), Low<1, 1>(Load(rows[1] + x)));
      const __m256i rows23 =
          _mm256_or_si256(Low<1, 2>(Load(rows[2] + x)), Low<1, 3>(Load(rows[3] + x)));
      const __m256i rows45 =
          _mm256_or_si256(Low<1, 4>(Load(rows[4] + x)), Low<1, 5>(Load(rows[5] + x)));
      const __m256i rows67 =
          _mm256_or_si256(Low<1, 6>(Load(rows[6] + x)), Low<1, 7>(Load(rows[7] + x)));
      Store(out, PlaneBytes(_mm256_or_si256(_mm256_or_si256(rows01, rows23),
                                            _mm256_or_si256(rows45, rows67))));
    } else {
      static_assert(Layout == RowLayout::Packed);  // 2 and 4 planes: PackTilesOfPlanes
      StoreFourTiles(out, PackedRowPair(rows[0] + x, rows[1] + x),
                     PackedRowPair(rows[2] + x, rows[3] + x),
                     PackedRowPair(rows[4] + x, rows[5] + x),
                     PackedRowPair(rows[6] + x, rows[7] + x));
    }
  }
};

}  // namespace

FR_TARGET_AVX2 size_t EncodeTilesAvx2(const DPImage& image, FrMode mode, uint8_t highestIndex,
                                      uint8_t* workBuffer) {
  return WalkBandsFor<Avx2Kernel>(image, mode, highestIndex, workBuffer);
}

FR_TARGET_AVX2 uint8_t HighestOfVectorsAvx2(const uint8_t* bytes, uint32_t count,
                                            uint32_t& done) {
  __m256i highest = _mm256_setzero_si256();
  for (done = 0; done + 32 <= count; done += 32)
    highest = _mm256_max_epu8(highest, Load(bytes + done));
  // Halved until the highest of all is in the lowest byte.
  __m128i half =
      _mm_max_epu8(_mm256_castsi256_si128(highest), _mm256_extracti128_si256(highest, 1));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 8));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 4));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 2));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(half));
}

}  // namespace fr::encode_walk

#endif
