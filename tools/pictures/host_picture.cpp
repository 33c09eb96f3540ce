/*
 * Lays a palette picture out in memory as a DPImage with bitmap and pixel cells, and copies such a
 * record back into a palette picture. Both directions flip the rows, since the record's are
 * bottom-up and the picture's top-down. The record only points into the HostPicture that built it,
 * so that object must outlive every use of its `image`.
 */
#include "host_picture.h"

#include <cstring>

namespace fr::tools {

HostPicture::HostPicture(const PalettePicture& picture, int32_t transparentIndex) {
  const uint32_t width = static_cast<uint32_t>(picture.width);
  const uint32_t height = static_cast<uint32_t>(picture.height);
  const uint32_t stride = DibStride(width);
  // With the 40-byte header this is 1064 bytes, or 266 words. The zero fill also settles the
  // header fields not set below, uncompressed among them, and leaves unused colours black.
  bitmap_.assign((sizeof(BitmapInfoHeader) + HOST_COLOUR_TABLE_ENTRIES * sizeof(RgbQuad)) / 4, 0);
  auto* header = reinterpret_cast<BitmapInfoHeader*>(bitmap_.data());
  header->biSize = sizeof(BitmapInfoHeader);
  header->biWidth = picture.width;
  header->biHeight = picture.height;
  header->biPlanes = 1;
  header->biBitCount = 8;
  header->biSizeImage = stride * height;
  header->biClrUsed = HOST_COLOUR_TABLE_ENTRIES;
  auto* colours = reinterpret_cast<RgbQuad*>(header + 1);
  for (size_t i = 0; i < picture.palette.size() && i < HOST_COLOUR_TABLE_ENTRIES; ++i)
    colours[i] = picture.palette[i];

  pixels_.assign(size_t{stride} * height, 0);
  // A picture of no columns has no rows to copy, and no buffers to copy them between.
  for (uint32_t y = 0; width > 0 && y < height; ++y)
    std::memcpy(pixels_.data() + size_t{height - 1 - y} * stride,
                picture.indices.data() + size_t{y} * width, width);

  // The record points to these members, and they to the buffers: a moved object or a resized
  // vector would leave the record dangling.
  bitmapCell_ = header;
  pixelCell_ = pixels_.data();
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  image.transparentIndex = transparentIndex;
  image.transparentIndex2 = transparentIndex;
  image.bitmapCell = &bitmapCell_;
  image.pixelCell = &pixelCell_;
}

// `picture` is untouched when this fails, as every check precedes the first write. The pixel block
// must hold stride * height bytes; biSizeImage is not consulted.
bool PictureFromHostImage(const DPImage& image, PalettePicture& picture, std::string& error) {
  // Each cell is a pointer to a pointer, so both levels are tested before the header is read.
  if (image.bitmapCell == nullptr || image.pixelCell == nullptr || *image.bitmapCell == nullptr ||
      *image.pixelCell == nullptr) {
    error = "the record holds no bitmap";
    return false;
  }
  const BitmapInfoHeader& header = **image.bitmapCell;
  if (header.biSize < sizeof(BitmapInfoHeader) || header.biBitCount != 8 ||
      header.biCompression != 0) {
    error = "the bitmap is not an uncompressed 8-bit bitmap";
    return false;
  }
  // A bitmap of no pixels is what an FR file of zero tiles loads as.
  if (header.biWidth < 0 || header.biHeight < 0 || header.biWidth > PICTURE_MAX_EACH_WAY ||
      header.biHeight > PICTURE_MAX_EACH_WAY) {
    error = "the bitmap's size " + std::to_string(header.biWidth) + " x " +
            std::to_string(header.biHeight) + " is out of range";
    return false;
  }
  const uint32_t colours = header.biClrUsed == 0 ? 256 : header.biClrUsed;
  if (colours > HOST_COLOUR_TABLE_ENTRIES) {
    error = "the bitmap's colour table claims " + std::to_string(colours) + " entries";
    return false;
  }
  // The table is found by the header's own size, so a header longer than BitmapInfoHeader works
  // too.
  const auto* table =
      reinterpret_cast<const RgbQuad*>(reinterpret_cast<const uint8_t*>(&header) + header.biSize);
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t height = static_cast<uint32_t>(header.biHeight);
  const uint32_t stride = DibStride(width);
  picture.width = header.biWidth;
  picture.height = header.biHeight;
  picture.palette.resize(colours);
  for (uint32_t i = 0; i < colours; ++i)
    picture.palette[i] = RgbQuad{table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed, 0};
  picture.indices.assign(size_t{width} * height, 0);
  const uint8_t* rows = *image.pixelCell;
  // A bitmap of no columns leaves `indices` without a buffer to point into.
  for (uint32_t y = 0; width > 0 && y < height; ++y)
    std::memcpy(picture.indices.data() + size_t{y} * width, rows + size_t{height - 1 - y} * stride,
                width);
  return true;
}

}  // namespace fr::tools
