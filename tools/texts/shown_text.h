// Text from outside (file names, what a network client sends) made safe to print on a
// terminal: control characters cannot move the cursor or reorder the line.
#pragma once

#include <string>

namespace fr::tools {

// Control characters as \xNN (C0, DEL and C1 in UTF-8) and the bidirectional controls as
// \uNNNN (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069); line feeds stay when
// `keepLineFeeds`. Other bytes pass as they are, whatever their encoding.
std::string EscapeControls(const std::string& text, bool keepLineFeeds = false);

}  // namespace fr::tools
