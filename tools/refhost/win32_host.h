// What a stand-in for the editor needs on Windows, for frhost and the Windows tests alike: a
// plug-in loaded and bound as D-Pixed binds it, the editor's frame window, and a watch over the
// dialogs that a plug-in opens while the host's thread is inside it.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "dp_records.h"

namespace fr::host {

using GetInfoFn = int (*)(DPInfo*);
using EncodeFn = int (*)(const char*, const DPImage*);
using DecodeFn = int (*)(const char*, DPImage*);

struct PluginExports {
  HMODULE module = nullptr;  // null when the DLL could not be loaded
  GetInfoFn getInfo = nullptr;
  EncodeFn encode = nullptr;
  DecodeFn decode = nullptr;
};

// Loads the DLL at `path` and binds the three exports by their decorated names; an export the
// DLL lacks stays null.
PluginExports LoadPluginExports(const char* path);

// A visible top-level window of the editor's class and title, so that the plug-ins find their
// owner. Null when it cannot be made.
HWND OpenEditorWindow(int x, int y, int width, int height);

// From a thread of its own, every `pollMs` milliseconds, hands `onPoll` the dialogs (class
// #32770) of this process that have become visible since the last poll, possibly none. A
// handle that a new window reuses counts as new.
class DialogPoller {
 public:
  using PollHandler = std::function<void(const std::vector<HWND>& newDialogs)>;
  DialogPoller(PollHandler onPoll, DWORD pollMs);
  ~DialogPoller() { Stop(); }
  DialogPoller(const DialogPoller&) = delete;
  DialogPoller& operator=(const DialogPoller&) = delete;

  // Waits for the thread to end; the handler is not called again.
  void Stop();

 private:
  static DWORD WINAPI Run(LPVOID self);
  void Poll();

  PollHandler onPoll_;
  DWORD pollMs_;
  std::vector<HWND> seen_;
  volatile LONG stop_ = 0;
  HANDLE thread_ = nullptr;
};

}  // namespace fr::host
