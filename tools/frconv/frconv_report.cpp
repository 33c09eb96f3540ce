#include "frconv_report.h"

#include "shown_text.h"
#include "tool_files.h"

namespace fr::tools {

void Print(FILE* stream, const std::string& text, bool keepLineFeeds) {
  const std::string shown = EscapeControls(text, keepLineFeeds);
#ifdef _WIN32
  std::fputs(ToAnsiCodePage(shown).c_str(), stream);
#else
  std::fputs(shown.c_str(), stream);
#endif
}

void Fail(const std::string& name, const std::string& reason) {
  Print(stderr, "frconv: " + name + ": " + reason + "\n", true);
}

void Warn(const std::string& name, const std::string& text) { Fail(name, "warning: " + text); }

int UsageError(const std::string& reason) {
  Print(stderr, "frconv: " + reason + "\nTry 'frconv --help' for more.\n", true);
  return EXIT_USAGE;
}

}  // namespace fr::tools
