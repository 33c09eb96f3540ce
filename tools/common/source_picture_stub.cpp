// TEMPORARY until the picture readers land: palette PNG and BMP through the palette readers.
#include "bmp_codec.h"
#include "png_codec.h"

#include <cstring>

namespace fr::tools {

// On failure `picture` stays as the caller passed it: it is reset and filled only after a palette
// reader has succeeded.
bool ReadSourcePicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                       std::string& error) {
  PalettePicture palette;
  bool ok = false;
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    ok = ReadBmp(bytes, size, palette, error);
  else if (size >= sizeof PNG_SIGNATURE && std::memcmp(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0)
    ok = ReadPng(bytes, size, palette, error);
  else
    error = "not a PNG or BMP picture";
  if (!ok) return false;
  picture = SourcePicture{};
  picture.width = palette.width;
  picture.height = palette.height;
  picture.hasPalette = true;
  picture.palette = palette.palette;
  // `paletteAlpha` must have as many entries as `palette`, here all opaque.
  picture.paletteAlpha.assign(palette.palette.size(), 255);
  // Moved rather than copied, as the local picture ends with this call.
  picture.indices = std::move(palette.indices);
  return true;
}

}  // namespace fr::tools
