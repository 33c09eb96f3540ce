#include "memory_platform.h"

#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"

namespace fr::fuzz {

struct MemoryPlatform::File {
  const std::vector<uint8_t>* reading = nullptr;  // files opened with OpenRead
  size_t position = 0;
  bool writing = false;  // files made by CreateBeside
  std::string destination;
  std::vector<uint8_t> written;
  bool writeFailed = false;
};

namespace {

// A block goes back once, and to the kind of allocation it came from.
void FreeTracked(std::map<const void*, size_t>& blocks, void* block) {
  if (block == nullptr) return;
  FUZZ_CHECK(blocks.erase(block) == 1);
  std::free(block);
}

}  // namespace

MemoryPlatform::~MemoryPlatform() {
  // The target has checked the counts; what is left is freed so that LeakSanitizer reports
  // only what the code under test lost.
  for (auto& [block, size] : hostBlocks_) std::free(const_cast<void*>(block));
  for (auto& [block, size] : scratch_) std::free(const_cast<void*>(block));
  for (File* file : openFiles_) delete file;
}

int64_t MemoryPlatform::HostBlockSize(const void* block) const {
  const auto found = hostBlocks_.find(block);
  return found == hostBlocks_.end() ? -1 : static_cast<int64_t>(found->second);
}

void* MemoryPlatform::AllocHostBlock(size_t bytes) {
  if (ShouldFail(MemoryCall::AllocHostBlock)) return nullptr;
  // Exactly the size asked (one byte for none), so that AddressSanitizer sees any overrun.
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  FUZZ_CHECK(block != nullptr);
  hostBlocks_[block] = bytes;
  return block;
}

void MemoryPlatform::FreeHostBlock(void* block) { FreeTracked(hostBlocks_, block); }

void* MemoryPlatform::AllocScratch(size_t bytes) {
  if (ShouldFail(MemoryCall::AllocScratch)) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  FUZZ_CHECK(block != nullptr);
  // Scratch memory is not cleared: fill it with a pattern so that a read of bytes never
  // written shows up in the results.
  std::memset(block, 0xA5, bytes);
  scratch_[block] = bytes;
  return block;
}

void MemoryPlatform::FreeScratch(void* block) { FreeTracked(scratch_, block); }

void MemoryPlatform::ShowMessage(const char* text, const char*) { messages.push_back(text); }

MemoryPlatform::File& MemoryPlatform::Live(PlatformFile* file) {
  File* live = reinterpret_cast<File*>(file);
  FUZZ_CHECK(openFiles_.count(live) == 1);
  return *live;
}

void MemoryPlatform::Close(PlatformFile* file) {
  File* live = &Live(file);
  openFiles_.erase(live);
  delete live;
}

PlatformFile* MemoryPlatform::OpenRead(const char* path) {
  if (ShouldFail(MemoryCall::OpenRead)) return nullptr;
  const auto found = files.find(path);
  if (found == files.end()) return nullptr;
  File* file = new File;
  file->reading = &found->second;
  openFiles_.insert(file);
  return reinterpret_cast<PlatformFile*>(file);
}

size_t MemoryPlatform::Read(PlatformFile* handle, void* buffer, size_t bytes) {
  File& file = Live(handle);
  FUZZ_CHECK(file.reading != nullptr);
  if (ShouldFail(MemoryCall::Read)) return 0;
  const size_t left = file.reading->size() - file.position;
  const size_t count = bytes < left ? bytes : left;
  // Every byte asked for must be writable, whatever the file holds; those that do not
  // arrive are left as they were, as a real read leaves them.
  if (bytes > 0) {
    volatile uint8_t* last = static_cast<uint8_t*>(buffer) + bytes - 1;
    *last = *last;
  }
  if (count > 0) std::memcpy(buffer, file.reading->data() + file.position, count);
  file.position += count;
  return count;
}

int64_t MemoryPlatform::Length(PlatformFile* handle) {
  File& file = Live(handle);
  FUZZ_CHECK(file.reading != nullptr);
  if (ShouldFail(MemoryCall::Length)) return -1;
  return static_cast<int64_t>(file.reading->size());
}

void MemoryPlatform::CloseRead(PlatformFile* file) {
  FUZZ_CHECK(Live(file).reading != nullptr);
  Close(file);
}

PlatformFile* MemoryPlatform::CreateBeside(const char* destination) {
  if (ShouldFail(MemoryCall::CreateBeside)) return nullptr;
  File* file = new File;
  file->writing = true;
  file->destination = destination;
  openFiles_.insert(file);
  return reinterpret_cast<PlatformFile*>(file);
}

bool MemoryPlatform::Write(PlatformFile* handle, const void* bytes, size_t count) {
  File& file = Live(handle);
  FUZZ_CHECK(file.writing);
  if (file.writeFailed) return false;
  if (ShouldFail(MemoryCall::Write)) {
    file.writeFailed = true;
    return false;
  }
  const auto* from = static_cast<const uint8_t*>(bytes);
  file.written.insert(file.written.end(), from, from + count);
  return true;
}

bool MemoryPlatform::Commit(PlatformFile* handle, const char* destination) {
  File& file = Live(handle);
  FUZZ_CHECK(file.writing);
  FUZZ_CHECK(file.destination == destination);
  const bool ok = !file.writeFailed && !ShouldFail(MemoryCall::Commit);
  if (ok) files[destination] = std::move(file.written);
  Close(handle);
  return ok;
}

void MemoryPlatform::Discard(PlatformFile* handle) {
  FUZZ_CHECK(Live(handle).writing);
  Close(handle);
}

}  // namespace fr::fuzz
