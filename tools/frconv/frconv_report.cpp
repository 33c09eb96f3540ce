/*
 * Turns a command's message into a line on a stream. Said translates it, Fail, Warn and UsageError
 * put the program's name in front, and Print escapes control characters before the text goes out.
 * Fail joins the name on after Said, so a file name is never looked up as a message.
 */
#include "frconv_report.h"

#include "shown_text.h"
#include "texts.h"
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

std::string Said(const std::string& text) {
  const Language language = UserLanguage();
  if (language == Language::English) return text;
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    out += Localized(line, language);
    // A last line without a line feed leaves here, so none is added to it.
    if (end == std::string::npos) break;
    out += '\n';
    at = end + 1;
  }
  return out;
}

void Fail(const std::string& name, const std::string& reason) {
  Print(stderr, "frconv: " + name + ": " + Said(reason) + "\n", true);
}

void Warn(const std::string& name, const std::string& text) { Fail(name, "warning: " + text); }

int UsageError(const std::string& reason) {
  Print(stderr, "frconv: " + Said(reason) + "\n" + Said("Try 'frconv --help' for more.") + "\n",
        true);
  return EXIT_USAGE;
}

}  // namespace fr::tools
