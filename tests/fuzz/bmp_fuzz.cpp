// The tools' BMP reader on arbitrary files. A picture it accepts is well formed in the one
// form it says it has; a palette picture survives the host's record and reads back the same
// after the tools' BMP writer; a refusal says why. For the common uncompressed files (a
// 40-, 108- or 124-byte header; 1, 2, 4, 8 or 24 bits, or 32 bits with the short header) a
// second reader, written here as plainly as can be, must agree: the same files accepted,
// with the same colours and pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "picture_check.h"

namespace {

struct PlainBmp {
  int64_t width = 0, height = 0;
  bool palette = false;
  std::vector<uint8_t> colours;  // red, green, blue of each entry
  std::vector<uint8_t> pixels;   // an index each, or red, green, blue, alpha
};

uint32_t Le(const uint8_t* file, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file[at + size_t(i)];
  return value;
}

// The files the plain reader knows, whether or not they are sound.
bool InPlainDomain(const uint8_t* file, size_t size) {
  if (size < 54 || file[0] != 'B' || file[1] != 'M') return false;
  const uint32_t headerSize = Le(file, 14, 4), bits = Le(file, 28, 2), compression = Le(file, 30, 4);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return false;
  if (compression != 0) return false;
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 24 ||
         (bits == 32 && headerSize == 40);
}

// Pixel by pixel from the file's first byte, each looked up afresh.
bool ReadPlainBmp(const uint8_t* file, size_t size, PlainBmp& bmp) {
  const uint32_t headerSize = Le(file, 14, 4), bits = Le(file, 28, 2);
  const uint64_t offset = Le(file, 10, 4);
  bmp.width = int32_t(Le(file, 18, 4));
  const int64_t storedHeight = int32_t(Le(file, 22, 4));
  bmp.height = storedHeight < 0 ? -storedHeight : storedHeight;
  if (bmp.width < 1 || bmp.height < 1 || bmp.width > 2040 || bmp.height > 2040) return false;
  uint64_t tableEnd = 14 + uint64_t(headerSize);
  if (bits <= 8) {
    bmp.palette = true;
    const uint32_t used = Le(file, 46, 4);
    const uint64_t count = used == 0 ? uint64_t{1} << bits : used;
    if (count > 256) return false;
    if (tableEnd + 4 * count > size) return false;
    for (uint64_t i = 0; i < count; ++i) {
      const size_t at = size_t(tableEnd + 4 * i);
      bmp.colours.insert(bmp.colours.end(), {file[at + 2], file[at + 1], file[at]});
    }
    tableEnd += 4 * count;
  }
  if (offset < tableEnd || offset > size) return false;
  const uint64_t stride = (uint64_t(bmp.width) * bits + 31) / 32 * 4;
  if (offset + stride * uint64_t(bmp.height) > size) return false;
  for (int64_t y = 0; y < bmp.height; ++y) {
    const int64_t fileRow = storedHeight > 0 ? bmp.height - 1 - y : y;
    const uint64_t rowStart = offset + stride * uint64_t(fileRow);
    for (int64_t x = 0; x < bmp.width; ++x) {
      const uint64_t bit = rowStart * 8 + uint64_t(x) * bits;
      const uint8_t* p = file + bit / 8;
      if (bits <= 8) {
        bmp.pixels.push_back(uint8_t((p[0] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)));
      } else {
        bmp.pixels.insert(bmp.pixels.end(), {p[2], p[1], p[0], 255});
      }
    }
  }
  return true;
}

void CompareWithPlain(const uint8_t* file, size_t size, bool accepted,
                      const fr::tools::SourcePicture& picture) {
  PlainBmp plain;
  FUZZ_CHECK(ReadPlainBmp(file, size, plain) == accepted);
  if (!accepted) return;
  FUZZ_CHECK(plain.width == picture.width && plain.height == picture.height);
  FUZZ_CHECK(plain.palette == picture.hasPalette);
  if (!plain.palette) {
    FUZZ_CHECK(plain.pixels == picture.rgba);
    return;
  }
  FUZZ_CHECK(plain.pixels == picture.indices);
  FUZZ_CHECK(plain.colours.size() == 3 * picture.palette.size());
  for (size_t i = 0; i < picture.palette.size(); ++i)
    FUZZ_CHECK(plain.colours[3 * i] == picture.palette[i].rgbRed &&
               plain.colours[3 * i + 1] == picture.palette[i].rgbGreen &&
               plain.colours[3 * i + 2] == picture.palette[i].rgbBlue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fr::fuzz::OwnedInput input(data, size);
  fr::tools::SourcePicture picture;
  std::string error;
  const bool accepted = fr::tools::ReadBmpPicture(input.data(), input.size(), picture, error);
  FUZZ_CHECK(accepted || !error.empty());
  if (InPlainDomain(input.data(), input.size())) CompareWithPlain(input.data(), input.size(), accepted, picture);
  if (!accepted) return 0;
  fr::fuzz::CheckSourcePicture(picture);
  if (!picture.hasPalette) return 0;
  const fr::tools::PalettePicture palette = fr::fuzz::PaletteOf(picture);
  fr::fuzz::CheckAcceptedPicture(palette);
  const std::vector<uint8_t> written = fr::tools::WriteBmp(palette);
  fr::tools::PalettePicture back;
  FUZZ_CHECK(fr::tools::ReadBmp(written.data(), written.size(), back, error));
  FUZZ_CHECK(fr::fuzz::SamePicture(palette, back));
  return 0;
}
