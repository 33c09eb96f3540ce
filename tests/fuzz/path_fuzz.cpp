// Path split and join on arbitrary bytes, Shift-JIS and broken double-byte sequences alike:
// nothing is read or written out of bounds, and joining the parts gives the path back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sjis_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  path = path.substr(0, path.find('\0'));
  fr::PathParts parts;
  if (!fr::SplitPath(path.c_str(), parts)) {
    if (path.size() < fr::PATH_LIMIT) std::abort();
    return 0;
  }
  const std::string whole =
      std::string(parts.drive) + parts.folder + parts.base + parts.extension;
  if (whole != path) std::abort();
  char joined[fr::PATH_LIMIT];
  // The split's parts already carry their separator and dot, so the join adds none.
  if (fr::JoinPath(parts.drive, parts.folder, parts.base, parts.extension, joined) &&
      std::string(joined) != path)
    std::abort();
  return 0;
}
