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

bool Append(char (&out)[PATH_LIMIT], size_t& used, const char* text, size_t length) {
  if (used + length >= PATH_LIMIT) return false;
  std::memcpy(out + used, text, length);
  used += length;
  out[used] = '\0';
  return true;
}

}  // namespace

bool SplitPath(const char* path, PathParts& parts) {
  const size_t length = std::strlen(path);
  if (length >= PATH_LIMIT) return false;

  size_t start = 0;
  if (length >= 2 && path[1] == ':' && !IsSjisLeadByte(static_cast<unsigned char>(path[0])))
    start = 2;

  // One pass over whole characters: the last separator, and the last dot after it.
  size_t folderEnd = start;    // one past the last separator
  size_t lastDot = length;     // position of the last dot, or length when none
  for (size_t i = start; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsSjisLeadByte(c) && i + 1 < length) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
      folderEnd = i + 1;
      lastDot = length;
    } else if (c == '.') {
      lastDot = i;
    }
  }

  return CopyPart(path, start, parts.drive) &&
         CopyPart(path + start, folderEnd - start, parts.folder) &&
         CopyPart(path + folderEnd, lastDot - folderEnd, parts.base) &&
         CopyPart(path + lastDot, length - lastDot, parts.extension);
}

bool JoinPath(const char* drive, const char* folder, const char* base, const char* extension,
              char (&out)[PATH_LIMIT]) {
  size_t used = 0;
  out[0] = '\0';
  if (drive[0] != '\0') {
    if (!Append(out, used, drive, 1) || !Append(out, used, ":", 1)) return false;
  }
  const size_t folderLength = std::strlen(folder);
  if (folderLength > 0) {
    if (!Append(out, used, folder, folderLength)) return false;
    // Whether the folder ends in a separator, by whole characters.
    bool endsInSeparator = false;
    for (size_t i = 0; i < folderLength; ++i) {
      const unsigned char c = static_cast<unsigned char>(folder[i]);
      if (IsSjisLeadByte(c) && i + 1 < folderLength) {
        ++i;
        endsInSeparator = false;
        continue;
      }
      endsInSeparator = c == '\\' || c == '/';
    }
    if (!endsInSeparator && !Append(out, used, "\\", 1)) return false;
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
