/*
 * Builds an 8-bit picture in two buffers, the header with its grey palette and the pixel rows, and
 * points `image` at them through two pointer cells. `image` is therefore good only while the
 * picture lives.
 */
#include "test_picture.h"

namespace fr::test {

// A zero or negative side counts as 0 here, and the one extra byte keeps the pixel buffer from
// being empty.
TestPicture::TestPicture(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      bitmap_(sizeof(BitmapInfoHeader) + 256 * sizeof(RgbQuad)),
      pixels_(size_t{DibStride(width < 0 ? 0 : static_cast<uint32_t>(width))} *
                  static_cast<size_t>(height < 0 ? 0 : height) +
              1) {
  BitmapInfoHeader* h = header();
  h->biSize = sizeof(BitmapInfoHeader);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  for (int i = 0; i < 256; ++i) {
    const uint8_t level = static_cast<uint8_t>(255 - i);
    colours()[i] = RgbQuad{level, level, level, 0};
  }
  bitmapCell_ = h;
  pixelCell_ = pixels_.data();
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  image.transparentIndex = 255;
  image.transparentIndex2 = 255;
  image.bitmapCell = &bitmapCell_;
  image.pixelCell = &pixelCell_;
}

void TestPicture::Set(int x, int y, uint8_t index) {
  // Rows lie bottom-up: with width 5 (stride 8) and height 3, (2, 0) is byte 8 * 2 + 2 = 18.
  pixels_[size_t{stride()} * static_cast<size_t>(height_ - 1 - y) + static_cast<size_t>(x)] = index;
}

uint8_t TestPicture::Get(int x, int y) const {
  return pixels_[size_t{DibStride(static_cast<uint32_t>(width_))} * static_cast<size_t>(height_ - 1 - y) +
                 static_cast<size_t>(x)];
}

}  // namespace fr::test
