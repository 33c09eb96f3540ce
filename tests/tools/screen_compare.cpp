// Compares the emulator's screenshot with the picture it was made from, pixel by pixel:
//   screen_compare SHOT.png SOURCE.png [BACKDROP] [mono]
// where transparent pixels of SOURCE are expected to show BACKDROP (RRGGBB), and with "mono"
// every grey of SOURCE is expected as the shade it stands for shows on the emulator (given in
// the table the shades' greys are measured against: the 16 greys, lightest first, as RRGGBB
// separated by commas, in place of "mono"). Exit status 0 when they are equal.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture.h"
#include "tool_files.h"
#include "picture_reader.h"

using namespace fr::tools;

static bool Read(const char* path, int& w, int& h, std::vector<uint32_t>& rgba) {
  std::vector<uint8_t> bytes;
  std::string error;
  SourcePicture source;
  if (!ReadWholeFile(path, PICTURE_FILE_LIMIT, bytes, error) ||
      !ReadSourcePicture(bytes.data(), bytes.size(), source, error)) {
    std::fprintf(stderr, "screen_compare: %s: %s\n", path, error.c_str());
    return false;
  }
  w = source.width;
  h = source.height;
  rgba.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < rgba.size(); ++i) {
    if (source.hasPalette) {
      const uint8_t e = source.indices[i];
      const fr::RgbQuad& c = source.palette[e];
      rgba[i] = source.paletteAlpha[e] == 0 ? 0
                                            : 0xFF000000u | uint32_t(c.rgbRed) << 16 |
                                                  uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
    } else {
      const uint8_t* p = &source.rgba[4 * i];
      rgba[i] = p[3] == 0 ? 0 : 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screen_compare SHOT.png SOURCE.png [BACKDROP] [SHADE-GREYS]\n");
    return 2;
  }
  int sw, sh, pw, ph;
  std::vector<uint32_t> shot, source;
  if (!Read(argv[1], sw, sh, shot) || !Read(argv[2], pw, ph, source)) return 2;
  const uint32_t backdrop = argc > 3 ? 0xFF000000u | uint32_t(std::strtoul(argv[3], nullptr, 16)) : 0;
  std::vector<uint32_t> shades;  // the emulator's grey of each shade
  if (argc > 4)
    for (const char* p = argv[4]; *p != '\0';) {
      char* end = nullptr;
      shades.push_back(0xFF000000u | uint32_t(std::strtoul(p, &end, 16)));
      p = *end == ',' ? end + 1 : end;
    }
  if (sw != 224 || sh != 144) {
    std::fprintf(stderr, "screen_compare: the screenshot is %d x %d, not 224 x 144\n", sw, sh);
    return 1;
  }
  long differ = 0;
  for (int y = 0; y < 144 && y < ph; ++y)
    for (int x = 0; x < 224 && x < pw; ++x) {
      uint32_t want = source[size_t(y) * size_t(pw) + size_t(x)];
      if (want == 0) want = backdrop;
      if (!shades.empty() && want != backdrop) {
        const unsigned grey = want & 0xFF;
        want = shades[15 - (grey + 8) / 17];
      }
      const uint32_t got = shot[size_t(y) * 224 + size_t(x)];
      if (got != want && differ++ < 10)
        std::fprintf(stderr, "screen_compare: pixel %d,%d: shown #%06X, drawn #%06X\n", x, y,
                     got & 0xFFFFFF, want & 0xFFFFFF);
    }
  if (differ > 0) {
    std::fprintf(stderr, "screen_compare: %ld pixels differ\n", differ);
    return 1;
  }
  return 0;
}
