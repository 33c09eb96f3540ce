/*
 * Turns the bytes of an FR file, a PNG picture, a GIMP palette or a text of #RRGGBB lines into one
 * ordered list of colours. ReadPaletteFile clears the result, picks a reader by the first bytes
 * and then requires 1 to 256 colours of whatever was read. The readers fill the same PaletteOrder;
 * on failure they return false with a message in the error string, and the order may be left
 * partly filled.
 */
#include "palette_files.h"

#include <cstring>

#include "fr_format.h"
#include "png_codec.h"
#include "picture_reader.h"

namespace fr::tools {

namespace {

constexpr size_t PALETTE_FILE_ENTRIES_MAX = 256;
// Longer than any colour line with a name after it.
constexpr size_t PALETTE_LINE_MAX = 1024;

std::string TooManyColours() {
  return "the palette holds more than " + std::to_string(PALETTE_FILE_ENTRIES_MAX) +
         " colours; at most " + std::to_string(PALETTE_FILE_ENTRIES_MAX) + " are read";
}
constexpr char GIMP_PALETTE_MAGIC[] = "GIMP Palette";

bool ReadFrPalette(const uint8_t* bytes, size_t size, PaletteOrder& order, std::string& error) {
  // ParseFrHeader gets no length, so the whole header must be known to be there before the call.
  if (size < FR_HEADER_SIZE) {
    error = "the FR file is cut short in its header";
    return false;
  }
  FrHead head{};
  // The mode's traits are looked up only once the header has passed as valid.
  if (ParseFrHeader(bytes, head) != FrHeaderCheck::Valid ||
      !TraitsOf(head.mode).hasColourPalette) {
    error = "an FR file of mode " + std::to_string(bytes[FR_OFFSET_MODE]) +
            " has no colour palette (modes 4 to 7 have one)";
    return false;
  }
  if (size < FR_HEADER_SIZE + FR_PALETTE_SIZE) {
    error = "the FR file is cut short in its palette";
    return false;
  }
  ParseFrPalette(bytes + FR_HEADER_SIZE, head);
  // RgbQuad takes blue, green, red, so the components at 0, 4 and 8 go in that order.
  for (const uint16_t word : head.colourWords)
    order.colours.push_back(RgbQuad{FrColourComponent(word, 0), FrColourComponent(word, 4),
                                    FrColourComponent(word, 8), 0});
  order.entryZeroTransparent = TraitsOf(head.mode).transparentIndex0;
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
  // An empty alpha list means no transparency and must be ruled out before entry 0 is read.
  // Partial alpha, 1 to 254, does not count as transparent.
  order.entryZeroTransparent = !picture.paletteAlpha.empty() && picture.paletteAlpha[0] == 0;
  return true;
}

// A line of a palette file, without its line end: a view into the file's bytes.
struct Line {
  const char* text;
  size_t size;
};

}  // namespace

// Accepts exactly # and six hex digits in either case; on failure the colour is left untouched.
bool ParseHexColour(const char* text, size_t size, RgbQuad& colour) {
  if (size != 7 || text[0] != '#') return false;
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
  // The lowest byte is blue: #FF8000 gives the value 0xFF8000, stored as blue 0x00, green 0x80,
  // red 0xFF.
  colour = RgbQuad{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), 0};
  return true;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Three numbers 0 to 255, separated by blanks; a name may follow.
bool ParseGimpColour(Line line, RgbQuad& colour) {
  int values[3];
  size_t at = 0;
  for (int& value : values) {
    while (at < line.size && IsBlank(line.text[at])) ++at;
    const size_t start = at;
    value = 0;
    // Digits stop being added once the value passes 255, so a long run cannot overflow: 99999
    // stays at 999 and is refused below.
    for (; at < line.size && line.text[at] >= '0' && line.text[at] <= '9'; ++at)
      if (value <= 255) value = value * 10 + (line.text[at] - '0');
    // No digit at all leaves at on start, which refuses a missing number.
    if (at == start || value > 255) return false;
    // A number must end at a blank or the line's end: "255 128 0 Orange" passes, "255 128 0x" does
    // not.
    if (at < line.size && !IsBlank(line.text[at])) return false;
  }
  colour = RgbQuad{uint8_t(values[2]), uint8_t(values[1]), uint8_t(values[0]), 0};
  return true;
}

// The view has no terminating null, so the length is compared first to keep memcmp inside the
// line.
bool StartsWith(Line line, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return line.size >= length && std::memcmp(line.text, prefix, length) == 0;
}

// GIMP palettes: the magic line, then "Name:", "Columns:", comments and "R G B name" lines.
// Text palettes: one #RRGGBB per line. Blank lines are skipped in both. Read line by line in
// place, so that no line is copied however long the file, and given up on at the first colour
// beyond the palette's limit or the first line beyond the line limit.
bool ReadTextPalette(const uint8_t* bytes, size_t size, PaletteOrder& order, std::string& error) {
  const char* text = reinterpret_cast<const char*>(bytes);
  const bool gimp = size >= std::strlen(GIMP_PALETTE_MAGIC) &&
                    std::memcmp(bytes, GIMP_PALETTE_MAGIC, std::strlen(GIMP_PALETTE_MAGIC)) == 0;
  size_t at = 0;
  for (size_t number = 1; at < size; ++number) {
    const void* found = std::memchr(text + at, '\n', size - at);
    // A last line without a line end runs to size, and at then becomes size + 1, which ends the
    // loop. In a 15-byte file of two colours the first line ends at 7, the second spans 8 to 15.
    const size_t end = found == nullptr ? size : size_t(static_cast<const char*>(found) - text);
    Line line{text + at, end - at};
    at = end + 1;
    // Measured before trimming, so blanks and a carriage return count towards the limit.
    if (line.size > PALETTE_LINE_MAX) {
      error = "line " + std::to_string(number) + " is longer than " +
              std::to_string(PALETTE_LINE_MAX) + " bytes; a palette line holds one colour";
      return false;
    }
    // Dropping the carriage return lets files with CRLF line ends through; ParseHexColour would
    // refuse an eighth character.
    while (line.size > 0 && (line.text[line.size - 1] == '\r' || IsBlank(line.text[line.size - 1])))
      --line.size;
    while (line.size > 0 && IsBlank(line.text[0])) {
      ++line.text;
      --line.size;
    }
    if (line.size == 0) continue;
    // A # opens a comment in a GIMP palette but a colour in a text one, hence the test of gimp
    // first. Skipped lines still advance number, so messages name the line as an editor shows it.
    if (gimp && (number == 1 || line.text[0] == '#' || StartsWith(line, "Name:") ||
                 StartsWith(line, "Columns:")))
      continue;
    RgbQuad colour{};
    if (!(gimp ? ParseGimpColour(line, colour) : ParseHexColour(line.text, line.size, colour))) {
      error = "line " + std::to_string(number) + " is not " +
              (gimp ? "a colour of a GIMP palette (red, green and blue 0 to 255)"
                    : "a colour #RRGGBB (a palette is a PNG or FR file, a GIMP palette, or a "
                      "text of #RRGGBB lines)");
      return false;
    }
    // Tested before adding: the 256th colour is kept and a 257th ends the reading.
    if (order.colours.size() == PALETTE_FILE_ENTRIES_MAX) {
      error = TooManyColours();
      return false;
    }
    order.colours.push_back(colour);
  }
  return true;
}

}  // namespace

bool ReadPaletteFile(const std::string& name, const uint8_t* bytes, size_t size,
                     PaletteOrder& order, std::string& error) {
  // Clears whatever an earlier call left, since the readers append or set only some fields.
  order = PaletteOrder{};
  order.name = name;
  bool ok = false;
  if (size >= 2 && bytes[0] == FR_SIGNATURE[0] && bytes[1] == FR_SIGNATURE[1])
    ok = ReadFrPalette(bytes, size, order, error);
  else if (size >= 4 && std::memcmp(bytes, PNG_SIGNATURE, 4) == 0)  // a damaged PNG too
    ok = ReadPngPalette(bytes, size, order, error);
  else
    ok = ReadTextPalette(bytes, size, order, error);
  if (!ok) return false;
  // An empty file reaches the text reader, which succeeds without a colour, as does a file of
  // blank lines; both are refused here.
  if (order.colours.empty()) {
    error = "the palette holds no colours";
    return false;
  }
  // The text reader stops at the limit by itself; this holds the other readers to it too.
  if (order.colours.size() > PALETTE_FILE_ENTRIES_MAX) {
    error = TooManyColours();
    return false;
  }
  return true;
}

}  // namespace fr::tools
