// Pictures built the way D-Pixed builds them, for the native and the Windows tests alike.
#pragma once

#include <cstdint>
#include <vector>

#include "dp_records.h"

namespace fr::test {

// An 8-bit palette picture as the host hands it over: a BITMAPINFOHEADER with a 256-entry
// colour table, bottom-up pixel rows padded to 4 bytes, and the two cells.
class TestPicture {
 public:
  TestPicture(int32_t width, int32_t height);
  TestPicture(const TestPicture&) = delete;
  TestPicture& operator=(const TestPicture&) = delete;

  // x from the left, y from the top.
  void Set(int x, int y, uint8_t index);
  uint8_t Get(int x, int y) const;
  // Sets every pixel, row by row from the top, to index(x, y).
  template <typename Index>
  void Fill(Index index) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, static_cast<uint8_t>(index(x, y)));
  }
  RgbQuad* colours() { return reinterpret_cast<RgbQuad*>(bitmap_.data() + sizeof(BitmapInfoHeader)); }
  BitmapInfoHeader* header() { return reinterpret_cast<BitmapInfoHeader*>(bitmap_.data()); }
  uint32_t stride() const { return DibStride(static_cast<uint32_t>(width_ < 0 ? 0 : width_)); }
  std::vector<uint8_t>& pixels() { return pixels_; }

  DPImage image{};

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> bitmap_;
  std::vector<uint8_t> pixels_;
  BitmapCell bitmapCell_;
  PixelCell pixelCell_;
};

}  // namespace fr::test
