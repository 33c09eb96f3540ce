/*
 * Produces the palette data that game code loads, either from a picture about to be exported or
 * from the bytes of an existing FR file. Both routes fill an FrHead and convert it with the same
 * helper, so the results agree in form. FormatGamePalette then writes the words or the shades, as
 * the mode demands, in the form that GamePaletteFormOf read from the file name.
 */
#include "palette_out.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fr_format.h"

namespace fr::tools {

namespace {

// The palette for game code of what an FR file's header and palette say.
GamePalette GamePaletteOfHead(const FrHead& head) {
  // Words and shades are both filled whatever the mode is; FormatGamePalette decides which of them
  // counts.
  GamePalette palette;
  palette.mode = head.mode;
  std::copy_n(head.colourWords, FR_PALETTE_ENTRIES, palette.words);
  for (size_t i = 0; i < FR_SHADE_COUNT; ++i)
    palette.shades[i] = FrShadeOfGreyLevel(head.greyLevels[i]);
  return palette;
}

}  // namespace

GamePalette GamePaletteOf(const PalettePicture& picture, FrMode mode, GreyChannel channel) {
  // Entries the picture lacks are black, as in the host's 256-entry colour table.
  RgbQuad colours[FR_PALETTE_ENTRIES] = {};
  for (size_t i = 0; i < FR_PALETTE_ENTRIES && i < picture.palette.size(); ++i)
    colours[i] = picture.palette[i];
  // Width and height are passed as 0 because only the mode, colour words and grey levels of the
  // head are used.
  return GamePaletteOfHead(FrHeadOf(colours, 0, 0, mode, channel));
}

bool GamePaletteOfFr(const uint8_t* bytes, size_t size, GamePalette& palette,
                     std::string& error) {
  uint8_t header[FR_HEADER_SIZE] = {};
  // Short input is copied as far as it goes and the rest stays zero, so nothing is read past the
  // end of `bytes`.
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
  if (TraitsOf(head.mode).hasColourPalette) {
    if (size < FR_HEADER_SIZE + FR_PALETTE_SIZE) {
      error = "the FR file is cut short in its palette";
      return false;
    }
    // Has to come before GamePaletteOfHead, which copies the colour words out of `head`. The size
    // test above covers the bytes read here.
    ParseFrPalette(bytes + FR_HEADER_SIZE, head);
  }
  palette = GamePaletteOfHead(head);
  return true;
}

bool GamePaletteFormOf(const std::string& path, GamePaletteForm& form) {
  // The comparison is case-sensitive, so "tiles.H" is refused. A lone "-" asks for the C array,
  // and `form` is left alone on false.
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
  // Words go out low byte first, so 0x0F80 becomes 80 0F. A colour palette takes 32 bytes, a grey
  // one 4.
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
    // Eight values to a line: 16 colours fill two lines, and the four shades end theirs through
    // the test for the last value.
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
