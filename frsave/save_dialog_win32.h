// The save-options dialog (resource 101) as the pipeline's options source.
#pragma once

#include <windows.h>

#include "encode.h"

namespace fr {

class SaveDialog : public SaveOptionsSource {
 public:
  // `owner` is the host window, or null when there is none.
  SaveDialog(HINSTANCE module, HWND owner) : module_(module), owner_(owner) {}
  // Runs the dialog modally; OK writes `options` and confirms, Cancel leaves them alone. A
  // picture that uses index 16 is first shown a message box, whose Cancel ends the save.
  bool Choose(const SaveRequest& request, SaveOptions& options) override;

 private:
  HINSTANCE module_;
  HWND owner_;
};

// Moves `window`, keeping its size, so that it stands centred over `reference`.
void CenterWindowOver(HWND window, HWND reference);

}  // namespace fr
