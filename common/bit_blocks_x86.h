// Bits moved between pixels and bit planes in vector registers, for the SSE2 and AVX2 kernels
// of both walks: 8 x 8 bit blocks transposed within each 64-bit lane (byte i of a block is its
// row i, bit j its column j; a tile row of planes and the pixels it holds are such a block read
// one way or the other), and the steps of networks of exchanges between registers (below).
// Each function carries its own instruction set, so a copy that the linker keeps is never run
// on a processor without it.
#pragma once

#include "cpu_features.h"

#if FR_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

namespace fr::bit_blocks {

// 2 to the power `N` in each 16-bit lane, for a shift up done as a multiply (the kernels' other
// operations keep the shift pipes busy, and the multipliers are otherwise idle). Hidden from
// the compiler, which would make the multiply a shift again.
template <int N>
FR_TARGET_SSE2 inline __m128i PowerOfTwo() {
  __m128i power = _mm_set1_epi16(1 << N);
  __asm__("" : "+x"(power));
  return power;
}
template <int N>
FR_TARGET_AVX2 inline __m256i PowerOfTwo256() {
  __m256i power = _mm256_set1_epi16(1 << N);
  __asm__("" : "+x"(power));
  return power;
}

// The bits of each 64-bit lane under `mask` trade places with those `Shift` above them.
// Many processors (this project's machine among them) shift and shuffle on two of their vector
// pipes only, and the transposes are little else; so the shift up is a multiply, which goes to
// others. Each multiply
// keeps to lanes that the moved bits never leave: 16 bits for 7 (pmullw), 32 for 14 (pmaddwd,
// its upper word times 0; the sign it gives bits 30 and 31 lies outside the mask), the low half
// of 64 for 28 (pmuludq).
template <int Shift>
FR_TARGET_SSE2 inline __m128i ShiftedUp(__m128i lanes) {
  static_assert(Shift == 7 || Shift == 14 || Shift == 28);
  if constexpr (Shift == 7) return _mm_mullo_epi16(lanes, _mm_set1_epi16(1 << 7));
  if constexpr (Shift == 14) return _mm_madd_epi16(lanes, _mm_set1_epi32(1 << 14));
  return _mm_mul_epu32(lanes, _mm_set1_epi64x(1ll << 28));
}
template <int Shift>
FR_TARGET_SSE2 inline __m128i SwapBits(__m128i lanes, uint64_t mask) {
  // The bits above the mask that differ from those under it, then each pair flipped.
  const __m128i up = _mm_and_si128(_mm_xor_si128(ShiftedUp<Shift>(lanes), lanes),
                                   _mm_set1_epi64x(static_cast<long long>(mask << Shift)));
  return _mm_xor_si128(_mm_xor_si128(lanes, up), _mm_srli_epi64(up, Shift));
}
template <int Shift>
FR_TARGET_AVX2 inline __m256i SwapBits(__m256i lanes, uint64_t mask) {
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(lanes, Shift), lanes),
                                     _mm256_set1_epi64x(static_cast<long long>(mask)));
  return _mm256_xor_si256(_mm256_xor_si256(lanes, t), _mm256_slli_epi64(t, Shift));
}

// Each 4 x 4 quarter of the blocks mirrored on its own diagonal: 2 x 2 sub-blocks swapped
// across it, then single bits.
FR_TARGET_SSE2 inline __m128i TransposeQuarters(__m128i blocks) {
  blocks = SwapBits<7>(blocks, 0x00AA00AA00AA00AAull);
  return SwapBits<14>(blocks, 0x0000CCCC0000CCCCull);
}
FR_TARGET_AVX2 inline __m256i TransposeQuarters(__m256i blocks) {
  blocks = SwapBits<7>(blocks, 0x00AA00AA00AA00AAull);
  return SwapBits<14>(blocks, 0x0000CCCC0000CCCCull);
}

// Bit j of byte i becomes bit i of byte j: each quarter transposed, then the two quarters off
// the diagonal swapped.
FR_TARGET_SSE2 inline __m128i Transpose(__m128i blocks) {
  return SwapBits<28>(TransposeQuarters(blocks), 0x00000000F0F0F0F0ull);
}
FR_TARGET_AVX2 inline __m256i Transpose(__m256i blocks) {
  return SwapBits<28>(TransposeQuarters(blocks), 0x00000000F0F0F0F0ull);
}

// The bytes of each 64-bit lane in reverse order. A plane byte holds pixel 0 in its bit 7, so
// the pixels of a tile row go backwards on one side of the transpose. SSE2 has no byte shuffle:
// the words are reordered, then the bytes of each word swapped.
FR_TARGET_SSE2 inline __m128i ReverseBytes(__m128i lanes) {
  lanes = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0x1B), 0x1B);
  return _mm_or_si128(_mm_slli_epi16(lanes, 8), _mm_srli_epi16(lanes, 8));
}
FR_TARGET_AVX2 inline __m256i ReverseBytes(__m256i lanes) {
  const __m128i order = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  return _mm256_shuffle_epi8(lanes, _mm256_broadcastsi128_si256(order));
}

// Exchanges between registers. Think of each bit of a group of registers as having an
// address: which register of the group, which byte of it, which bit of that byte. An
// Interleave of two registers swaps the register's bit of address with the top bit of the
// byte's index (moving the others of the byte's index up); an Exchange swaps it with a bit of
// the bit's position. Either costs each register about half what a swap within a register does,
// and which register is called which is free, so an Exchange can reverse the bit for nothing.
// A network of them turns tile rows of bit planes into pixels and back (a chunky-to-planar
// conversion) with no transposes within registers and no reversal of the pixels.

// Runs of `Bytes` bytes (1, 2 or 8) of `a` and `b` in turn: the top bit of the byte index
// becomes the choice between the two results, the choice between `a` and `b` the bit of the
// byte index for `Bytes` (the bits between moving up by one).
template <int Bytes>
[[gnu::always_inline]] FR_TARGET_SSE2 inline void Interleave(__m128i& a, __m128i& b) {
  static_assert(Bytes == 1 || Bytes == 2 || Bytes == 8);
  __m128i low;
  if constexpr (Bytes == 1) {
    low = _mm_unpacklo_epi8(a, b);
    b = _mm_unpackhi_epi8(a, b);
  } else if constexpr (Bytes == 2) {
    low = _mm_unpacklo_epi16(a, b);
    b = _mm_unpackhi_epi16(a, b);
  } else {
    low = _mm_unpacklo_epi64(a, b);
    b = _mm_unpackhi_epi64(a, b);
  }
  a = low;
}

// The bits of a 16-bit word whose position has the bit `shift` clear (1, 2, 4, or 8 for the
// low byte: then the exchange is of bytes).
constexpr short ClearAt(int shift) {
  return shift == 1 ? 0x5555 : shift == 2 ? 0x3333 : shift == 4 ? 0x0F0F : 0x00FF;
}

// The bits of `a` with bit `Shift` of their position clear trade places with those of `b` with
// it set. Then `a` holds what had that bit clear and `b` what had it set, and the bit is set
// where the bits came from `a`: both that bit and the choice between registers reversed.
// In 7 instructions, one of them a register copy: the SSE2 walks issue about as many
// instructions as the processor takes in a cycle, and with their groups overlapped the chain of
// each exchange counts for more than which pipes run it, so the shift up is a shift (a multiply
// takes 3 cycles on the chain). `t` is xored into `a` in place, written as asm because GCC
// otherwise xors `a` into `t` and copies `t` for the shift first.
template <int Shift>
[[gnu::always_inline]] FR_TARGET_SSE2 inline void Exchange(__m128i& a, __m128i& b) {
  __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(b, Shift), a),
                            _mm_set1_epi16(ClearAt(Shift)));
  __asm__("pxor %1, %0" : "+x"(a) : "x"(t));  // a ^= t: what had the bit set
  const __m128i oneSet = a;
  a = _mm_xor_si128(b, _mm_slli_epi16(t, Shift));
  b = oneSet;
}

// As above, within each 128-bit lane.
template <int Bytes>
[[gnu::always_inline]] FR_TARGET_AVX2 inline void Interleave(__m256i& a, __m256i& b) {
  static_assert(Bytes == 1);
  const __m256i low = _mm256_unpacklo_epi8(a, b);
  b = _mm256_unpackhi_epi8(a, b);
  a = low;
}

// As above. The shift up is a shift with AVX2 too: a multiply, on pipes that the shifts and
// shuffles leave idle, would lay its 3 cycles on the chain of each exchange.
template <int Shift>
[[gnu::always_inline]] FR_TARGET_AVX2 inline void Exchange(__m256i& a, __m256i& b) {
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi16(b, Shift), a),
                                     _mm256_set1_epi16(ClearAt(Shift)));
  const __m256i oneSet = _mm256_xor_si256(a, t);
  a = _mm256_xor_si256(b, _mm256_slli_epi16(t, Shift));
  b = oneSet;
}

}  // namespace fr::bit_blocks

#endif
