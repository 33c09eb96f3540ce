// The one entry point for pictures of either file kind.
#include "bmp_codec.h"
#include "picture_reader.h"
#include "png_codec.h"

namespace fr::tools {

bool ReadSourcePicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                       std::string& error) {
  if (IsBmp(bytes, size)) return ReadBmpPicture(bytes, size, picture, error);
  if (IsPng(bytes, size)) return ReadPngPicture(bytes, size, picture, error);
  picture = SourcePicture{};
  error = "not a PNG or BMP picture";
  return false;
}

}  // namespace fr::tools
