// png_timing: the yardstick for the converter's end-to-end time. `make FILE` writes a
// 2040 x 2040 8-bit palette PNG of 16 colours (blocks and stripes with scattered single pixels,
// like pixel art); `decode FILE` reads a PNG into memory and decodes it with the tools' own
// reader (libspng, a byte per pixel, interlacing handled), exactly as the converter does, and
// does nothing else. The script bench/end_to_end.sh times it against `frconv encode`.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "picture_file.h"
#include "png_codec.h"

namespace {

constexpr int kEachWay = 2040;

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return true;
}

int Decode(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) return 1;
  fr::tools::SourcePicture picture;
  std::string error;
  if (!fr::tools::ReadPngPicture(bytes.data(), bytes.size(), picture, error)) {
    std::fprintf(stderr, "png_timing: %s\n", error.c_str());
    return 1;
  }
  return picture.indices.empty() && picture.rgba.empty() ? 1 : 0;
}

int Make(const char* path) {
  fr::tools::PalettePicture picture;
  picture.width = picture.height = kEachWay;
  picture.indices.resize(size_t{kEachWay} * kEachWay);
  std::mt19937 random(2040);
  for (int y = 0; y < kEachWay; ++y)
    for (int x = 0; x < kEachWay; ++x) {
      unsigned value = ((x / 24) ^ (y / 40)) + (y / 7 % 3 == 0 ? x / 5 : 0);
      if (random() % 20 == 0) value = random();
      picture.indices[size_t(y) * kEachWay + size_t(x)] = static_cast<uint8_t>(value & 0xF);
    }
  for (int i = 0; i < 16; ++i)
    picture.palette.push_back(fr::RgbQuad{static_cast<uint8_t>(i * 7 % 256),
                                          static_cast<uint8_t>(255 - i * 13),
                                          static_cast<uint8_t>(i * 17), 0});
  return bench::WritePngFile(picture, path, "png_timing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "make") return Make(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "decode") return Decode(argv[2]);
  std::fprintf(stderr, "usage: png_timing make|decode FILE\n");
  return 2;
}
