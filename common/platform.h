// The calls that reach outside the portable core: host memory blocks, message boxes, files.
// The DLLs pass the Win32 side; native tests, fuzzers and tools pass the POSIX side, which
// can also be told to fail a chosen call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fr {

struct PlatformFile;  // an open file of the platform side

class Platform {
 public:
  virtual ~Platform() = default;

  // Fixed, zero-filled blocks as GlobalAlloc(GMEM_ZEROINIT) gives them. Null on failure.
  virtual void* AllocHostBlock(size_t bytes) = 0;
  virtual void FreeHostBlock(void* block) = 0;
  // Working memory for the length of one call (the import's tile buffer). Null on failure.
  virtual void* AllocScratch(size_t bytes) = 0;
  virtual void FreeScratch(void* block) = 0;

  // A message box with an OK button; the side knows its owner window.
  virtual void ShowMessage(const char* text, const char* caption) = 0;

  // Reading a file as raw bytes.
  virtual PlatformFile* OpenRead(const char* path) = 0;
  // Up to `bytes` bytes; returns the count read (short at the end or on an error).
  virtual size_t Read(PlatformFile* file, void* buffer, size_t bytes) = 0;
  // The total length in bytes, or -1 when it cannot be learnt. Leaves the position alone.
  virtual int64_t Length(PlatformFile* file) = 0;
  virtual void CloseRead(PlatformFile* file) = 0;

  // Writing never touches the destination until everything is on disk: the bytes go to a
  // new file in the destination's folder, which Commit moves over the destination.
  virtual PlatformFile* CreateBeside(const char* destination) = 0;
  virtual bool Write(PlatformFile* file, const void* bytes, size_t count) = 0;
  // Closes the file and puts it in the destination's place. False when the close or the
  // replacement failed; the new file is then gone and the destination as it was.
  virtual bool Commit(PlatformFile* file, const char* destination) = 0;
  // Closes and removes the new file; the destination is left as it was.
  virtual void Discard(PlatformFile* file) = 0;
};

// The overrides that every platform side declares (Win32, POSIX, the fuzzers' memory), so that
// the list of calls above is written out in this one place beside them.
#define FR_PLATFORM_OVERRIDES                                                  \
  void* AllocHostBlock(size_t bytes) override;                                 \
  void FreeHostBlock(void* block) override;                                    \
  void* AllocScratch(size_t bytes) override;                                   \
  void FreeScratch(void* block) override;                                      \
  void ShowMessage(const char* text, const char* caption) override;            \
  PlatformFile* OpenRead(const char* path) override;                           \
  size_t Read(PlatformFile* file, void* buffer, size_t bytes) override;        \
  int64_t Length(PlatformFile* file) override;                                 \
  void CloseRead(PlatformFile* file) override;                                 \
  PlatformFile* CreateBeside(const char* destination) override;                \
  bool Write(PlatformFile* file, const void* bytes, size_t count) override;    \
  bool Commit(PlatformFile* file, const char* destination) override;           \
  void Discard(PlatformFile* file) override;

}  // namespace fr
