// What every picture reader of the tools must give for a picture it accepts, and the round
// trips it must survive: through the tools' writer of the same format and through the host's
// record (the way frconv hands a picture to the plug-ins and takes one back).
#pragma once

#include <string>

#include "fuzz_input.h"
#include "host_picture.h"
#include "picture.h"

namespace fr::fuzz {

inline bool SamePicture(const tools::PalettePicture& a, const tools::PalettePicture& b) {
  if (a.width != b.width || a.height != b.height || a.indices != b.indices) return false;
  if (a.palette.size() != b.palette.size()) return false;
  for (size_t i = 0; i < a.palette.size(); ++i)
    if (a.palette[i].rgbBlue != b.palette[i].rgbBlue || a.palette[i].rgbGreen != b.palette[i].rgbGreen ||
        a.palette[i].rgbRed != b.palette[i].rgbRed)
      return false;
  return true;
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
    FUZZ_CHECK(back.palette[i].rgbBlue == want.rgbBlue && back.palette[i].rgbGreen == want.rgbGreen &&
               back.palette[i].rgbRed == want.rgbRed);
  }
}

}  // namespace fr::fuzz
