// How much of its processor core a benchmark run had: two loops timed in blocks of about 4 ms
// for two seconds each. One is a single chain of dependent additions, which uses one pipe of the
// core and moves only with its clock; the other is eight independent chains of vector additions,
// which keep the core's vector pipes busy as the tile walks do, and so also slow down when other
// work shares the core (a hardware thread of the host beside ours). For each, the median block's
// time as a multiple of the fastest block's; and the vector additions that the core ran a cycle,
// from the two medians (the chain takes a cycle an addition; this project's machine runs 4 on a
// core of its own): a core shared all the time has no fast blocks to be compared with, but runs
// fewer. bench/perf_table.sh prints it with each run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace {

double Microseconds() {
  return std::chrono::duration<double, std::micro>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One block: 4 x 200,000 dependent additions.
void ChainBlock() {
  unsigned long value = 0;
  for (int i = 0; i < 200000; ++i)
    __asm__ volatile("add $1, %0\n\tadd $3, %0\n\tadd $5, %0\n\tadd $7, %0" : "+r"(value));
}

// One block: 8 x 100,000 vector additions, eight chains side by side.
void PipesBlock() {
  __m128i v0 = _mm_set1_epi8(1), v1 = v0, v2 = v0, v3 = v0, v4 = v0, v5 = v0, v6 = v0, v7 = v0;
  for (int i = 0; i < 100000; ++i)
    __asm__ volatile(
        "paddb %0, %0\n\tpaddb %1, %1\n\tpaddb %2, %2\n\tpaddb %3, %3\n\t"
        "paddb %4, %4\n\tpaddb %5, %5\n\tpaddb %6, %6\n\tpaddb %7, %7"
        : "+x"(v0), "+x"(v1), "+x"(v2), "+x"(v3), "+x"(v4), "+x"(v5), "+x"(v6), "+x"(v7));
}

struct Blocks {
  double median, fastest;  // microseconds
};

// Two seconds' blocks.
Blocks TimeBlocks(void (*block)()) {
  std::vector<double> times;
  const double start = Microseconds();
  while (Microseconds() - start < 2e6) {
    const double before = Microseconds();
    block();
    times.push_back(Microseconds() - before);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

}  // namespace

int main() {
  const Blocks chain = TimeBlocks(ChainBlock);
  const Blocks pipes = TimeBlocks(PipesBlock);
  std::printf("core probe, median block in times the fastest: %.2f for one chain of additions"
              " (the clock), %.2f for eight chains of vector additions (the core's pipes);"
              " %.1f vector additions a cycle\n",
              chain.median / chain.fastest, pipes.median / pipes.fastest,
              chain.median / pipes.median);
  return 0;
}

#else
int main() {
  std::printf("core probe: x86 processors only\n");
  return 0;
}
#endif
