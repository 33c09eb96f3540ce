// A palette picture as the tools read and write it: indices top row first, one byte each, and
// the colour table as the file holds it. Readers take bytes, never a file, so that a fuzzer
// can drive them; every size is checked against the input before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "dp_records.h"
#include "fr_format.h"

namespace fr::tools {

// The readers refuse, from the file's header and before allocating anything, pictures of more
// pixels than the largest FR picture (255 tiles each way). Either side alone may be longer, up
// to PICTURE_MAX_EACH_WAY, so that a picture too wide or too tall for FR still reaches the
// plug-in, whose own refusal a host must be able to show.
constexpr int32_t PICTURE_MAX_EACH_WAY = 16384;
constexpr uint64_t PICTURE_MAX_PIXELS = uint64_t{FR_MAX_PIXELS_EACH_WAY} * FR_MAX_PIXELS_EACH_WAY;
constexpr size_t PICTURE_MAX_COLOURS = 256;

struct PalettePicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<RgbQuad> palette;  // 1 to 256 entries
  std::vector<uint8_t> indices;  // width * height, row 0 at the top
  // Palette entry 0 stands for "transparent" (FR modes 2, 6 and 7); a PNG writer marks it so.
  bool indexZeroTransparent = false;

  uint8_t At(int32_t x, int32_t y) const { return indices[size_t(y) * size_t(width) + size_t(x)]; }
  uint8_t HighestIndex() const;
};

// A picture as its file holds it, before it is turned into palette indices: either indices
// into the file's colour table (palette PNG, palette BMP) or one colour per pixel (grey, RGB
// and RGBA PNG, 24- and 32-bit BMP). The readers fill exactly one of the two forms.
struct SourcePicture {
  int32_t width = 0;
  int32_t height = 0;
  bool hasPalette = false;
  // With a palette: the file's colour table, each entry's alpha (255 where the file gives
  // none, as a PNG tRNS chunk may for some entries), and one index per pixel, row 0 at the top.
  std::vector<RgbQuad> palette;
  std::vector<uint8_t> paletteAlpha;  // as many entries as `palette`
  std::vector<uint8_t> indices;       // width * height
  // Without: red, green, blue, alpha for each pixel, row 0 at the top (width * height * 4).
  std::vector<uint8_t> rgba;
  // The file stores grey levels (PNG colour types 0 and 4): every colour has R = G = B.
  bool grey = false;
};

// Whether width and height are acceptable to a reader; `error` says why not.
bool CheckPictureSize(int64_t width, int64_t height, std::string& error);

// Runs a reader's `decode`, which fills `picture` once the header has passed. When it fails,
// or memory runs out on the way, `picture` is left empty with the reason in `error`.
template <typename Decode>
bool DecodeOrClear(SourcePicture& picture, std::string& error, Decode decode) {
  try {
    if (decode()) return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  picture = SourcePicture{};
  return false;
}

// The palette form of a picture read with a colour table: its size, entries and indices moved
// over, entry 0 transparent where the file made it so.
void MoveToPaletteForm(SourcePicture& source, PalettePicture& picture);

}  // namespace fr::tools
