/*
 * Cuts a path into drive, folder, base and extension and joins such parts again, under POSIX or
 * backslash rules. SplitPath takes three offsets from LocatePathParts and copies what lies between
 * them, so the parts laid end to end give the path back. JoinPath appends to one fixed buffer and
 * supplies a colon, separator or dot where needed. Under ShiftJis rules the scans step over whole
 * characters, since a second byte can equal a backslash (0x5C).
 */
#include "sjis_path.h"

#include <cstring>

namespace fr {

namespace {

bool CopyPart(const char* from, size_t length, char (&to)[PATH_LIMIT]) {
  if (length >= PATH_LIMIT) return false;
  std::memcpy(to, from, length);
  to[length] = '\0';
  return true;
}

// `used` leaves out the terminator, so at most PATH_LIMIT - 1 bytes fit. A refused append changes
// neither `out` nor `used`.
bool Append(char (&out)[PATH_LIMIT], size_t& used, const char* text, size_t length) {
  if (used + length >= PATH_LIMIT) return false;
  std::memcpy(out + used, text, length);
  used += length;
  out[used] = '\0';
  return true;
}

// For "/a/.fr.x" the name starts at 3, the search for dots at 4, and the result is {0, 3, 6}: base
// ".fr", extension ".x".
PathSpans LocatePosixParts(const char* path, size_t length) {
  size_t folderEnd = 0;
  for (size_t i = 0; i < length; ++i)
    if (path[i] == '/') folderEnd = i + 1;
  // Dots that begin the name belong to it: ".fr" and ".." are names without an extension.
  size_t nameStart = folderEnd;
  while (nameStart < length && path[nameStart] == '.') ++nameStart;
  size_t lastDot = length;
  for (size_t i = nameStart; i < length; ++i)
    if (path[i] == '.') lastDot = i;
  return PathSpans{0, folderEnd, lastDot};
}

// Whether `c` begins a double-byte character under `rules`.
bool IsLeadByte(unsigned char c, PathRules rules) {
  return rules == PathRules::ShiftJis && IsSjisLeadByte(c);
}

}  // namespace

PathSpans LocatePathParts(const char* path, size_t length, PathRules rules) {
  if (rules == PathRules::PosixBytes) return LocatePosixParts(path, length);
  size_t start = 0;
  if (length >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0]), rules))
    start = 2;

  // One pass over whole characters: the last separator, and the last dot after it.
  size_t folderEnd = start;    // one past the last separator
  size_t lastDot = length;     // position of the last dot, or length when none
  for (size_t i = start; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte that ends the path has no partner and is handled as a single byte.
    if (IsLeadByte(c, rules) && i + 1 < length) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
      folderEnd = i + 1;
      // A dot seen so far was in a folder name: "C:\a.b\c" gives {2, 7, 8}, an empty extension.
      lastDot = length;
    } else if (c == '.') {
      lastDot = i;
    }
  }
  return PathSpans{start, folderEnd, lastDot};
}

// `length` must be at least 1. The scan runs from the start because the last byte alone does not
// tell whether it is half of a character.
bool EndsInPathSeparator(const char* folder, size_t length, PathRules rules) {
  if (rules == PathRules::PosixBytes) return folder[length - 1] == '/';
  bool endsInSeparator = false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    if (IsLeadByte(c, rules) && i + 1 < length) {
      ++i;
      endsInSeparator = false;
      continue;
    }
    endsInSeparator = c == '\\' || c == '/';
  }
  return endsInSeparator;
}

bool SplitPath(const char* path, PathParts& parts, PathRules rules) {
  const size_t length = std::strlen(path);
  // This bound also guarantees that each part fits its own buffer.
  if (length >= PATH_LIMIT) return false;
  const PathSpans spans = LocatePathParts(path, length, rules);
  return CopyPart(path, spans.folderStart, parts.drive) &&
         CopyPart(path + spans.folderStart, spans.baseStart - spans.folderStart, parts.folder) &&
         CopyPart(path + spans.baseStart, spans.extensionStart - spans.baseStart, parts.base) &&
         CopyPart(path + spans.extensionStart, length - spans.extensionStart, parts.extension);
}

// On false, `out` may hold the beginning of the path.
bool JoinPath(const char* drive, const char* folder, const char* base, const char* extension,
              char (&out)[PATH_LIMIT], PathRules rules) {
  size_t used = 0;
  out[0] = '\0';
  if (drive[0] != '\0') {
    // Just the first byte of `drive` is used, so "C" and "C:" give the same result.
    if (!Append(out, used, drive, 1) || !Append(out, used, ":", 1)) return false;
  }
  const size_t folderLength = std::strlen(folder);
  if (folderLength > 0) {
    if (!Append(out, used, folder, folderLength)) return false;
    const char* separator = rules == PathRules::PosixBytes ? "/" : "\\";
    if (!EndsInPathSeparator(folder, folderLength, rules) && !Append(out, used, separator, 1))
      return false;
  }
  if (!Append(out, used, base, std::strlen(base))) return false;
  const size_t extensionLength = std::strlen(extension);
  if (extensionLength > 0) {
    if (extension[0] != '.' && !Append(out, used, ".", 1)) return false;
    if (!Append(out, used, extension, extensionLength)) return false;
  }
  return true;
}

}  // namespace fr
