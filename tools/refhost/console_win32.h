// frhost's output. Its own texts are ASCII; the plug-ins' texts are Shift-JIS (code page 932)
// and are converted, so that they read right on a Windows console, in a file on Windows and
// on the Linux side of Wine alike.
#pragma once

#include <windows.h>

#include <string>

namespace fr::tools {

enum class OutputEncoding {
  Automatic,  // UTF-8 under Wine, the ANSI code page on Windows; a console gets UTF-16
  Utf8,
  Ansi,
};

void SetOutputEncoding(OutputEncoding encoding);

// Text in `codePage` (CP_ACP for frhost's own texts and paths, 932 for the plug-ins') to
// UTF-16.
std::wstring Widen(const std::string& text, UINT codePage = CP_ACP);
std::wstring FromSjis(const char* text);

// One line to standard output or standard error, line feed added. Safe from any thread.
void Say(const std::wstring& line);
void SayError(const std::wstring& line);

}  // namespace fr::tools
