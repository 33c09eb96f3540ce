// The one entry point for pictures of either file kind, PNG or BMP (the picture-file library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture.h"

namespace fr::tools {

// Reads a PNG or BMP file in any of the forms that SourcePicture holds, telling them apart by
// their first bytes. False with a one-line reason in `error` (what is wrong and, where there is
// one, what to do) for damaged files and for forms no FR picture can come from (16-bit PNG
// channels, say).
bool ReadSourcePicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                       std::string& error);

}  // namespace fr::tools
