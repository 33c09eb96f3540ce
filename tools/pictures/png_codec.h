// PNG files through libspng. Reading takes every form an FR picture can come from: palette
// (1, 2, 4, 8 bits, with tRNS), grey (1, 2, 4, 8 bits, with tRNS or alpha), RGB and RGBA of
// 8 bits per channel, interlaced or not. Writing gives palette PNGs of 1, 2, 4 or 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace fr::tools {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Any chunk but the image data may hold at most this much, and all of them together at most
// PNG_ANCILLARY_TOTAL_MAX: colour profiles and texts are allowed for, nothing more.
constexpr size_t PNG_CHUNK_MAX = size_t{4} << 20;
constexpr size_t PNG_ANCILLARY_TOTAL_MAX = size_t{8} << 20;

bool IsPng(const uint8_t* bytes, size_t size);

// Reads a PNG in any of the forms above into `picture` (palette form for colour type 3, one
// colour per pixel otherwise). False with a one-line reason in `error` for damaged files,
// 16-bit channels and pictures larger than an FR picture can be. Every chunk's length is
// checked against the file and the picture's size against the limit before anything is
// allocated, and inflating stops once the last row is complete.
bool ReadPngPicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                    std::string& error);

// Reads a palette PNG only, as ReadPngPicture does; other colour types are refused.
bool ReadPng(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error);

// A palette PNG of `bitDepth` bits per pixel (1, 2, 4 or 8) with the picture's colour table,
// and a tRNS chunk making entry 0 fully transparent when `indexZeroTransparent` is set.
// Every index must fit the depth and the table must fit it too; false otherwise.
bool WritePng(const PalettePicture& picture, int bitDepth, std::vector<uint8_t>& out,
              std::string& error);

}  // namespace fr::tools
