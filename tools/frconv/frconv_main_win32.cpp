#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frconv.h"
#include "frconv_report.h"
#include "tool_files.h"

// The C run-time's wide-character arguments, with wildcards expanded as the console programs
// of Windows expand them (frconv.exe encode *.png); msvcrt.dll has it on every Windows.
struct StartupInfo {
  int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                              int expandWildcards, StartupInfo* startup);

// The arguments go on as UTF-8, so that any name the file system holds reaches the converter
// whatever the code page.
int main() {
  // Pictures go through the standard streams as they are, never with \n made \r\n.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup{0};
  if (__wgetmainargs(&count, &wide, &environment, 1, &startup) != 0 || wide == nullptr) {
    fr::tools::Print(stderr, "frconv: " + fr::tools::Said("cannot read the command line") + "\n",
                     true);
    return 2;
  }
  std::vector<std::string> utf8;
  for (int i = 0; i < count; ++i) utf8.push_back(fr::tools::Narrow(wide[i], CP_UTF8));
  std::vector<char*> argv;
  for (std::string& argument : utf8) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return fr::tools::FrconvMain(int(utf8.size()), argv.data());
}
