// What a successful load leaves in the editor's record, checked alike by the native tests of the
// import and by the Windows tests through frload.dll.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dp_records.h"
#include "test_picture.h"

namespace fr::test {

// The record points at new cells, not at the ones the editor held before; the pixel rows
// start 1068 bytes into the bitmap block (the 40-byte header and 256 colours, and 4 bytes more);
// the header is that of an uncompressed 8-bit bitmap of the given size with nothing else set.
inline void ExpectLoadedImage(const DPImage& image, const void* oldBitmapCell,
                              const void* oldPixelCell, int32_t width, int32_t height) {
  EXPECT_EQ(image.loadCode, 48);
  EXPECT_EQ(image.loadFlag, 1);
  EXPECT_NE(image.bitmapCell, oldBitmapCell);
  EXPECT_NE(image.pixelCell, oldPixelCell);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(*image.pixelCell),
            reinterpret_cast<uintptr_t>(*image.bitmapCell) + 1068);
  const BitmapInfoHeader& info = **image.bitmapCell;
  EXPECT_EQ(info.biSize, 40u);
  EXPECT_EQ(info.biWidth, width);
  EXPECT_EQ(info.biHeight, height);
  EXPECT_EQ(info.biPlanes, 1);
  EXPECT_EQ(info.biBitCount, 8);
  EXPECT_EQ(info.biCompression, 0u);
  EXPECT_EQ(info.biSizeImage, static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
  EXPECT_EQ(info.biXPelsPerMeter, 0);
  EXPECT_EQ(info.biYPelsPerMeter, 0);
  EXPECT_EQ(info.biClrUsed, 0u);
  EXPECT_EQ(info.biClrImportant, 0u);
}

// The loaded indices are those of the saved `picture` (`width` x `height`), cut to the mode's
// bits per pixel, with index 0 filling it out to whole tiles. Fatal when the size is not that.
inline void ExpectPicturePaddedToTiles(const DPImage& image, const TestPicture& picture,
                                       int32_t width, int32_t height, int bitsPerPixel) {
  const int32_t paddedWidth = (width + 7) / 8 * 8;
  const int32_t paddedHeight = (height + 7) / 8 * 8;
  const BitmapInfoHeader& info = **image.bitmapCell;
  ASSERT_EQ(info.biWidth, paddedWidth);
  ASSERT_EQ(info.biHeight, paddedHeight);
  const int mask = (1 << bitsPerPixel) - 1;
  int wrong = 0;
  for (int y = 0; y < paddedHeight; ++y)
    for (int x = 0; x < paddedWidth; ++x) {
      const int expected = x < width && y < height ? picture.Get(x, y) & mask : 0;
      // The bitmap's rows go from the bottom up.
      const size_t at = size_t(paddedHeight - 1 - y) * size_t(paddedWidth) + size_t(x);
      wrong += (*image.pixelCell)[at] != expected;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace fr::test
