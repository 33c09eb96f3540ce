// Owners of the platform's resources, so that a function that takes several has one way out
// for its clean-up: what an owner still holds when it goes out of scope is given back.
#pragma once

#include <cstddef>

#include "platform.h"

namespace fr {

// A host block (AllocHostBlock), freed unless handed over.
class HostBlock {
 public:
  HostBlock(Platform& platform, size_t bytes)
      : platform_(platform), block_(platform.AllocHostBlock(bytes)) {}
  ~HostBlock() { platform_.FreeHostBlock(block_); }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;

  // Null when the allocation failed.
  template <typename T>
  T* As() const {
    return static_cast<T*>(block_);
  }
  // The block now belongs to someone else (the host); this owner forgets it.
  void HandOver() { block_ = nullptr; }

 private:
  Platform& platform_;
  void* block_;
};

// Working memory (AllocScratch) for the length of one call, taken only where it is needed.
class ScratchBlock {
 public:
  explicit ScratchBlock(Platform& platform) : platform_(platform) {}
  ~ScratchBlock() { platform_.FreeScratch(block_); }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  // False when the allocation failed. Taken once at most.
  bool Take(size_t bytes) {
    block_ = platform_.AllocScratch(bytes);
    return block_ != nullptr;
  }
  // Null until taken.
  template <typename T>
  T* As() const {
    return static_cast<T*>(block_);
  }

 private:
  Platform& platform_;
  void* block_ = nullptr;
};

// A file open for reading (OpenRead), closed at the end of the scope or by Close.
class ReadingFile {
 public:
  ReadingFile(Platform& platform, const char* path)
      : platform_(platform), file_(platform.OpenRead(path)) {}
  ~ReadingFile() { Close(); }
  ReadingFile(const ReadingFile&) = delete;
  ReadingFile& operator=(const ReadingFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  size_t Read(void* buffer, size_t bytes) { return platform_.Read(file_, buffer, bytes); }
  int64_t Length() { return platform_.Length(file_); }
  void Close() {
    if (file_ != nullptr) platform_.CloseRead(file_);
    file_ = nullptr;
  }

 private:
  Platform& platform_;
  PlatformFile* file_;
};

// The new file that is to replace `destination` (CreateBeside): discarded, the destination
// left as it was, unless Commit puts it in place.
class PendingReplacement {
 public:
  PendingReplacement(Platform& platform, const char* destination)
      : platform_(platform), destination_(destination), file_(platform.CreateBeside(destination)) {}
  ~PendingReplacement() {
    if (file_ != nullptr) platform_.Discard(file_);
  }
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;

  bool IsCreated() const { return file_ != nullptr; }
  bool Write(const void* bytes, size_t count) { return platform_.Write(file_, bytes, count); }
  // False when the close or the replacement failed; the new file is gone either way.
  bool Commit() {
    PlatformFile* file = file_;
    file_ = nullptr;
    return platform_.Commit(file, destination_);
  }

 private:
  Platform& platform_;
  const char* destination_;
  PlatformFile* file_;
};

}  // namespace fr
