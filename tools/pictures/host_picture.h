// The picture as the editor hands it to a plug-in, and back: a DPImage whose bitmap cell
// reaches a BITMAPINFOHEADER followed by a 256-entry colour table in one block, and whose
// pixel cell reaches bottom-up 8-bit rows padded to 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dp_records.h"
#include "picture.h"

namespace fr::tools {

constexpr size_t HOST_COLOUR_TABLE_ENTRIES = 256;

class HostPicture {
 public:
  // transparentIndex: the editor's transparent palette entry (255: none).
  explicit HostPicture(const PalettePicture& picture, int32_t transparentIndex = 255);
  HostPicture(const HostPicture&) = delete;
  HostPicture& operator=(const HostPicture&) = delete;

  DPImage image{};

 private:
  std::vector<uint32_t> bitmap_;  // words, so that the header is aligned
  std::vector<uint8_t> pixels_;
  BitmapCell bitmapCell_;
  PixelCell pixelCell_;
};

// What a plug-in handed back in `image`, read as a host reads it: an 8-bit bitmap of at most
// 256 colours whose rows the pixel cell reaches. False with the reason in `error` when the
// record does not describe one.
bool PictureFromHostImage(const DPImage& image, PalettePicture& picture, std::string& error);

}  // namespace fr::tools
