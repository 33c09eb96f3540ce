/*
 * Small helpers shared by the picture readers and writers: a size check made before decoding, and
 * the step from a source picture to its palette form.
 */
#include "picture.h"

#include <utility>

namespace fr::tools {

uint8_t PalettePicture::HighestIndex() const {
  // Branch-free, so that the compiler turns it into a vector maximum: a converter run is
  // otherwise spent largely here.
  uint8_t highest = 0;
  for (uint8_t index : indices) highest = index > highest ? index : highest;
  return highest;
}

// Leaves `source` without its palette and indices. Only an alpha of exactly 0 makes entry 0
// transparent; 128 would not.
void MoveToPaletteForm(SourcePicture& source, PalettePicture& picture) {
  picture.width = source.width;
  picture.height = source.height;
  picture.palette = std::move(source.palette);
  picture.indices = std::move(source.indices);
  picture.indexZeroTransparent = !source.paletteAlpha.empty() && source.paletteAlpha[0] == 0;
}

bool CheckPictureSize(int64_t width, int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
            ")";
    return false;
  }
  // Each side is limited first, then the area, multiplied in 64 bits so that it cannot overflow.
  if (width > PICTURE_MAX_EACH_WAY || height > PICTURE_MAX_EACH_WAY ||
      uint64_t(width) * uint64_t(height) > PICTURE_MAX_PIXELS) {
    error = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels; FR pictures are at most " + std::to_string(FR_MAX_PIXELS_EACH_WAY) +
            " pixels (" + std::to_string(FR_MAX_TILES_EACH_WAY) + " tiles) each way";
    return false;
  }
  return true;
}

}  // namespace fr::tools
