// The ways the tile walks can go, and which of them this processor runs: found once per
// process, so that no walk asks the processor again.
#pragma once

#include <cstdint>

// Where GCC or clang build for x86, the SSE2 and AVX2 kernels are compiled beside the portable
// walks, each function marked for its own instruction set, and taken only where the processor
// has it.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define FR_X86_KERNELS 1
#define FR_TARGET_SSE2 __attribute__((target("sse2")))
#define FR_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define FR_X86_KERNELS 0
#endif

namespace fr {

// Slowest first: the plain walk through PackRow / UnpackRow, eight pixels to a machine word,
// sixteen to an SSE2 register, thirty-two to an AVX2 one.
enum class WalkPath : uint8_t { Reference, Words, Sse2, Avx2 };
inline constexpr WalkPath ALL_WALK_PATHS[] = {WalkPath::Reference, WalkPath::Words,
                                              WalkPath::Sse2, WalkPath::Avx2};

const char* WalkPathName(WalkPath path);

// True when this processor has the instructions the path needs (always for the portable two).
bool ProcessorRuns(WalkPath path);

// The path the walks take: the fastest the processor runs, unless a test or the benchmark has
// forced another.
WalkPath ChosenWalkPath();

// Makes the walks take `path` from now on; a path the processor lacks is refused (false) and
// the choice stays as it was.
bool ForceWalkPath(WalkPath path);

// Back to the fastest path the processor runs.
void UnforceWalkPath();

}  // namespace fr
