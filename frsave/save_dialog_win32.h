// The save-options dialog (resource 101) as the pipeline's options source.
#pragma once

#include <windows.h>

#include "encode.h"

namespace fr {

class SaveDialog : public SaveOptionsSource {
 public:
  SaveDialog(HINSTANCE module, HWND owner) : module_(module), owner_(owner) {}
  bool Choose(const SaveRequest& request, SaveOptions& options) override;

 private:
  HINSTANCE module_;
  HWND owner_;
};

}  // namespace fr
