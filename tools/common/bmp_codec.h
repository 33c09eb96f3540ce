// Windows bitmap files with a colour table: 1, 2, 4 and 8 bits per pixel, uncompressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace fr::tools {

// Reads a palette BMP (BITMAPCOREHEADER, BITMAPINFOHEADER or its V4/V5 successors; rows
// bottom-up or top-down). False with a one-line reason in `error` for anything else,
// including pictures without a colour table and RLE compression.
bool ReadBmp(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error);

// An 8-bit bottom-up BMP with the picture's whole colour table.
std::vector<uint8_t> WriteBmp(const PalettePicture& picture);

}  // namespace fr::tools
