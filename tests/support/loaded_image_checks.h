// What a successful load leaves in the editor's record, checked alike by the native tests of the
// import and by the Windows tests through frload.dll.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dp_records.h"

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

}  // namespace fr::test
