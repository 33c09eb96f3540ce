// What every picture reader of the tools must give for a picture it accepts, and the round
// trips it must survive: through the tools' writer of the same format and through the host's
// record (the way frconv hands a picture to the plug-ins and takes one back).
#pragma once

#include <string>

#include "fuzz_input.h"
#include "host_picture.h"
#include "picture.h"

namespace fr::fuzz {

inline bool SameColour(const RgbQuad& a, const RgbQuad& b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

inline bool SamePicture(const tools::PalettePicture& a, const tools::PalettePicture& b) {
  if (a.width != b.width || a.height != b.height || a.indices != b.indices) return false;
  if (a.palette.size() != b.palette.size()) return false;
  for (size_t i = 0; i < a.palette.size(); ++i)
    if (!SameColour(a.palette[i], b.palette[i])) return false;
  return true;
}

// The one form it says it has, filled to the picture's size.
inline void CheckSourcePicture(const tools::SourcePicture& picture) {
  FUZZ_CHECK(picture.width > 0 && picture.width <= tools::PICTURE_MAX_EACH_WAY);
  FUZZ_CHECK(picture.height > 0 && picture.height <= tools::PICTURE_MAX_EACH_WAY);
  const size_t pixels = size_t(picture.width) * size_t(picture.height);
  if (picture.hasPalette) {
    FUZZ_CHECK(!picture.palette.empty() && picture.palette.size() <= tools::PICTURE_MAX_COLOURS);
    FUZZ_CHECK(picture.paletteAlpha.size() == picture.palette.size());
    FUZZ_CHECK(picture.indices.size() == pixels);
    FUZZ_CHECK(picture.rgba.empty());
    return;
  }
  FUZZ_CHECK(picture.palette.empty() && picture.paletteAlpha.empty() && picture.indices.empty());
  FUZZ_CHECK(picture.rgba.size() == pixels * 4);
  if (picture.grey)
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
      FUZZ_CHECK(picture.rgba[i] == picture.rgba[i + 1] && picture.rgba[i] == picture.rgba[i + 2]);
}

inline tools::PalettePicture PaletteOf(const tools::SourcePicture& picture) {
  tools::PalettePicture palette;
  palette.width = picture.width;
  palette.height = picture.height;
  palette.palette = picture.palette;
  palette.indices = picture.indices;
  palette.indexZeroTransparent = picture.paletteAlpha[0] == 0;
  return palette;
}

inline void CheckAcceptedPicture(const tools::PalettePicture& picture) {
  FUZZ_CHECK(picture.width > 0 && picture.width <= tools::PICTURE_MAX_EACH_WAY);
  FUZZ_CHECK(picture.height > 0 && picture.height <= tools::PICTURE_MAX_EACH_WAY);
  FUZZ_CHECK(uint64_t(picture.width) * uint64_t(picture.height) <= tools::PICTURE_MAX_PIXELS);
  FUZZ_CHECK(picture.indices.size() == size_t(picture.width) * size_t(picture.height));
  FUZZ_CHECK(!picture.palette.empty() && picture.palette.size() <= tools::PICTURE_MAX_COLOURS);

  // Into the host's record and back: the same indices, the colour table filled up to 256.
  tools::HostPicture host(picture);
  tools::PalettePicture back;
  std::string error;
  FUZZ_CHECK(tools::PictureFromHostImage(host.image, back, error));
  FUZZ_CHECK(back.width == picture.width && back.height == picture.height);
  FUZZ_CHECK(back.indices == picture.indices);
  FUZZ_CHECK(back.palette.size() == 256);
  for (size_t i = 0; i < back.palette.size(); ++i) {
    const RgbQuad want = i < picture.palette.size() ? picture.palette[i] : RgbQuad{};
    FUZZ_CHECK(SameColour(back.palette[i], want));
  }
}

}  // namespace fr::fuzz
