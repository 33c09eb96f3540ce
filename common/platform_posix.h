// The platform side for native builds: real files through POSIX, plain heap blocks, and
// message boxes recorded instead of shown. Any kind of call can be made to fail on its Nth
// use, which drives the failure tests and the fault injection.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

namespace fr {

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

class PosixPlatform : public Platform {
 public:
  struct Message {
    std::string text;
    std::string caption;
  };

  // Fails the `nth` call (1-based) of `call` from now on counting; 0 clears it.
  void FailNth(PlatformCall call, int nth);
  int CallCount(PlatformCall call) const { return calls_[static_cast<int>(call)]; }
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
  // Why the last file call failed, for the tools' messages ("No space left on device").
  std::string lastError;

  void* AllocHostBlock(size_t bytes) override;
  void FreeHostBlock(void* block) override;
  void* AllocScratch(size_t bytes) override;
  void FreeScratch(void* block) override;
  void ShowMessage(const char* text, const char* caption) override;
  PlatformFile* OpenRead(const char* path) override;
  size_t Read(PlatformFile* file, void* buffer, size_t bytes) override;
  int64_t Length(PlatformFile* file) override;
  void CloseRead(PlatformFile* file) override;
  PlatformFile* CreateBeside(const char* destination) override;
  bool Write(PlatformFile* file, const void* bytes, size_t count) override;
  bool Commit(PlatformFile* file, const char* destination) override;
  void Discard(PlatformFile* file) override;

 private:
  bool ShouldFail(PlatformCall call);

  int calls_[static_cast<int>(PlatformCall::Count_)] = {};
  int failAt_[static_cast<int>(PlatformCall::Count_)] = {};
  int liveHostBlocks_ = 0;
  int liveScratch_ = 0;
  int openFiles_ = 0;
  size_t largestHostBlock_ = 0;
  size_t largestScratch_ = 0;
};

// Removes the temporary files of writes in progress. Async-signal-safe: for a handler of a
// signal that ends the process.
void RemovePendingTempFiles();

}  // namespace fr
