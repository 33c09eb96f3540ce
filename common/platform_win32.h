// The platform side inside the DLLs: GlobalAlloc blocks, MessageBoxA, C run-time files.
#pragma once

#include <windows.h>

#include "platform.h"

namespace fr {

class Win32Platform : public Platform {
 public:
  // Message boxes are owned by `owner` (null: no owner).
  explicit Win32Platform(HWND owner) : owner_(owner) {}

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
  HWND owner_;
};

}  // namespace fr
