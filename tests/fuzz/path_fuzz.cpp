// Path split and join on arbitrary bytes, Shift-JIS and broken double-byte sequences alike:
// nothing is read or written out of bounds, the parts are those of a split made here by whole
// characters, and joining the parts gives the path back. Each input is tried twice: as it
// stands, and with every byte mapped onto lead bytes, trail bytes that look like separators or
// dots, and separators, so that most paths are dense with double-byte characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "sjis_path.h"

namespace {

bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

struct Parts {
  std::string drive, folder, base, extension;
};

// The split by the rules: a drive of two characters ending in a colon, the folder up to the
// last separator, the extension from the last dot after it; a lead byte and the byte after it
// are one character, never a separator or a dot.
Parts ExpectedSplit(const std::string& path) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' && !LeadByte(static_cast<unsigned char>(path[0]))) start = 2;
  size_t folderEnd = start;
  size_t dot = std::string::npos;
  for (size_t i = start; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (LeadByte(c) && i + 1 < path.size()) {
      ++i;
    } else if (c == '\\' || c == '/') {
      folderEnd = i + 1;
      dot = std::string::npos;
    } else if (c == '.') {
      dot = i;
    }
  }
  const size_t extensionStart = dot == std::string::npos ? path.size() : dot;
  return {path.substr(0, start), path.substr(start, folderEnd - start),
          path.substr(folderEnd, extensionStart - folderEnd), path.substr(extensionStart)};
}

// Whether `folder` ends in a separator that is a character of its own.
bool EndsInSeparator(const std::string& folder) {
  bool ends = false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    if (LeadByte(c) && i + 1 < folder.size()) {
      ++i;
      ends = false;
    } else {
      ends = c == '\\' || c == '/';
    }
  }
  return ends;
}

void Check(const std::string& path) {
  fr::PathParts parts;
  if (!fr::SplitPath(path.c_str(), parts)) {
    FUZZ_CHECK(path.size() >= fr::PATH_LIMIT);
    return;
  }
  FUZZ_CHECK(path.size() < fr::PATH_LIMIT);
  const Parts expected = ExpectedSplit(path);
  FUZZ_CHECK(expected.drive == parts.drive);
  FUZZ_CHECK(expected.folder == parts.folder);
  FUZZ_CHECK(expected.base == parts.base);
  FUZZ_CHECK(expected.extension == parts.extension);

  // The split's parts already carry their separator and dot, so the join adds none.
  char joined[fr::PATH_LIMIT];
  FUZZ_CHECK(fr::JoinPath(parts.drive, parts.folder, parts.base, parts.extension, joined));
  FUZZ_CHECK(path == joined);

  // Without them the join supplies a backslash after the folder and a dot before the
  // extension, and refuses what does not fit.
  std::string folder = parts.folder;
  if (EndsInSeparator(folder)) folder.pop_back();
  const std::string extension = expected.extension.empty() ? "" : expected.extension.substr(1);
  std::string expectedJoin = expected.drive + folder;
  if (!folder.empty() && !EndsInSeparator(folder)) expectedJoin += '\\';
  expectedJoin += expected.base;
  if (!extension.empty()) expectedJoin += (extension[0] == '.' ? "" : ".") + extension;
  if (fr::JoinPath(parts.drive, folder.c_str(), parts.base, extension.c_str(), joined))
    FUZZ_CHECK(expectedJoin == joined);
  else
    FUZZ_CHECK(expectedJoin.size() >= fr::PATH_LIMIT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  path = path.substr(0, path.find('\0'));
  Check(path);

  static const unsigned char alphabet[16] = {0x81, 0x9F, 0xE0, 0xFC, 0x5C, 0x2F, 0x2E, 0x3A,
                                             0x80, 0xA0, 0xFD, 0x40, 0x7F, 'a', 0x5C, 0x2E};
  std::string dense;
  for (char c : path) dense.push_back(static_cast<char>(alphabet[static_cast<unsigned char>(c) % 16]));
  Check(dense);
  return 0;
}
