// Windows bitmap files: colour tables of 1, 2, 4 and 8 bits per pixel (uncompressed, RLE4
// and RLE8), and 24- and 32-bit colour (BI_RGB, BI_BITFIELDS with 8 bits per channel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace fr::tools {

bool IsBmp(const uint8_t* bytes, size_t size);

// Reads a BMP (BITMAPCOREHEADER, BITMAPINFOHEADER or its V2-V5 successors; rows bottom-up
// or top-down) into `picture`: palette form for colour tables, one colour per pixel for 24
// and 32 bits (alpha 255, or the file's alpha channel when its header gives an alpha mask).
// The picture's size is checked against the limit and the file's length before anything is
// allocated. False with a one-line reason in `error` otherwise.
bool ReadBmpPicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                    std::string& error);

// Reads a BMP with a colour table only, as ReadBmpPicture does; colour BMPs are refused.
bool ReadBmp(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error);

// An 8-bit bottom-up BMP with the picture's whole colour table.
std::vector<uint8_t> WriteBmp(const PalettePicture& picture);

}  // namespace fr::tools
