/*
 * Loads plug-in DLLs from the test program's own folder, answers the windows they open, and makes
 * and removes the files they work on. The poller hands a DialogWatcher lists of dialogs, and each
 * dialog is recorded and answered as a message box, passed to the test's handler, or cancelled.
 * The recorded boxes are shared between the poller's callback and the test, so both reach them
 * under one mutex. The temporary folder cleans up after itself when it goes out of scope.
 */
#include "win_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace fr::wintest {

namespace {

// The last separator is kept, so a DLL name can be appended directly: C:\t\a.exe gives C:\t\.
// Without a separator, npos + 1 wraps to 0 and the result is empty.
std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;

}  // namespace

Plugin LoadPlugin(const char* dllName) {
  const Plugin plugin = host::LoadPluginExports((ProgramFolder() + dllName).c_str());
  if (plugin.module == nullptr) throw std::runtime_error(std::string("cannot load ") + dllName);
  return plugin;
}

// A failed ASSERT returns from this helper alone; the calling test goes on unless it checks for a
// fatal failure itself.
void ExpectExportsOf(const Plugin& plugin, uint32_t kind) {
  ASSERT_NE(plugin.getInfo, nullptr);
  const bool decoder = kind == DP_DECODER;
  ASSERT_EQ(plugin.decode != nullptr, decoder) << "_DPDecode";
  ASSERT_EQ(plugin.encode != nullptr, !decoder) << "_DPEncode";
}

void ExpectGetInfo(const Plugin& plugin, DPInfo& info, uint32_t kind) {
  EXPECT_EQ(plugin.getInfo(&info), 1);
  EXPECT_EQ(info.reserved, 0xA5A5A5A5u);
  EXPECT_EQ(info.pluginKind, kind);
  EXPECT_STREQ(info.extension, "fr");
}

HostWindow::HostWindow(int x, int y, int width, int height)
    : hwnd_(host::OpenEditorWindow(x, y, width, height)) {}

HostWindow::~HostWindow() { DestroyWindow(hwnd_); }

std::string WindowTextOf(HWND window) {
  char text[4096];
  int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

// The save-options dialog has statics of id 0xFFFF too, but it is made from frsave's resources.
bool IsMessageBox(HWND dialog) {
  // GetModuleHandleA gives null while frsave.dll is not loaded. The separate null test keeps a
  // dialog without an instance from matching that null and being taken for the save dialog.
  const HMODULE maker = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  return GetDlgItem(dialog, MESSAGE_BOX_TEXT_ID) != nullptr &&
         (maker == nullptr || maker != GetModuleHandleA("frsave.dll"));
}

DialogWatcher::DialogWatcher(DialogHandler onDialog, int messageBoxAnswer)
    : onDialog_(std::move(onDialog)),
      messageBoxAnswer_(messageBoxAnswer),
      poller_(
          [this](const std::vector<HWND>& dialogs) {
            for (HWND dialog : dialogs) Answer(dialog);
          },
          15) {}

std::vector<SeenMessageBox> DialogWatcher::messageBoxes() {
  // Hands out a copy, so the caller can walk it while the watcher goes on adding boxes.
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

void DialogWatcher::Answer(HWND dialog) {
  if (IsMessageBox(dialog)) {
    {
      // Recorded before the answer is posted, so a box is already in the list when the plug-in's
      // call returns. The lock is not held while onDialog_ runs, so a handler may call
      // messageBoxes().
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.push_back({WindowTextOf(dialog), WindowTextOf(GetDlgItem(dialog, MESSAGE_BOX_TEXT_ID)),
                        GetWindow(dialog, GW_OWNER), GetDlgItem(dialog, IDCANCEL) != nullptr});
    }
    PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(messageBoxAnswer_), 0);
  } else if (onDialog_) {
    onDialog_(dialog);
  } else {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace fr::wintest

// The Win32 side of temp_dir.h.
namespace fr::test {

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  char name[MAX_PATH];
  // A name already taken moves on to the next number; any other error would only repeat, so it
  // throws.
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    std::snprintf(name, sizeof name, "%sfrtest-%08x", base, n);
    if (CreateDirectoryA(name, nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a folder");
  }
  path_ = name;
}

TempDir::~TempDir() {
  for (const std::string& entry : Entries()) {
    // DeleteFileA refuses read-only files, and RemoveDirectoryA removes nothing but an empty
    // folder.
    SetFileAttributesA(Path(entry).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(Path(entry).c_str());
  }
  RemoveDirectoryA(path_.c_str());
}

std::string TempDir::Path(const std::string& name) const { return path_ + "\\" + name; }

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path_ + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  // The search promises no order of names, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace fr::test
