/*
 * Loads a plug-in DLL, opens a frame window for it to find, and watches for dialogs from a second
 * thread. That thread loops in Run, where each Poll enumerates the top-level windows, passes on
 * the handles not yet in seen_, then sleeps. Only that thread touches seen_, so it needs no lock;
 * stop_ is the signal between the threads.
 */
#include "win32_host.h"

#include <algorithm>

namespace fr::host {

namespace {

LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Collects the visible dialogs of this process.
BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // GetClassNameA cuts longer names to 15 characters plus the terminator, so a cut name can't
  // equal the six-character "#32770".
  char className[16];
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      GetClassNameA(window, className, sizeof className) > 0 && lstrcmpA(className, "#32770") == 0)
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  // Returning FALSE would end the enumeration early.
  return TRUE;
}

}  // namespace

PluginExports LoadPluginExports(const char* path) {
  PluginExports plugin;
  plugin.module = LoadLibraryA(path);
  if (plugin.module == nullptr) return plugin;
  auto bind = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(plugin.module, name));
  };
  plugin.getInfo = reinterpret_cast<GetInfoFn>(bind("_DPGetInfo"));
  plugin.encode = reinterpret_cast<EncodeFn>(bind("_DPEncode"));
  plugin.decode = reinterpret_cast<DecodeFn>(bind("_DPDecode"));
  return plugin;
}

HWND OpenEditorWindow(int x, int y, int width, int height) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = EditorWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // A system colour index stands in for a brush here only when raised by one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = DP_FRAME_CLASS;
  RegisterClassA(&windowClass);  // fails harmlessly when already registered
  return CreateWindowExA(0, DP_FRAME_CLASS, DP_FRAME_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y,
                         width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

DialogPoller::DialogPoller(PollHandler onPoll, DWORD pollMs)
    : onPoll_(std::move(onPoll)), pollMs_(pollMs) {
  // Started in the body, once the members that Run reads are initialised.
  thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

void DialogPoller::Stop() {
  // Makes a second call, such as the destructor's after an explicit Stop, do nothing.
  if (thread_ == nullptr) return;
  InterlockedExchange(&stop_, 1);
  // May last for a running handler plus one sleep of pollMs_. The handler must not call Stop, or
  // the thread would wait for itself.
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI DialogPoller::Run(LPVOID self) {
  auto* poller = static_cast<DialogPoller*>(self);
  // Swapping 0 for 0 changes nothing; it is an atomic read.
  while (InterlockedCompareExchange(&poller->stop_, 0, 0) == 0) {
    poller->Poll();
    Sleep(poller->pollMs_);
  }
  return 0;
}

void DialogPoller::Poll() {
  std::vector<HWND> dialogs;
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
  std::vector<HWND> fresh;
  for (HWND dialog : dialogs) {
    if (std::find(seen_.begin(), seen_.end(), dialog) != seen_.end()) continue;
    seen_.push_back(dialog);
    fresh.push_back(dialog);
  }
  onPoll_(fresh);
  // Forgets destroyed windows so that a reused handle can be reported; a dialog merely hidden
  // stays listed and isn't reported again.
  seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [](HWND w) { return !IsWindow(w); }),
              seen_.end());
}

}  // namespace fr::host
