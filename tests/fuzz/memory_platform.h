// A platform side for the fuzz targets that never touches the disk: files are byte vectors
// in memory, every block and file is tracked with its size, and any call can be made to fail
// on its Nth use. Misuse of the platform (freeing a block twice or one it never handed out,
// using a closed file) aborts at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "platform.h"

namespace fr::fuzz {

using MemoryCall = PlatformCall;

class MemoryPlatform : public Platform {
 public:
  ~MemoryPlatform() override;

  // Fails the `nth` call (1-based) of `call` from now on counting; 0 clears it.
  void FailNth(MemoryCall call, int nth) { faults_.FailNth(call, nth); }
  int CallCount(MemoryCall call) const { return faults_.CallCount(call); }

  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> messages;

  size_t LiveHostBlocks() const { return hostBlocks_.size(); }
  size_t LiveScratch() const { return scratch_.size(); }
  size_t OpenFiles() const { return openFiles_.size(); }
  // The size asked for a live host block, or -1 when `block` is not the start of one.
  int64_t HostBlockSize(const void* block) const;

  FR_PLATFORM_OVERRIDES

 private:
  struct File;
  bool ShouldFail(MemoryCall call) { return faults_.ShouldFail(call); }
  File& Live(PlatformFile* file);
  void Close(PlatformFile* file);

  FaultPlan faults_;
  std::map<const void*, size_t> hostBlocks_;
  std::map<const void*, size_t> scratch_;
  std::set<File*> openFiles_;
};

}  // namespace fr::fuzz
