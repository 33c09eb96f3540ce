// The export's walk with AVX2 kernels: four tiles across at a time, the eight rows of a band
// held in registers. A tile row's pixels hold at most 8 bits between them in every layout once
// the rows are merged (eight 1-bit rows, four 2-bit rows or two 4-bit rows to a byte), so an
// 8 x 8 bit transpose of each tile's merged 64 bits gives its tile data in file order (the 1-
// and 2-plane layouts); the 4-plane layout goes through the SSE2 kernel's network of exchanges
// between registers instead. Each tile's bytes go out in whole-vector stores.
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

// Each block mirrored on its diagonal, the tile's pixels first put in reverse order: bit k
// of pixel x lands in bit 7 - x of byte k, a plane byte.
FR_TARGET_AVX2 inline __m256i PlaneBytes(__m256i merged) {
  return bit_blocks::Transpose(bit_blocks::ReverseBytes<8>(merged));
}

// The low `Bits` bits of each pixel of `row`, moved up by `shift`, merged into `merged`.
template <int Bits>
FR_TARGET_AVX2 inline __m256i Merge(__m256i merged, const uint8_t* row, int shift) {
  const __m256i low = _mm256_and_si256(Load(row), _mm256_set1_epi8((1 << Bits) - 1));
  return _mm256_or_si256(merged, _mm256_sll_epi64(low, _mm_cvtsi32_si128(shift)));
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

// Four tiles of four bit planes go through the network of unpacks and exchanges between
// registers of the SSE2 kernel (bit_blocks_x86.h), which works within 128-bit lanes as the
// unpacks do: the lane is one more bit of each byte's index, tiles 2 and 3 beside 0 and 1, until
// one permute puts each tile's 32 bytes together.

// Rows `upper` and `lower` side by side: the upper row's pixels in the low halves of the bytes.
FR_TARGET_AVX2 inline __m256i Nibbles(__m256i upper, __m256i lower) {
  const __m256i low = _mm256_and_si256(upper, _mm256_set1_epi8(0x0F));
  const __m256i high = _mm256_mullo_epi16(lower, bit_blocks::PowerOfTwo256<4>());
  return _mm256_or_si256(low,
                         _mm256_and_si256(high, _mm256_set1_epi8(static_cast<char>(0xF0))));
}

// A group of four tiles of four planes in the network: its eight rows merged two to a register
// (nibbles), then interleaved so that row bit 2 is in the byte index, as with SSE2. The network
// then leaves rows 0-3 of tiles 0 and 2 in `a` and rows 4-7 in `b` (tiles 1 and 3 in `c` and
// `d`), and one permute of the lanes gives each tile.
struct FourPlaneGroup {
  __m256i a, b, c, d;
};

// The group's 32 pixels of `row` from x: with `Masked`, only the 64-bit lanes that `lanes` has
// set are read (masked loads fault on nothing past them), the others reading as index 0.
template <bool Masked>
FR_TARGET_AVX2 inline __m256i LoadRow(const uint8_t* row, size_t x, __m256i lanes) {
  if constexpr (Masked)
    return _mm256_maskload_epi64(reinterpret_cast<const long long*>(row + x), lanes);
  else
    return Load(row + x);
}

template <bool Masked = false>
[[gnu::always_inline]] FR_TARGET_AVX2 inline FourPlaneGroup LoadFourTilesOfFourPlanes(
    const uint8_t* const* rows, size_t x, __m256i lanes = __m256i{}) {
  FourPlaneGroup group{
      Nibbles(LoadRow<Masked>(rows[0], x, lanes), LoadRow<Masked>(rows[1], x, lanes)),
      Nibbles(LoadRow<Masked>(rows[2], x, lanes), LoadRow<Masked>(rows[3], x, lanes)),
      Nibbles(LoadRow<Masked>(rows[4], x, lanes), LoadRow<Masked>(rows[5], x, lanes)),
      Nibbles(LoadRow<Masked>(rows[6], x, lanes), LoadRow<Masked>(rows[7], x, lanes))};
  bit_blocks::Interleave<1>(group.a, group.c);
  bit_blocks::Interleave<1>(group.b, group.d);
  return group;
}

// Each step is made on both pairs of registers before the next, so that the two chains of
// dependent operations are in flight side by side. Tile t of the group ends in `tiles[t]`.
[[gnu::always_inline]] FR_TARGET_AVX2 inline void PackFourTilesOfFourPlanes(FourPlaneGroup group,
                                                                            __m256i* tiles) {
  auto& [a, b, c, d] = group;
  bit_blocks::Interleave<1>(a, b);
  bit_blocks::Interleave<1>(c, d);
  bit_blocks::Exchange<4>(a, b);
  bit_blocks::Exchange<4>(c, d);
  bit_blocks::Interleave<1>(a, b);
  bit_blocks::Interleave<1>(c, d);
  bit_blocks::Exchange<2>(a, b);
  bit_blocks::Exchange<2>(c, d);
  bit_blocks::Interleave<1>(a, b);
  bit_blocks::Interleave<1>(c, d);
  bit_blocks::Exchange<1>(a, b);
  bit_blocks::Exchange<1>(c, d);
  bit_blocks::Interleave<1>(a, b);
  bit_blocks::Interleave<1>(c, d);
  tiles[0] = _mm256_permute2x128_si256(a, b, 0x20);
  tiles[1] = _mm256_permute2x128_si256(c, d, 0x20);
  tiles[2] = _mm256_permute2x128_si256(a, b, 0x31);
  tiles[3] = _mm256_permute2x128_si256(c, d, 0x31);
}

[[gnu::always_inline]] FR_TARGET_AVX2 inline void StoreFourTilesOfFourPlanes(FourPlaneGroup group,
                                                                             uint8_t* out) {
  __m256i tiles[4];
  PackFourTilesOfFourPlanes(group, tiles);
  Store(out, tiles[0]);
  Store(out + 32, tiles[1]);
  Store(out + 64, tiles[2]);
  Store(out + 96, tiles[3]);
}

// Every whole tile of a band, the groups software-pipelined: the next group's loads and merges,
// which depend on nothing before them, are issued ahead of this group's network. The network is
// a long chain of dependent steps (each exchange waits for the interleave before it, which waits
// for the exchange before that), and the processor's schedulers fill up with a group's waiting
// steps before they reach the next group's loads; issued early, the loads are done when the
// network gets to them. The one to three tiles after the last group are read with masked loads,
// which touch nothing past them, rather than staged on the stack by the walk.
[[gnu::always_inline]] FR_TARGET_AVX2 inline uint32_t PackTilesOfFourPlanes(
    const uint8_t* const* rows, uint32_t tiles, uint8_t* band) {
  constexpr uint32_t group = 4;
  constexpr size_t tileBytes = 4 * FR_TILE_SIZE;
  uint32_t tile = 0;
  if (tiles >= group) {
    FourPlaneGroup loaded = LoadFourTilesOfFourPlanes(rows, 0);
    for (; tile + 2 * group <= tiles; tile += group) {
      const FourPlaneGroup next =
          LoadFourTilesOfFourPlanes(rows, size_t{tile + group} * FR_TILE_SIZE);
      StoreFourTilesOfFourPlanes(loaded, band + tile * tileBytes);
      loaded = next;
    }
    StoreFourTilesOfFourPlanes(loaded, band + tile * tileBytes);
    tile += group;
  }
  if (tile < tiles) {
    // One 64-bit lane of the mask for each tile that is left.
    const __m256i left = _mm256_cmpgt_epi64(_mm256_set1_epi64x(tiles - tile),
                                            _mm256_setr_epi64x(0, 1, 2, 3));
    const FourPlaneGroup last =
        LoadFourTilesOfFourPlanes<true>(rows, size_t{tile} * FR_TILE_SIZE, left);
    __m256i packed[4];
    PackFourTilesOfFourPlanes(last, packed);
    uint8_t* out = band + tile * tileBytes;
    Store(out, packed[0]);
    if (tiles - tile > 1) Store(out + 32, packed[1]);
    if (tiles - tile > 2) Store(out + 64, packed[2]);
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

struct Avx2Kernel {
  static constexpr uint32_t GROUP = 4;
  // The walk's loop over the groups of a band, with PackGroup inlined into it (four planes: a
  // loop of its own, which also packs the whole tiles after the last group).
  template <RowLayout Layout>
  [[gnu::flatten]] FR_TARGET_AVX2 static uint32_t PackBand(const uint8_t* const* rows,
                                                          uint32_t tiles, uint8_t* band) {
    if constexpr (Layout == RowLayout::Planes4)
      return PackTilesOfFourPlanes(rows, tiles, band);
    else
      return PackGroups<Layout, Avx2Kernel>(rows, tiles, band);
  }
  template <RowLayout Layout>
  FR_TARGET_AVX2 static void PackGroup(const uint8_t* const* rows, size_t x, uint8_t* out) {
    if constexpr (Layout == RowLayout::Planes1) {
      // Row r in bit r: the transpose makes it byte r, the tile's eight bytes.
      __m256i merged = _mm256_setzero_si256();
      for (int r = 0; r < 8; ++r) merged = Merge<1>(merged, rows[r] + x, r);
      Store(out, PlaneBytes(merged));
    } else if constexpr (Layout == RowLayout::Planes2) {
      // Rows 4j to 4j + 3 in bits 0-1, 2-3, 4-5, 6-7: bytes 8j to 8j + 7 of the tile.
      __m256i top = _mm256_setzero_si256(), bottom = _mm256_setzero_si256();
      for (int r = 0; r < 4; ++r) {
        top = Merge<2>(top, rows[r] + x, 2 * r);
        bottom = Merge<2>(bottom, rows[r + 4] + x, 2 * r);
      }
      top = PlaneBytes(top);
      bottom = PlaneBytes(bottom);
      const __m256i tiles02 = _mm256_unpacklo_epi64(top, bottom);
      const __m256i tiles13 = _mm256_unpackhi_epi64(top, bottom);
      Store(out, _mm256_permute2x128_si256(tiles02, tiles13, 0x20));
      Store(out + 32, _mm256_permute2x128_si256(tiles02, tiles13, 0x31));
    } else {
      static_assert(Layout == RowLayout::Packed);  // four planes: PackTilesOfFourPlanes
      StoreFourTiles(out, PackedRowPair(rows[0] + x, rows[1] + x),
                     PackedRowPair(rows[2] + x, rows[3] + x),
                     PackedRowPair(rows[4] + x, rows[5] + x),
                     PackedRowPair(rows[6] + x, rows[7] + x));
    }
  }
};

}  // namespace

FR_TARGET_AVX2 size_t EncodeTilesAvx2(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  return WalkBandsOf<Avx2Kernel>(image, mode, workBuffer);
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
