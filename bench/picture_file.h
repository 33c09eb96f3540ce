// What the benchmark programs share: the picture they time written as an 8-bit PNG file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "png_codec.h"

namespace bench {

// 0 when `picture` is in the file `path` as an 8-bit palette PNG; 1, said on standard error in
// `program`'s name where there is a reason, when it could not be written.
inline int WritePngFile(const fr::tools::PalettePicture& picture, const char* path,
                        const char* program) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!fr::tools::WritePng(picture, 8, bytes, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}

}  // namespace bench
