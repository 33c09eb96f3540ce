// Splitting and joining paths. The plug-ins' Windows paths split the way the platform
// run-time does in the Shift-JIS code page: the second byte of a double-byte character is
// never a separator or a dot. Native POSIX paths (frconv on Linux) are plain bytes with '/'
// as the only separator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fr {

constexpr size_t PATH_LIMIT = 260;  // bytes, terminator included

constexpr bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

enum class PathRules : uint8_t {
  ShiftJis,    // drive letter, \ or / separators, double-byte characters kept whole
  PosixBytes,  // no drive, / alone separates, a name's leading dot is no extension
  WindowsBytes,  // drive letter, \ or / separators, every byte a character of its own
};

struct PathParts {
  char drive[PATH_LIMIT];   // "C:" or empty
  char folder[PATH_LIMIT];  // up to and including the last \ or /, or empty
  char base[PATH_LIMIT];
  char extension[PATH_LIMIT];  // from the last dot, dot included, or empty
};

// Where the parts of a path of any length lie: the drive is [0, folderStart), the folder
// [folderStart, baseStart), the base name [baseStart, extensionStart) and the extension from
// extensionStart to the end. SplitPath copies these spans.
struct PathSpans {
  size_t folderStart;
  size_t baseStart;
  size_t extensionStart;
};
PathSpans LocatePathParts(const char* path, size_t length, PathRules rules);

// Whether the folder ends in a separator, by whole characters.
bool EndsInPathSeparator(const char* folder, size_t length, PathRules rules);

// False when the path or one of its parts does not fit PATH_LIMIT; `parts` is then unusable.
bool SplitPath(const char* path, PathParts& parts, PathRules rules = PathRules::ShiftJis);

// drive + folder (with a separator added unless it ends in one: a backslash, or a slash under
// PosixBytes) + base + extension (with a dot added unless it starts with one; nothing when
// empty). False when it does not fit.
bool JoinPath(const char* drive, const char* folder, const char* base, const char* extension,
              char (&out)[PATH_LIMIT], PathRules rules = PathRules::ShiftJis);

}  // namespace fr
