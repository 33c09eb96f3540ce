// The platform side for native builds: real files through POSIX, plain heap blocks, and
// message boxes recorded instead of shown. Any kind of call can be made to fail on its Nth
// use, which drives the failure tests and the fault injection.
#pragma once

#include <string>
#include <vector>

#include "fault_plan.h"
#include "platform.h"

namespace fr {

class PosixPlatform : public Platform {
 public:
  struct Message {
    std::string text;
    std::string caption;
  };

  // Fails the `nth` call (1-based) of `call` from now on counting; 0 clears it.
  void FailNth(PlatformCall call, int nth) { faults_.FailNth(call, nth); }
  int CallCount(PlatformCall call) const { return faults_.CallCount(call); }
  // Blocks handed out and not yet freed, and files opened and not yet closed.
  int LiveHostBlocks() const { return liveHostBlocks_; }
  int LiveScratch() const { return liveScratch_; }
  int OpenFiles() const { return openFiles_; }
  size_t LargestHostBlock() const { return largestHostBlock_; }
  size_t LargestScratch() const { return largestScratch_; }

  std::vector<Message> messages;
  // When set, messages are also written to standard error (the command-line tools).
  bool echoMessages = false;
  // When set, files made by CreateBeside write into this path instead (such as /dev/full).
  std::string writesGoTo;
  // When cleared, CreateBeside makes a named hidden file as it does where the file system has
  // no unnamed files (O_TMPFILE); for the tests of that path.
  bool unnamedFiles = true;
  // Why the last file call failed, for the tools' messages ("No space left on device").
  std::string lastError;

  FR_PLATFORM_OVERRIDES

 private:
  bool ShouldFail(PlatformCall call) { return faults_.ShouldFail(call); }

  FaultPlan faults_;
  int liveHostBlocks_ = 0;
  int liveScratch_ = 0;
  int openFiles_ = 0;
  size_t largestHostBlock_ = 0;
  size_t largestScratch_ = 0;
};

// Removes the temporary files of writes in progress. Async-signal-safe: for a handler of a
// signal that ends the process.
void RemovePendingTempFiles();

// Removes the hidden files that writes to `destination` left beside it in runs that were
// killed (kill -9 between naming the complete file and the rename, or during a write on a file
// system without unnamed files). CreateBeside calls it before each write.
void RemoveLeftTempFiles(const std::string& destination);

}  // namespace fr
