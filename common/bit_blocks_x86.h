// 8 x 8 bit blocks in vector registers, for the SSE2 and AVX2 kernels of both walks. Each 64-bit
// lane is a block: byte i is its row i, bit j its column j. A tile row of planes and the pixels
// it holds are such a block read one way or the other, so the walks turn one into the other by
// mirroring the block on its diagonal. Each function carries its own instruction set, so a
// copy that the linker keeps is never run on a processor without it.
#pragma once

#include "cpu_features.h"

#if FR_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

namespace fr::bit_blocks {

// The bits of each 64-bit lane under `mask` trade places with those `Shift` above them.
template <int Shift>
FR_TARGET_SSE2 inline __m128i SwapBits(__m128i lanes, uint64_t mask) {
  const __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi64(lanes, Shift), lanes),
                                  _mm_set1_epi64x(static_cast<long long>(mask)));
  return _mm_xor_si128(_mm_xor_si128(lanes, t), _mm_slli_epi64(t, Shift));
}
template <int Shift>
FR_TARGET_AVX2 inline __m256i SwapBits(__m256i lanes, uint64_t mask) {
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(lanes, Shift), lanes),
                                     _mm256_set1_epi64x(static_cast<long long>(mask)));
  return _mm256_xor_si256(_mm256_xor_si256(lanes, t), _mm256_slli_epi64(t, Shift));
}

// Bit j of byte i becomes bit i of byte j: 2 x 2, then 4 x 4 sub-blocks swapped across the
// diagonal, then the two 4 x 4 quarters off it.
FR_TARGET_SSE2 inline __m128i Transpose(__m128i blocks) {
  blocks = SwapBits<7>(blocks, 0x00AA00AA00AA00AAull);
  blocks = SwapBits<14>(blocks, 0x0000CCCC0000CCCCull);
  return SwapBits<28>(blocks, 0x00000000F0F0F0F0ull);
}
FR_TARGET_AVX2 inline __m256i Transpose(__m256i blocks) {
  blocks = SwapBits<7>(blocks, 0x00AA00AA00AA00AAull);
  blocks = SwapBits<14>(blocks, 0x0000CCCC0000CCCCull);
  return SwapBits<28>(blocks, 0x00000000F0F0F0F0ull);
}

// The bytes of each 64-bit lane in reverse order. A plane byte holds pixel 0 in its bit 7, so
// the pixels of a tile row go backwards on one side of the transpose. SSE2 has no byte
// shuffle: the words are reversed, then the bytes of each word.
FR_TARGET_SSE2 inline __m128i ReverseBytes(__m128i lanes) {
  lanes = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0x1B), 0x1B);
  return _mm_or_si128(_mm_slli_epi16(lanes, 8), _mm_srli_epi16(lanes, 8));
}
FR_TARGET_AVX2 inline __m256i ReverseBytes(__m256i lanes) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  return _mm256_shuffle_epi8(lanes, reverse);
}

}  // namespace fr::bit_blocks

#endif
