// "Fail the Nth call of a kind": the one fault plan of the platform sides that tests, fuzzers
// and tools can steer (POSIX files, the fuzzers' files in memory).
#pragma once

namespace fr {

// The kinds of platform call that a plan can fail.
enum class PlatformCall {
  AllocHostBlock,
  AllocScratch,
  OpenRead,
  Read,
  Length,
  CreateBeside,
  Write,
  Commit,
  Count_
};

class FaultPlan {
 public:
  // Fails the `nth` call (1-based) of `call`, counted from now on; 0 clears it.
  void FailNth(PlatformCall call, int nth) {
    const int k = static_cast<int>(call);
    failAt_[k] = nth == 0 ? 0 : calls_[k] + nth;
  }
  // Every call of `call` so far.
  int CallCount(PlatformCall call) const { return calls_[static_cast<int>(call)]; }
  // Counts one call of `call`; true when it is the one to fail.
  bool ShouldFail(PlatformCall call) {
    const int k = static_cast<int>(call);
    ++calls_[k];
    return failAt_[k] != 0 && calls_[k] == failAt_[k];
  }

 private:
  int calls_[static_cast<int>(PlatformCall::Count_)] = {};
  int failAt_[static_cast<int>(PlatformCall::Count_)] = {};
};

}  // namespace fr
