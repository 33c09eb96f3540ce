// png_timing: the yardstick for the converter's end-to-end time. `make FILE` writes a
// 2040 x 2040 8-bit palette PNG of 16 colours (blocks and stripes with scattered single pixels,
// like pixel art); `decode FILE` reads a palette PNG into memory and decodes it with libpng the
// way the converter does (packing expanded to a byte per pixel, interlacing handled), and does
// nothing else. The script bench/end_to_end.sh times it against `frconv encode`.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kEachWay = 2040;

struct Reader {
  const std::vector<unsigned char>* bytes;
  size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->at + count > reader->bytes->size()) png_error(png, "short file");
  std::memcpy(out, reader->bytes->data() + reader->at, count);
  reader->at += count;
}

bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return true;
}

int Decode(const char* path) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes)) return 1;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> pixels;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  Reader reader{&bytes};
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  pixels.resize(size_t{width} * height);
  for (png_uint_32 y = 0; y < height; ++y) rows.push_back(pixels.data() + size_t{y} * width);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels.empty() ? 1 : 0;
}

int Make(const char* path) {
  std::vector<unsigned char> pixels(size_t{kEachWay} * kEachWay);
  std::mt19937 random(2040);
  for (int y = 0; y < kEachWay; ++y)
    for (int x = 0; x < kEachWay; ++x) {
      unsigned value = ((x / 24) ^ (y / 40)) + (y / 7 % 3 == 0 ? x / 5 : 0);
      if (random() % 20 == 0) value = random();
      pixels[size_t(y) * kEachWay + size_t(x)] = static_cast<unsigned char>(value & 0xF);
    }
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return 1;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kEachWay, kEachWay, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = png_color{static_cast<png_byte>(i * 17), static_cast<png_byte>(255 - i * 13),
                           static_cast<png_byte>(i * 7 % 256)};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < kEachWay; ++y) png_write_row(png, pixels.data() + size_t(y) * kEachWay);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "make") return Make(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "decode") return Decode(argv[2]);
  std::fprintf(stderr, "usage: png_timing make|decode FILE\n");
  return 2;
}
