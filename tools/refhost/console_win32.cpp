/*
 * Prints lines of UTF-16 text to a console, pipe or file in an encoding that fits. Say and
 * SayError both end in Emit, which writes directly to a console in Automatic mode and otherwise
 * converts to the target code page. A mutex keeps lines from the host's and the watcher's threads
 * whole. The encoding is to be set before a second thread prints, as the mutex covers Emit alone.
 */
#include "console_win32.h"

#include <mutex>

namespace fr::tools {

namespace {

constexpr UINT SJIS = 932;
OutputEncoding chosen = OutputEncoding::Automatic;
std::mutex outputMutex;

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

UINT TargetCodePage() {
  switch (chosen) {
    case OutputEncoding::Utf8: return CP_UTF8;
    case OutputEncoding::Ansi: return CP_ACP;
    case OutputEncoding::Automatic: break;
  }
  return RunningUnderWine() ? CP_UTF8 : CP_ACP;
}

void Emit(DWORD which, const std::wstring& line) {
  const std::wstring text = line + L"\n";
  std::lock_guard<std::mutex> lock(outputMutex);
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0, written = 0;
  // GetConsoleMode fails for a pipe or file, which sends redirected output on to the conversion
  // below.
  if (chosen == OutputEncoding::Automatic && GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), DWORD(text.size()), &written, nullptr);
    return;
  }
  const UINT codePage = TargetCodePage();
  // The first call only measures; a failure counts as 0 bytes.
  const int bytes =
      WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string encoded(size_t(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), encoded.data(), bytes, nullptr,
                      nullptr);
  WriteFile(handle, encoded.data(), DWORD(encoded.size()), &written, nullptr);
}

}  // namespace

void SetOutputEncoding(OutputEncoding encoding) { chosen = encoding; }

std::wstring Widen(const std::string& text, UINT codePage) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  const int count = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(count > 0 ? count : 0), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), count);
  return wide;
}

std::wstring FromSjis(const char* text) { return text == nullptr ? L"(null)" : Widen(text, SJIS); }

void Say(const std::wstring& line) { Emit(STD_OUTPUT_HANDLE, line); }
void SayError(const std::wstring& line) { Emit(STD_ERROR_HANDLE, line); }

}  // namespace fr::tools
