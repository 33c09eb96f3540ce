// What the Windows tests share: loading the real plug-ins as D-Pixed does, a stand-in for the
// editor's frame window, a watcher that reads and answers the dialogs and message boxes the
// plug-ins open, and files in a private folder.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dp_records.h"
#include "temp_dir.h"
#include "win32_host.h"

namespace fr::wintest {

using host::DecodeFn;
using host::EncodeFn;
using host::GetInfoFn;
using Plugin = host::PluginExports;

// Loads a DLL that stands beside the test program and binds its exports by name.
Plugin LoadPlugin(const char* dllName);

// Checks that the plug-in exports _DPGetInfo and the entry point of its kind alone: _DPDecode
// for DP_DECODER, _DPEncode for DP_ENCODER. Fatal when one that is needed is missing.
void ExpectExportsOf(const Plugin& plugin, uint32_t kind);

// Calls the plug-in's _DPGetInfo on `info` and checks what both plug-ins fill in alike: the
// call succeeds, the reserved field keeps the caller's bytes (0xA5 each), the kind is `kind`
// and the extension "fr".
void ExpectGetInfo(const Plugin& plugin, DPInfo& info, uint32_t kind);

// A top-level window of the editor's class and title, so that the plug-ins find an owner.
class HostWindow {
 public:
  HostWindow(int x = 100, int y = 80, int width = 800, int height = 600);
  ~HostWindow();
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

struct SeenMessageBox {
  std::string caption;
  std::string text;
  HWND owner;
  bool cancel;  // it has a Cancel button (MB_OKCANCEL)
};

std::string WindowTextOf(HWND window);
bool IsMessageBox(HWND dialog);

// Watches this process's dialogs from a thread of its own. Message boxes are recorded and
// closed with `messageBoxAnswer` (IDOK or IDCANCEL); any other dialog goes to `onDialog` (on
// the watcher's thread), which may drive it. Without a handler such a dialog is cancelled.
class DialogWatcher {
 public:
  using DialogHandler = std::function<void(HWND dialog)>;
  explicit DialogWatcher(DialogHandler onDialog = nullptr, int messageBoxAnswer = IDOK);
  std::vector<SeenMessageBox> messageBoxes();

 private:
  void Answer(HWND dialog);

  DialogHandler onDialog_;
  int messageBoxAnswer_;
  std::mutex mutex_;
  std::vector<SeenMessageBox> boxes_;
  host::DialogPoller poller_;  // last: stopped before the members it uses go
};

// The private folder and file helpers, shared with the native tests.
using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

}  // namespace fr::wintest
