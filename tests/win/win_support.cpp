#include "win_support.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace fr::wintest {

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;

// Collects the visible dialogs (class #32770) of this process.
BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[64];
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      GetClassNameA(window, className, sizeof className) > 0 && std::string(className) == "#32770")
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

}  // namespace

Plugin LoadPlugin(const char* dllName) {
  Plugin plugin;
  plugin.module = LoadLibraryA((ProgramFolder() + dllName).c_str());
  if (plugin.module == nullptr) throw std::runtime_error(std::string("cannot load ") + dllName);
  auto bind = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(plugin.module, name));
  };
  plugin.getInfo = reinterpret_cast<GetInfoFn>(bind("_DPGetInfo"));
  plugin.encode = reinterpret_cast<EncodeFn>(bind("_DPEncode"));
  plugin.decode = reinterpret_cast<DecodeFn>(bind("_DPDecode"));
  return plugin;
}

HostWindow::HostWindow(int x, int y, int width, int height) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "D-Pixed frame window";
  RegisterClassA(&windowClass);  // fails harmlessly when already registered
  hwnd_ = CreateWindowExA(0, "D-Pixed frame window", "D-Pixed", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          x, y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HostWindow::~HostWindow() { DestroyWindow(hwnd_); }

std::string WindowTextOf(HWND window) {
  char text[4096];
  int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

// The save-options dialog has statics of id 0xFFFF too, but it is made from frsave's resources.
bool IsMessageBox(HWND dialog) {
  const HMODULE maker = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  return GetDlgItem(dialog, MESSAGE_BOX_TEXT_ID) != nullptr &&
         (maker == nullptr || maker != GetModuleHandleA("frsave.dll"));
}

DialogWatcher::DialogWatcher(DialogHandler onDialog) : onDialog_(std::move(onDialog)) {
  thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DialogWatcher::~DialogWatcher() {
  InterlockedExchange(&stop_, 1);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}

std::vector<SeenMessageBox> DialogWatcher::messageBoxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

DWORD WINAPI DialogWatcher::Run(LPVOID self) {
  auto* watcher = static_cast<DialogWatcher*>(self);
  while (InterlockedCompareExchange(&watcher->stop_, 0, 0) == 0) {
    watcher->Poll();
    Sleep(15);
  }
  return 0;
}

void DialogWatcher::Poll() {
  std::vector<HWND> dialogs;
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
  for (HWND dialog : dialogs) {
    if (std::find(handled_.begin(), handled_.end(), dialog) != handled_.end()) continue;
    handled_.push_back(dialog);
    if (IsMessageBox(dialog)) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back({WindowTextOf(dialog), WindowTextOf(GetDlgItem(dialog, MESSAGE_BOX_TEXT_ID)),
                          GetWindow(dialog, GW_OWNER)});
      }
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else if (onDialog_) {
      onDialog_(dialog);
    } else {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }
  // Forget windows that are gone, so that a handle reused by a new dialog counts as new.
  handled_.erase(std::remove_if(handled_.begin(), handled_.end(),
                                [](HWND window) { return !IsWindow(window); }),
                 handled_.end());
}

WinTempDir::WinTempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  char name[MAX_PATH];
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    std::snprintf(name, sizeof name, "%sfrtest-%08x", base, n);
    if (CreateDirectoryA(name, nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a folder");
  }
  path_ = name;
}

WinTempDir::~WinTempDir() {
  for (const std::string& entry : Entries()) {
    SetFileAttributesA(Path(entry).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(Path(entry).c_str());
  }
  RemoveDirectoryA(path_.c_str());
}

std::vector<std::string> WinTempDir::Entries() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path_ + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace fr::wintest
