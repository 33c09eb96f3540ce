// screen_timing: the pictures of the screen benchmarks. `make FILE` writes a 2040 x 2040 level
// (255 x 255 cells drawn from 300 patterns of 16 colours, flipped at random: what a game's
// background is like), as a palette PNG that both `frconv encode` and `frconv screen` take;
// bench/end_to_end.sh times the two on it. `pack` times the making of a screen from a
// 256 x 256 picture of 64 colours (32 x 32 cells, each of 4 to 8 colours of one of 8 groups) in
// the 4-bit target, palette packing included, and prints the fastest of 20 runs.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "picture_file.h"
#include "png_codec.h"
#include "screen.h"

namespace {

constexpr int kEachWay = 2040;

int Make(const char* path) {
  fr::tools::PalettePicture picture;
  picture.width = picture.height = kEachWay;
  picture.indices.resize(size_t{kEachWay} * kEachWay);
  std::mt19937 random(2040);
  std::vector<std::vector<uint8_t>> patterns(300, std::vector<uint8_t>(64));
  for (auto& pattern : patterns)
    for (uint8_t& pixel : pattern) pixel = static_cast<uint8_t>(random() % 16);
  for (int cy = 0; cy < kEachWay / 8; ++cy)
    for (int cx = 0; cx < kEachWay / 8; ++cx) {
      const std::vector<uint8_t>& pattern = patterns[random() % patterns.size()];
      const bool h = random() % 2 != 0, v = random() % 2 != 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          picture.indices[size_t(cy * 8 + y) * kEachWay + size_t(cx * 8 + x)] =
              pattern[size_t((v ? 7 - y : y) * 8 + (h ? 7 - x : x))];
    }
  // 17 entries, the last unused: a picture of colours to pack, not one whose indices say the
  // palettes.
  for (int i = 0; i < 17; ++i)
    picture.palette.push_back(fr::RgbQuad{static_cast<uint8_t>(i * 16 % 256),
                                          static_cast<uint8_t>(255 - i * 13),
                                          static_cast<uint8_t>(i * 17 % 256), 0});
  return bench::WritePngFile(picture, path, "screen_timing");
}

int Pack() {
  fr::screen::ScreenPicture picture;
  picture.width = picture.height = 256;
  picture.pixels.resize(256 * 256);
  std::mt19937 random(256);
  for (int cy = 0; cy < 32; ++cy)
    for (int cx = 0; cx < 32; ++cx) {
      const unsigned group = random() % 8;
      std::vector<uint16_t> colours;
      const unsigned count = 4 + random() % 5;
      for (unsigned k = 0; k < count; ++k)
        colours.push_back(static_cast<uint16_t>(0x100 * group + 0x11 * (random() % 8) + 0x0F0 * (group % 2)));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          picture.pixels[size_t(cy * 8 + y) * 256 + size_t(cx * 8 + x)] = colours[random() % colours.size()];
    }
  fr::screen::ScreenOptions options;
  options.target = fr::screen::Target::Planar;
  double best = 1e9;
  fr::screen::ScreenResult result;
  for (int run = 0; run < 20; ++run) {
    const auto start = std::chrono::steady_clock::now();
    result = fr::screen::MakeScreen({picture}, options);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best) best = ms;
  }
  if (result.status != fr::screen::ScreenStatus::Made) {
    std::fprintf(stderr, "screen_timing: %s\n", result.refusal.c_str());
    return 1;
  }
  unsigned colours = 0;
  {
    std::vector<bool> seen(4096, false);
    for (uint16_t c : picture.pixels) colours += !seen[c], seen[c] = true;
  }
  std::printf("palette packing of 256 x 256, %u colours: %.2f ms (the fastest of 20; target at "
              "most 50): %s; %u palettes, %zu tiles\n",
              colours, best, best <= 50 ? "within" : "OVER", result.palettesUsed, result.tiles.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "make") return Make(argv[2]);
  if (argc == 2 && std::string(argv[1]) == "pack") return Pack();
  std::fprintf(stderr, "usage: screen_timing make FILE | pack\n");
  return 2;
}
