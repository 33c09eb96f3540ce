#include "palette_out.h"

#include <cstdio>
#include <cstring>

#include "fr_format.h"

namespace fr::tools {

GamePalette GamePaletteOf(const PalettePicture& picture, FrMode mode, GreyChannel channel) {
  GamePalette palette;
  palette.mode = mode;
  // Entries the picture lacks are black, as in the host's 256-entry colour table.
  const auto entry = [&](size_t i) {
    return i < picture.palette.size() ? picture.palette[i] : RgbQuad{0, 0, 0, 0};
  };
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i)
    palette.words[i] = FrColourWord(entry(i).rgbRed, entry(i).rgbGreen, entry(i).rgbBlue);
  for (size_t i = 0; i < FR_SHADE_COUNT; ++i)
    palette.shades[i] = FrShadeOfGreyLevel(GreyLevelOf(entry(i), channel));
  return palette;
}

bool GamePaletteOfFr(const uint8_t* bytes, size_t size, GamePalette& palette,
                     std::string& error) {
  uint8_t header[FR_HEADER_SIZE] = {};
  std::memcpy(header, bytes, size < FR_HEADER_SIZE ? size : FR_HEADER_SIZE);
  FrHead head{};
  const FrHeaderCheck check = size < FR_HEADER_SIZE ? FrHeaderCheck::NotFr
                                                    : ParseFrHeader(header, head);
  if (check != FrHeaderCheck::Valid) {
    error = check == FrHeaderCheck::NotFr
                ? std::string("not an FR file")
                : "not an FR file (mode " + std::to_string(header[FR_OFFSET_MODE]) + ")";
    return false;
  }
  palette = GamePalette{};
  palette.mode = head.mode;
  if (!TraitsOf(palette.mode).hasColourPalette) {
    for (size_t i = 0; i < FR_SHADE_COUNT; ++i)
      palette.shades[i] = FrShadeOfGreyLevel(head.greyLevels[i]);
    return true;
  }
  if (size < FR_HEADER_SIZE + FR_PALETTE_SIZE) {
    error = "the FR file is cut short in its palette";
    return false;
  }
  ParseFrPalette(bytes + FR_HEADER_SIZE, head);
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) palette.words[i] = head.colourWords[i];
  return true;
}

bool GamePaletteFormOf(const std::string& path, GamePaletteForm& form) {
  if (path == "-" || path.ends_with(".h")) {
    form = GamePaletteForm::CArray;
    return true;
  }
  if (path.ends_with(".bin")) {
    form = GamePaletteForm::Bytes;
    return true;
  }
  return false;
}

std::vector<uint8_t> FormatGamePalette(const GamePalette& palette, GamePaletteForm form,
                                       const std::string& name) {
  const bool colour = TraitsOf(palette.mode).hasColourPalette;
  std::vector<uint8_t> out;
  if (form == GamePaletteForm::Bytes) {
    if (colour)
      for (uint16_t word : palette.words) out.insert(out.end(), {uint8_t(word), uint8_t(word >> 8)});
    else
      out.assign(palette.shades, palette.shades + 4);
    return out;
  }
  // CR LF, as in the C header of the tiles.
  std::string text = colour ? "/* " + name + ": mode " + std::to_string(int(palette.mode)) +
                                  ", 16 colours 0x0RGB */\r\nconst unsigned short " + name +
                                  "_palette[16] = {\r\n"
                            : "/* " + name + ": mode " + std::to_string(int(palette.mode)) +
                                  ", 4 shades */\r\nconst unsigned char " + name +
                                  "_palette[4] = {\r\n";
  char value[16];
  const size_t count = colour ? FR_PALETTE_ENTRIES : 4;
  for (size_t i = 0; i < count; ++i) {
    if (i % 8 == 0) text += "\t";
    if (colour)
      std::snprintf(value, sizeof value, "0x%04X,", palette.words[i]);
    else
      std::snprintf(value, sizeof value, "0x%02X,", palette.shades[i]);
    text += value;
    text += i % 8 == 7 || i + 1 == count ? "\r\n" : " ";
  }
  text += "};\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace fr::tools
