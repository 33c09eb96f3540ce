// The platform side inside the DLLs: GlobalAlloc blocks, MessageBoxA, C run-time files.
#pragma once

#include <windows.h>

#include "platform.h"

namespace fr {

class Win32Platform : public Platform {
 public:
  // Message boxes are owned by `owner` (null: no owner).
  explicit Win32Platform(HWND owner) : owner_(owner) {}

  FR_PLATFORM_OVERRIDES

 private:
  HWND owner_;
};

}  // namespace fr
