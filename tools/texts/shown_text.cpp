/*
 * Walks the text once byte by byte, trying a bidirectional control first, then a single control
 * byte or a two-byte C1 control, and copies whatever is neither.
 */
#include "shown_text.h"

#include <cstdio>

namespace fr::tools {
namespace {

// The code point of a bidirectional control at `text[i]` in UTF-8, and its length; 0 if none.
unsigned BidiControlAt(const std::string& text, size_t i, size_t& length) {
  // Reads past the end give 0, so a sequence cut short at the end of the text matches nothing.
  auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
  // Means something only when the code returned is not 0.
  length = at(0) == 0xd8 || at(0) == 0xd9 ? 2 : 3;
  unsigned code = 0;
  if (at(0) == 0xd8 && at(1) == 0x9c) code = 0x061c;
  if (at(0) == 0xe2 && at(1) == 0x80 && (at(2) == 0x8e || at(2) == 0x8f ||
                                         (at(2) >= 0xaa && at(2) <= 0xae)))
    code = 0x2000 + (at(2) - 0x80);
  // E2 81 A6 gives 0x2040 + 0x26 = U+2066.
  if (at(0) == 0xe2 && at(1) == 0x81 && at(2) >= 0xa6 && at(2) <= 0xa9)
    code = 0x2040 + (at(2) - 0x80);
  return code;
}

}  // namespace

std::string EscapeControls(const std::string& text, bool keepLineFeeds) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char escaped[16];
    size_t length = 0;
    if (const unsigned code = BidiControlAt(text, i, length)) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
      out += escaped;
      // The loop's own ++i takes the last byte of the sequence.
      i += length - 1;
      continue;
    }
    // Lies above every byte value, so that a NUL, whose code is 0, is still escaped.
    unsigned control = 0x100;  // none
    if ((byte < 0x20 && !(keepLineFeeds && byte == '\n')) || byte == 0x7f) {
      control = byte;
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // The second byte equals the code point, so C2 9B becomes \x9b; the lead byte is dropped.
      control = static_cast<unsigned char>(text[++i]);  // U+0080 to U+009F in UTF-8
    }
    if (control == 0x100) {
      out += text[i];
      continue;
    }
    std::snprintf(escaped, sizeof escaped, "\\x%02x", control);
    out += escaped;
  }
  return out;
}

}  // namespace fr::tools
