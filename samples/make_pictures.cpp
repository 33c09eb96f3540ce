// Makes the pictures that the project ships: the sample motif of samples/ (a tower under a
// crescent moon, 60 x 30 pixels, in 16 colours, 4 greys and 2 levels) and the small
// pictures that the tools' tests convert. They are kept in the tree; `--check` tells whether
// the files in a folder are still exactly what this program makes.
//
//   make_pictures samples DIR [--check]
//   make_pictures tests DIR [--check]
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "png_codec.h"

namespace fr::tools {
namespace {

struct OutputFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

RgbQuad Rgb(uint8_t red, uint8_t green, uint8_t blue) { return RgbQuad{blue, green, red, 0}; }

PalettePicture Blank(int32_t width, int32_t height, std::vector<RgbQuad> palette) {
  PalettePicture picture;
  picture.width = width;
  picture.height = height;
  picture.palette = std::move(palette);
  picture.indices.assign(size_t(width) * size_t(height), 0);
  return picture;
}

void Set(PalettePicture& picture, int x, int y, uint8_t index) {
  if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
    picture.indices[size_t(y) * size_t(picture.width) + size_t(x)] = index;
}

std::vector<uint8_t> Png(const PalettePicture& picture, int bitDepth) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!WritePng(picture, bitDepth, bytes, error)) {
    std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
    std::exit(1);
  }
  return bytes;
}

// BMP with a colour table of 1, 4 or 8 bits per pixel: WriteBmp gives 8 bits, the smaller
// depths are repacked here so that the readers meet them too.
std::vector<uint8_t> Bmp(const PalettePicture& picture, int bits) {
  std::vector<uint8_t> bytes = WriteBmp(picture);
  if (bits == 8) return bytes;
  const uint32_t colours = uint32_t(picture.palette.size());
  const uint32_t offset = 14 + 40 + 4 * colours;
  const uint32_t stride = (uint32_t(picture.width) * uint32_t(bits) + 31) / 32 * 4;
  bytes.resize(offset);
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t bit = uint32_t(x) * uint32_t(bits);
      row[bit / 8] |= uint8_t(picture.At(x, y) << (8 - bits - bit % 8));
    }
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  auto put32 = [&](size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(value >> (8 * k));
  };
  put32(2, uint32_t(bytes.size()));
  bytes[14 + 14] = uint8_t(bits);
  put32(14 + 20, stride * uint32_t(picture.height));
  return bytes;
}

std::vector<uint8_t> Text(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

// ---- the sample motif ------------------------------------------------------------------

enum Colour : uint8_t {
  NIGHT,
  SKY,
  DUSK,
  GLOW,
  MOON,
  STAR,
  FAR_HILL,
  HILL,
  GRASS,
  STONE,
  SHADOW,
  ROOF,
  WINDOW,
  DOOR,
  OUTLINE,
  FLAG
};

std::vector<RgbQuad> MotifColours() {
  return {
      Rgb(0x10, 0x18, 0x40), Rgb(0x20, 0x30, 0x70), Rgb(0x40, 0x58, 0xA0), Rgb(0xE0, 0x90, 0x60),
      Rgb(0xFF, 0xF0, 0xA0), Rgb(0xFF, 0xFF, 0xFF), Rgb(0x10, 0x50, 0x20), Rgb(0x30, 0x90, 0x40),
      Rgb(0x80, 0xD0, 0x60), Rgb(0x90, 0x90, 0xA0), Rgb(0x50, 0x50, 0x68), Rgb(0xC0, 0x30, 0x30),
      Rgb(0xFF, 0xD0, 0x40), Rgb(0x70, 0x40, 0x20), Rgb(0x00, 0x00, 0x00), Rgb(0xE0, 0x40, 0xC0)};
}

// A triangle wave in whole pixels, so that the picture owes nothing to floating point.
int Wave(int x, int period, int height) {
  const int phase = x % period;
  const int half = period / 2;
  return (phase < half ? phase : period - phase) * height / half;
}

PalettePicture Motif() {
  PalettePicture picture = Blank(60, 30, MotifColours());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      Set(picture, x, y, y < 9 ? NIGHT : y < 13 ? SKY : y < 17 ? DUSK : GLOW);
  // A crescent: the moon's disc less a disc shifted up and right.
  for (int y = 0; y < 16; ++y)
    for (int x = 40; x < 58; ++x) {
      const int dx = x - 48, dy = y - 7, ex = x - 50, ey = y - 5;
      if (dx * dx + dy * dy <= 20 && ex * ex + ey * ey > 16) Set(picture, x, y, MOON);
    }
  const int stars[][2] = {{3, 2}, {9, 6}, {25, 3}, {31, 9}, {37, 1}, {57, 13}, {22, 12}, {5, 14}};
  for (const auto& star : stars) Set(picture, star[0], star[1], STAR);
  for (int x = 0; x < 60; ++x) {
    for (int y = 18 + Wave(x + 5, 26, 3); y < 30; ++y) Set(picture, x, y, FAR_HILL);
    for (int y = 21 + Wave(x + 11, 18, 3); y < 30; ++y) Set(picture, x, y, HILL);
    for (int y = 27; y < 30; ++y) Set(picture, x, y, (x + y) % 5 == 0 ? HILL : GRASS);
  }
  // The tower, outlined, with a pointed roof, a window, a door and a flag.
  for (int y = 9; y < 27; ++y)
    for (int x = 12; x < 21; ++x)
      Set(picture, x, y, x == 12 || x == 20 || y == 9 ? OUTLINE : x >= 18 ? SHADOW : STONE);
  for (int y = 2; y < 9; ++y)
    for (int x = 16 - (y - 2); x <= 16 + (y - 2); ++x)
      Set(picture, x, y, x == 16 - (y - 2) || x == 16 + (y - 2) ? OUTLINE : ROOF);
  for (int y = 12; y < 15; ++y) Set(picture, 15, y, WINDOW), Set(picture, 16, y, WINDOW);
  for (int y = 21; y < 27; ++y) Set(picture, 15, y, DOOR), Set(picture, 16, y, DOOR);
  Set(picture, 16, 1, OUTLINE);
  Set(picture, 16, 0, OUTLINE);
  Set(picture, 17, 0, FLAG), Set(picture, 18, 0, FLAG), Set(picture, 17, 1, FLAG);
  return picture;
}

// The motif with its colours mapped to fewer entries.
PalettePicture Recoloured(const PalettePicture& motif, const uint8_t (&map)[16],
                          std::vector<RgbQuad> palette) {
  PalettePicture picture = Blank(motif.width, motif.height, std::move(palette));
  for (size_t i = 0; i < motif.indices.size(); ++i) picture.indices[i] = map[motif.indices[i]];
  return picture;
}

std::vector<OutputFile> Samples() {
  const PalettePicture motif = Motif();
  // Darkest to lightest; the night sky takes entry 0, the transparent one in modes 2, 6, 7.
  const uint8_t toGrey[16] = {0, 0, 1, 2, 3, 3, 1, 1, 2, 2, 1, 1, 3, 1, 0, 2};
  const uint8_t toTwo[16] = {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1};
  const PalettePicture grey = Recoloured(
      motif, toGrey,
      {Rgb(0x18, 0x18, 0x18), Rgb(0x58, 0x58, 0x58), Rgb(0xA0, 0xA0, 0xA0), Rgb(0xF0, 0xF0, 0xF0)});
  const PalettePicture two = Recoloured(motif, toTwo, {Rgb(0, 0, 0), Rgb(0xFF, 0xFF, 0xFF)});
  // The template of the C header: base name, tiles across, base name, tiles down, element
  // type, base name, as frsave.dll hands them over.
  const char format[] =
      "#define %s_TILES_ACROSS %d\r\n"
      "#define %s_TILES_DOWN %d\r\n"
      "/* Tile data written by frsave.dll; the palette is not included. */\r\n"
      "const unsigned %s %s_tiles[] = {\r\n";
  return {
      {"format", Text(format)},         {"sample-16.bmp", Bmp(motif, 8)},
      {"sample-16.png", Png(motif, 4)}, {"sample-4.bmp", Bmp(grey, 8)},
      {"sample-4.png", Png(grey, 2)},   {"sample-2.bmp", Bmp(two, 8)},
      {"sample-2.png", Png(two, 1)},
  };
}

// ---- the tests' pictures ---------------------------------------------------------------

// An 8 x 8 grey PNG of 8 bits per pixel, a ramp of 64 levels: no palette at all.
std::vector<uint8_t> GreyPng() {
  uint8_t pixels[64];
  for (int i = 0; i < 64; ++i) pixels[i] = uint8_t(i * 4);
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_ihdr ihdr{8, 8, 8, SPNG_COLOR_TYPE_GRAYSCALE, 0, 0, 0};
  int status = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  if (status == 0) status = spng_set_ihdr(ctx, &ihdr);
  if (status == 0)
    status = spng_encode_image(ctx, pixels, sizeof pixels, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t size = 0;
  void* buffer = status == 0 ? spng_get_png_buffer(ctx, &size, &status) : nullptr;
  spng_ctx_free(ctx);
  if (buffer == nullptr) {
    std::fprintf(stderr, "make_pictures: %s\n", spng_strerror(status));
    std::exit(1);
  }
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  std::free(buffer);
  return bytes;
}

// An 8 x 8 true-colour BMP: no colour table at all.
std::vector<uint8_t> TrueColourBmp() {
  std::vector<uint8_t> bytes(54 + 8 * 8 * 3, 0);
  const uint8_t header[54] = {'B', 'M', 0xF6, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0,    0, 0, 8,
                              0,   0,   0,    8, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  0xC0, 0, 0, 0};
  std::memcpy(bytes.data(), header, sizeof header);
  for (size_t i = 54; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
  return bytes;
}


// ---- pictures as drawing programs export them, for the converter ------------------------
// Each stem's files hold the same picture in different forms, so that every form must give
// the same FR bytes.

std::vector<uint8_t> EncodePng(int32_t width, int32_t height, uint8_t colourType, uint8_t bitDepth,
                               const std::vector<uint8_t>& rows) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_ihdr ihdr{uint32_t(width), uint32_t(height), bitDepth, colourType, 0, 0, 0};
  int status = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  if (status == 0) status = spng_set_ihdr(ctx, &ihdr);
  if (status == 0)
    status = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t size = 0;
  void* buffer = status == 0 ? spng_get_png_buffer(ctx, &size, &status) : nullptr;
  spng_ctx_free(ctx);
  if (buffer == nullptr) {
    std::fprintf(stderr, "make_pictures: %s\n", spng_strerror(status));
    std::exit(1);
  }
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  std::free(buffer);
  return bytes;
}

// Red, green, blue, alpha per pixel, row 0 at the top.
struct RgbaPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

RgbaPicture RgbaOf(const PalettePicture& picture, const std::vector<uint8_t>& alpha = {}) {
  RgbaPicture out{picture.width, picture.height, {}};
  for (uint8_t index : picture.indices) {
    const RgbQuad& c = picture.palette[index];
    out.rgba.insert(out.rgba.end(),
                    {c.rgbRed, c.rgbGreen, c.rgbBlue, index < alpha.size() ? alpha[index] : uint8_t(255)});
  }
  return out;
}

// PNG colour type 2 or 6 (RGB, RGBA), or 0 (grey, of `bits` bits) from the red channel.
std::vector<uint8_t> PngOf(const RgbaPicture& picture, uint8_t colourType, uint8_t bits = 8) {
  std::vector<uint8_t> rows;
  const size_t channels = colourType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                          : colourType == SPNG_COLOR_TYPE_TRUECOLOR     ? 3
                          : colourType == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                          : 1;
  for (int32_t y = 0; y < picture.height; ++y) {
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
      if (channels == 3 || channels == 4) {
        rows.insert(rows.end(), p, p + channels);
      } else if (channels == 2) {
        rows.insert(rows.end(), {p[0], p[3]});
      } else {
        bitBuffer = bitBuffer << bits | uint32_t(p[0] >> (8 - bits));
        bitCount += bits;
        if (bitCount == 8) rows.push_back(uint8_t(bitBuffer)), bitBuffer = 0, bitCount = 0;
      }
    }
    if (bitCount > 0) rows.push_back(uint8_t(bitBuffer << (8 - bitCount)));
  }
  return EncodePng(picture.width, picture.height, colourType, channels == 1 ? bits : 8, rows);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(value >> (8 * k));
}

// BITMAPFILEHEADER and BITMAPINFOHEADER; sizes filled in by FinishBmp.
std::vector<uint8_t> BmpHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                               uint32_t colours) {
  std::vector<uint8_t> bytes(54, 0);
  bytes[0] = 'B', bytes[1] = 'M';
  Put32(bytes, 10, 54 + 4 * colours);
  Put32(bytes, 14, 40);
  Put32(bytes, 18, uint32_t(width));
  Put32(bytes, 22, uint32_t(height));
  bytes[26] = 1;
  bytes[28] = uint8_t(bits);
  Put32(bytes, 30, compression);
  Put32(bytes, 46, colours);
  return bytes;
}

std::vector<uint8_t> FinishBmp(std::vector<uint8_t> bytes, size_t dataStart) {
  Put32(bytes, 2, uint32_t(bytes.size()));
  Put32(bytes, 34, uint32_t(bytes.size() - dataStart));
  return bytes;
}

// 24 bits (B, G, R) or 32 bits (B, G, R and an unused byte), bottom-up.
std::vector<uint8_t> TrueColourBmpOf(const RgbaPicture& picture, uint16_t bits) {
  std::vector<uint8_t> bytes = BmpHeader(picture.width, picture.height, bits, 0, 0);
  const size_t stride = (size_t(picture.width) * bits / 8 + 3) / 4 * 4;
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
      uint8_t* out = &row[size_t(x) * bits / 8];
      out[0] = p[2], out[1] = p[1], out[2] = p[0];
    }
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return FinishBmp(bytes, 54);
}

// RLE8 (runs of one index) or RLE4 (runs of two pixels alternating), bottom-up.
std::vector<uint8_t> RleBmpOf(const PalettePicture& picture, uint16_t bits) {
  std::vector<uint8_t> bytes = BmpHeader(picture.width, picture.height, bits, bits == 8 ? 1 : 2,
                                         uint32_t(picture.palette.size()));
  for (const RgbQuad& c : picture.palette) bytes.insert(bytes.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
  const size_t dataStart = bytes.size();
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < picture.width; x += bits == 8 ? 1 : 2) {
      if (bits == 8)
        bytes.insert(bytes.end(), {1, picture.At(x, y)});
      else
        bytes.insert(bytes.end(), {2, uint8_t(picture.At(x, y) << 4 | picture.At(x + 1, y))});
    }
    bytes.insert(bytes.end(), {0, 0});  // end of line
  }
  bytes.insert(bytes.end(), {0, 1});  // end of bitmap
  return FinishBmp(bytes, dataStart);
}

std::vector<uint8_t> PaletteText(const std::vector<RgbQuad>& colours, bool reversed, bool gimp,
                                 size_t count) {
  std::string text = gimp ? "GIMP Palette\nName: reversed\nColumns: 4\n#\n" : "";
  for (size_t i = 0; i < count; ++i) {
    const RgbQuad& c = colours[reversed ? colours.size() - 1 - i : i];
    char line[40];
    if (gimp)
      std::snprintf(line, sizeof line, "%3d %3d %3d\tEntry %zu\n", c.rgbRed, c.rgbGreen, c.rgbBlue, i);
    else
      std::snprintf(line, sizeof line, "#%02X%02X%02X\n", c.rgbRed, c.rgbGreen, c.rgbBlue);
    text += line;
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<OutputFile> ConversionPictures(const PalettePicture& colour) {
  // Grey levels 255, 170, 85, 0 at (x + y) mod 4: first appearance gives entries 0-3.
  PalettePicture greys = Blank(8, 8, {Rgb(255, 255, 255), Rgb(170, 170, 170), Rgb(85, 85, 85),
                                      Rgb(0, 0, 0)});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Set(greys, x, y, uint8_t((x + y) % 4));
  // Red on the diagonal, every other pixel fully transparent.
  PalettePicture sprite = Blank(8, 8, {Rgb(0, 0, 0), Rgb(255, 0, 0)});
  for (int i = 0; i < 8; ++i) Set(sprite, i, i, 1);
  PalettePicture spriteTrns = sprite;
  spriteTrns.indexZeroTransparent = true;
  // Black on the diagonal, the rest transparent: a grey picture with transparency.
  PalettePicture greySprite = Blank(8, 8, {Rgb(0, 0, 0), Rgb(0, 0, 0)});
  greySprite.indices = sprite.indices;
  // Five colours: more than a grey mode holds, the fifth first at (4, 0).
  PalettePicture five = Blank(8, 1, {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255),
                                     Rgb(255, 255, 0), Rgb(255, 255, 255)});
  for (int x = 0; x < 8; ++x) Set(five, x, 0, uint8_t(x % 5));
  // Partly transparent at (2, 1).
  RgbaPicture partly = RgbaOf(greys);
  partly.rgba[(1 * 8 + 2) * 4 + 3] = 128;

  return {
      {"convgrey.png", PngOf(RgbaOf(greys), SPNG_COLOR_TYPE_GRAYSCALE)},
      {"convgrey-2bit.png", PngOf(RgbaOf(greys), SPNG_COLOR_TYPE_GRAYSCALE, 2)},
      {"convgrey-rgb.png", PngOf(RgbaOf(greys), SPNG_COLOR_TYPE_TRUECOLOR)},
      {"convrgb.png", PngOf(RgbaOf(colour), SPNG_COLOR_TYPE_TRUECOLOR)},
      {"convrgb-rgba.png", PngOf(RgbaOf(colour), SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)},
      {"convrgb-24.bmp", TrueColourBmpOf(RgbaOf(colour), 24)},
      {"convrgb-32.bmp", TrueColourBmpOf(RgbaOf(colour), 32)},
      {"convrgb-rle8.bmp", RleBmpOf(colour, 8)},
      {"convrgb-rle4.bmp", RleBmpOf(colour, 4)},
      {"convsprite.png", PngOf(RgbaOf(sprite, {0, 255}), SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)},
      {"convsprite-trns.png", Png(spriteTrns, 8)},
      {"convgreysprite.png", PngOf(RgbaOf(greySprite, {0, 255}), SPNG_COLOR_TYPE_GRAYSCALE_ALPHA)},
      {"convfive.png", PngOf(RgbaOf(five), SPNG_COLOR_TYPE_TRUECOLOR)},
      {"convpartly.png", PngOf(partly, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)},
      // Palettes that fix the order: colour16's entries reversed, as #RRGGBB lines and as a
      // GIMP palette; one that lacks colour16's last entry.
      {"palette-reversed.txt", PaletteText(colour.palette, true, false, 16)},
      {"palette-reversed.gpl", PaletteText(colour.palette, true, true, 16)},
      {"palette-short.txt", PaletteText(colour.palette, false, false, 15)},
  };
}

std::vector<OutputFile> TestPictures() {
  const std::vector<RgbQuad> greys = {Rgb(255, 255, 255), Rgb(170, 170, 170), Rgb(85, 85, 85),
                                      Rgb(0, 0, 0)};
  // Pixel value 1 on the diagonal from the top left.
  PalettePicture diag = Blank(8, 8, greys);
  for (int i = 0; i < 8; ++i) Set(diag, i, i, 1);
  // The same with a table of two entries, as 1-bit files hold it.
  PalettePicture mono = Blank(8, 8, {Rgb(255, 255, 255), Rgb(0, 0, 0)});
  mono.indices = diag.indices;
  // Pixel value (x + y) mod 4, with red, green and blue giving different grey levels.
  PalettePicture ramp =
      Blank(8, 8, {Rgb(255, 0, 0x11), Rgb(170, 85, 0x22), Rgb(85, 170, 0x33), Rgb(0, 255, 0x44)});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Set(ramp, x, y, uint8_t((x + y) % 4));
  // Pixel value (x + 2y) mod 16; entry i has red i, green 15 - i and blue 5 in the top bits.
  std::vector<RgbQuad> colours;
  for (int i = 0; i < 16; ++i)
    colours.push_back(Rgb(uint8_t(i * 0x11), uint8_t((15 - i) * 0x11), 0x5A));
  PalettePicture colour = Blank(8, 8, colours);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Set(colour, x, y, uint8_t((x + 2 * y) % 16));
  // 13 x 10, extended to 2 x 2 tiles: one pixel of value 1 in each corner.
  PalettePicture pad = Blank(13, 10, {Rgb(255, 255, 255), Rgb(0, 0, 0)});
  for (int y : {0, 9})
    for (int x : {0, 12}) Set(pad, x, y, 1);
  // Index 16 passes the plug-in's scan and is stored as 0.
  std::vector<RgbQuad> seventeen(17, Rgb(0, 0, 0));
  seventeen[15] = Rgb(0xFF, 0x80, 0x10);
  seventeen[16] = Rgb(0x12, 0x34, 0x56);
  PalettePicture index16 = Blank(8, 8, seventeen);
  Set(index16, 3, 2, 16);
  Set(index16, 4, 2, 15);
  // Refused: index 17, and pictures beyond 255 tiles.
  std::vector<RgbQuad> eighteen(18, Rgb(0x40, 0x40, 0x40));
  PalettePicture index17 = Blank(8, 8, eighteen);
  Set(index17, 5, 6, 17);
  PalettePicture wide = Blank(2048, 8, greys);
  PalettePicture tall = Blank(8, 2041, greys);
  std::vector<uint8_t> cut = Bmp(diag, 8);
  cut.resize(cut.size() - 5);

  std::vector<OutputFile> files = {
      {"diag8.bmp", Bmp(diag, 8)},
      {"diag8.png", Png(diag, 8)},
      {"mono8.bmp", Bmp(mono, 8)},
      {"mono8-1bit.bmp", Bmp(mono, 1)},
      {"mono8-1bit.png", Png(mono, 1)},
      {"ramp4.bmp", Bmp(ramp, 8)},
      {"ramp4.png", Png(ramp, 8)},
      {"ramp4-2bit.png", Png(ramp, 2)},
      {"ramp4-4bit.bmp", Bmp(ramp, 4)},
      {"colour16.bmp", Bmp(colour, 8)},
      {"colour16.png", Png(colour, 8)},
      {"colour16-4bit.bmp", Bmp(colour, 4)},
      {"colour16-4bit.png", Png(colour, 4)},
      {"pad13x10.bmp", Bmp(pad, 8)},
      {"pad13x10-1bit.png", Png(pad, 1)},
      {"index16.bmp", Bmp(index16, 8)},
      {"index16.png", Png(index16, 8)},
      {"index17.bmp", Bmp(index17, 8)},
      {"index17.png", Png(index17, 8)},
      {"wide2048.bmp", Bmp(wide, 8)},
      {"tall2041.png", Png(tall, 2)},
      {"rgb24.bmp", TrueColourBmp()},
      {"grey8.png", GreyPng()},
      {"cut-short.bmp", cut},
      // The C-source template: the six arguments, one space apart.
      {"format", Text("%s %d %s %d %s %s\r\n")},
  };
  for (OutputFile& file : ConversionPictures(colour)) files.push_back(std::move(file));
  return files;
}

bool Matches(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<uint8_t> existing(bytes.size() + 1);
  const size_t got = std::fread(existing.data(), 1, existing.size(), file);
  std::fclose(file);
  return got == bytes.size() && std::memcmp(existing.data(), bytes.data(), got) == 0;
}

}  // namespace
}  // namespace fr::tools

int main(int argc, char** argv) {
  using namespace fr::tools;
  const bool check = argc == 4 && std::strcmp(argv[3], "--check") == 0;
  if ((argc != 3 && !check) ||
      (std::strcmp(argv[1], "samples") != 0 && std::strcmp(argv[1], "tests") != 0)) {
    std::fprintf(stderr, "usage: make_pictures samples|tests DIR [--check]\n");
    return 2;
  }
  const std::vector<OutputFile> files =
      std::strcmp(argv[1], "samples") == 0 ? Samples() : TestPictures();
  int status = 0;
  for (const OutputFile& file : files) {
    const std::string path = std::string(argv[2]) + "/" + file.name;
    if (check) {
      if (!Matches(path, file.bytes)) {
        std::fprintf(stderr, "make_pictures: %s is not what make_pictures makes\n", path.c_str());
        status = 1;
      }
      continue;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr ||
        std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) != file.bytes.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return status;
}
