/*
 * Reads the bytes of a palette file into a PaletteOrder, the list of colours that MapColours later
 * matches pixels against. ReadPaletteFile clears the order, picks one reader by the leading bytes,
 * and then holds the result to between 1 and 256 colours whichever reader ran. The readers append
 * to the list as they go, so after a failure it may be partly filled and should not be used.
 */
#include "palette_files.h"

#include <cstring>
#include <sstream>

#include "fr_format.h"

namespace fr::tools {

namespace {

constexpr size_t PALETTE_FILE_ENTRIES_MAX = 256;
constexpr char GIMP_PALETTE_MAGIC[] = "GIMP Palette";

bool ReadFrPalette(const uint8_t* bytes, size_t size, PaletteOrder& order, std::string& error) {
  if (size < FR_HEADER_SIZE) {
    error = "the FR file is cut short in its header";
    return false;
  }
  const unsigned mode = bytes[FR_OFFSET_MODE];
  if (!IsFrMode(mode) || !TraitsOf(FrMode(mode)).hasColourPalette) {
    error = "an FR file of mode " + std::to_string(mode) +
            " has no colour palette (modes 4 to 7 have one)";
    return false;
  }
  if (size < FR_HEADER_SIZE + FR_PALETTE_SIZE) {
    error = "the FR file is cut short in its palette";
    return false;
  }
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) {
    // The lowest nibble of the word is blue, then green, then red, which is also the order of the
    // RgbQuad fields: 0x0F80 has red F, green 8 and blue 0.
    const uint16_t word = ReadLe16(bytes + FR_HEADER_SIZE + 2 * i);
    order.colours.push_back(RgbQuad{FrColourComponent(word, 0), FrColourComponent(word, 4),
                                    FrColourComponent(word, 8), 0});
  }
  order.entryZeroTransparent = TraitsOf(FrMode(mode)).transparentIndex0;
  order.fourBitColours = true;
  return true;
}

bool ReadPngPalette(const uint8_t* bytes, size_t size, PaletteOrder& order, std::string& error) {
  SourcePicture picture;
  if (!ReadSourcePicture(bytes, size, picture, error)) return false;
  if (!picture.hasPalette) {
    error = "the PNG file has no palette (save it as an indexed picture)";
    return false;
  }
  order.colours = picture.palette;
  // The alpha list may be empty or shorter than the palette; an entry without an alpha counts as
  // opaque.
  order.entryZeroTransparent = !picture.paletteAlpha.empty() && picture.paletteAlpha[0] == 0;
  return true;
}

bool ParseHexColour(const std::string& text, RgbQuad& colour) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned value = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    value = value << 4 | unsigned(digit);
  }
  // Six digits fill 24 bits with red on top, and each cast keeps the low byte: "#12AB34" gives
  // blue 0x34, green 0xAB and red 0x12.
  colour = RgbQuad{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), 0};
  return true;
}

bool ParseGimpColour(const std::string& line, RgbQuad& colour) {
  std::istringstream fields(line);
  int red = -1, green = -1, blue = -1;
  // Extraction stops after the third number, so a colour name behind it is ignored. The fields are
  // ints because a stream would read a uint8_t as a single character.
  if (!(fields >> red >> green >> blue)) return false;
  if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) return false;
  colour = RgbQuad{uint8_t(blue), uint8_t(green), uint8_t(red), 0};
  return true;
}

// GIMP palettes: the magic line, then "Name:", "Columns:", comments and "R G B name" lines.
// Text palettes: one #RRGGBB per line. Blank lines are skipped in both.
bool ReadTextPalette(const uint8_t* bytes, size_t size, PaletteOrder& order, std::string& error) {
  std::istringstream text(std::string(reinterpret_cast<const char*>(bytes), size));
  std::string line;
  const bool gimp = size >= std::strlen(GIMP_PALETTE_MAGIC) &&
                    std::memcmp(bytes, GIMP_PALETTE_MAGIC, std::strlen(GIMP_PALETTE_MAGIC)) == 0;
  // Blank and skipped lines are counted too, so that the number in an error is the line's number
  // in the file.
  for (size_t number = 1; std::getline(text, line); ++number) {
    // getline leaves the CR of a CR LF ending in place, and ParseHexColour accepts exactly seven
    // characters.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line.erase(0, start);
    // A leading '#' is a comment in a GIMP palette but starts a colour in a plain text palette, so
    // this skipping must stay tied to `gimp`.
    if (gimp && (number == 1 || line[0] == '#' || line.rfind("Name:", 0) == 0 ||
                 line.rfind("Columns:", 0) == 0))
      continue;
    RgbQuad colour{};
    if (!(gimp ? ParseGimpColour(line, colour) : ParseHexColour(line, colour))) {
      error = "line " + std::to_string(number) + " is not " +
              (gimp ? "a colour of a GIMP palette (red, green and blue 0 to 255)"
                    : "a colour #RRGGBB (a palette is a PNG or FR file, a GIMP palette, or a "
                      "text of #RRGGBB lines)");
      return false;
    }
    order.colours.push_back(colour);
  }
  return true;
}

}  // namespace

bool ReadPaletteFile(const std::string& name, const uint8_t* bytes, size_t size,
                     PaletteOrder& order, std::string& error) {
  order = PaletteOrder{};
  order.name = name;
  bool ok = false;
  if (size >= 2 && bytes[0] == 'F' && bytes[1] == 'R')
    ok = ReadFrPalette(bytes, size, order, error);
  else if (size >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
    ok = ReadPngPalette(bytes, size, order, error);
  else
    ok = ReadTextPalette(bytes, size, order, error);
  if (!ok) return false;
  if (order.colours.empty()) {
    error = "the palette holds no colours";
    return false;
  }
  if (order.colours.size() > PALETTE_FILE_ENTRIES_MAX) {
    error = "the palette holds " + std::to_string(order.colours.size()) +
            " colours; at most 256 are read";
    return false;
  }
  return true;
}

}  // namespace fr::tools
