#include "cpu_features.h"

#include <atomic>

namespace fr {

namespace {

WalkPath FastestPathOfProcessor() {
#if FR_X86_KERNELS
  __builtin_cpu_init();
  // AVX2 counts only where the system also saves the wide registers; the compiler's check
  // includes that.
  if (__builtin_cpu_supports("avx2")) return WalkPath::Avx2;
  if (__builtin_cpu_supports("sse2")) return WalkPath::Sse2;
#endif
  return WalkPath::Words;
}

// Asked of the processor on first use only. An atomic byte, so that two threads that happen to
// ask first at once store the same value without a race; it costs a plain load on x86 and
// needs no lock nor any import of the DLLs.
constexpr uint8_t NOT_YET_ASKED = 0xFF;
std::atomic<uint8_t> fastest{NOT_YET_ASKED};
std::atomic<uint8_t> forced{NOT_YET_ASKED};

WalkPath FastestPath() {
  uint8_t path = fastest.load(std::memory_order_relaxed);
  if (path == NOT_YET_ASKED) {
    path = static_cast<uint8_t>(FastestPathOfProcessor());
    fastest.store(path, std::memory_order_relaxed);
  }
  return static_cast<WalkPath>(path);
}

}  // namespace

const char* WalkPathName(WalkPath path) {
  switch (path) {
    case WalkPath::Reference: return "reference";
    case WalkPath::Words: return "words";
    case WalkPath::Sse2: return "sse2";
    case WalkPath::Avx2: return "avx2";
  }
  return "?";
}

bool ProcessorRuns(WalkPath path) {
  // Each path's processor has the instructions of the slower ones as well.
  return static_cast<uint8_t>(path) <= static_cast<uint8_t>(FastestPath());
}

WalkPath ChosenWalkPath() {
  const uint8_t path = forced.load(std::memory_order_relaxed);
  return path == NOT_YET_ASKED ? FastestPath() : static_cast<WalkPath>(path);
}

bool ForceWalkPath(WalkPath path) {
  if (!ProcessorRuns(path)) return false;
  forced.store(static_cast<uint8_t>(path), std::memory_order_relaxed);
  return true;
}

void UnforceWalkPath() { forced.store(NOT_YET_ASKED, std::memory_order_relaxed); }

}  // namespace fr
