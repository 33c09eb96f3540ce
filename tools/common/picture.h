// A palette picture as the tools read and write it: indices top row first, one byte each, and
// the colour table as the file holds it. Readers take bytes, never a file, so that a fuzzer
// can drive them; every size is checked against the input before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dp_records.h"

namespace fr::tools {

// Pictures beyond these are refused by the readers. They lie well above what an FR file can
// hold (2040 each way), so that the plug-ins' own refusal of large pictures can be shown.
constexpr int32_t PICTURE_MAX_EACH_WAY = 16384;
constexpr uint64_t PICTURE_MAX_PIXELS = uint64_t{16} << 20;
constexpr size_t PICTURE_MAX_COLOURS = 256;

struct PalettePicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<RgbQuad> palette;  // 1 to 256 entries
  std::vector<uint8_t> indices;  // width * height, row 0 at the top

  uint8_t At(int32_t x, int32_t y) const { return indices[size_t(y) * size_t(width) + size_t(x)]; }
  uint8_t HighestIndex() const;
};

// Whether width and height are acceptable to a reader; `error` says why not.
bool CheckPictureSize(int64_t width, int64_t height, std::string& error);

}  // namespace fr::tools
