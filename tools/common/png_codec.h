// PNG files with a palette (colour type 3) through libpng: 1, 2, 4 and 8 bits per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace fr::tools {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Reads a palette PNG, interlaced or not. False with a one-line reason in `error` for
// anything else (grey, true-colour, damaged or over-large pictures).
bool ReadPng(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error);

// A palette PNG of `bitDepth` bits per pixel (1, 2, 4 or 8) with the picture's colour table.
// Every index must fit the depth and the table must fit it too; false otherwise.
bool WritePng(const PalettePicture& picture, int bitDepth, std::vector<uint8_t>& out,
              std::string& error);

}  // namespace fr::tools
