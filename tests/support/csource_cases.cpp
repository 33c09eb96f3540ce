/*
 * Builds the expected text for the C header tests: one whole header and one tile line per mode.
 * The values are literals, not computed from the pixel functions, so a test compares against fixed
 * text.
 */
#include "csource_cases.h"

namespace fr::test {

const std::string kSixConversions = "%s %d %s %d %s %s\r\n";
const std::string kZeroLine = "\t0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\r\n";

std::string ThirteenByTenDiagonalHeader() {
  // Thirteen by ten dots take 2 x 2 tiles, row by row, with an empty line after each tile row.
  // Dots (8, 8) and (9, 9) land in the last tile: 0x80, 0x40.
  return "pic 2 pic 2 char pic\r\n"
         "\t0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,\r\n" +
         kZeroLine + "\r\n" + kZeroLine +
         "\t0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\r\n"
         "\r\n"
         "};\r\n";
}

std::string TileLine(const std::vector<std::string>& values) {
  std::string line = "\t";
  for (size_t i = 0; i < values.size(); ++i) line += (i > 0 ? " " : "") + values[i] + ",";
  return line + "\r\n";
}

std::vector<CSourceTileCase> CSourceTileCases() {
  const auto diagonal = [](int x, int y) -> uint8_t { return x == y ? 1 : 0; };
  const auto grey = [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x + y) % 4); };
  const auto colour = [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x + 2 * y) % 16); };
  // Row 0 holds 0 to 7; its planes from bit 0 up are 0x55, 0x33, 0x0F and 0x00, the lowest plane
  // in the lowest byte: 0x000F3355.
  const std::string planar = TileLine({"0x000F3355", "0x033CCC55", "0x0FF03355", "0x3FC3CC55",
                                       "0xFF0F3355", "0xFC3CCC55", "0xF0F03355", "0xC0C3CC55"});
  // Row 0 pairs into bytes 0x01, 0x23, 0x45, 0x67, the left pixel in the high nibble.
  const std::string packed = TileLine({"0x67452301", "0x89674523", "0xAB896745", "0xCDAB8967",
                                       "0xEFCDAB89", "0x01EFCDAB", "0x2301EFCD", "0x452301EF"});
  const std::string shorts = TileLine({"0x3355", "0x66AA", "0xCC55", "0x99AA", "0x3355", "0x66AA",
                                       "0xCC55", "0x99AA"});
  return {
      {FR_MONO2, diagonal, "char",
       TileLine({"0x80", "0x40", "0x20", "0x10", "0x08", "0x04", "0x02", "0x01"})},
      {FR_GREY4, grey, "short", shorts},
      {FR_GREY3_TRANSPARENT, grey, "short", shorts},
      {FR_COLOUR16_PLANAR, colour, "long", planar},
      {FR_COLOUR15_TRANSPARENT_PLANAR, colour, "long", planar},
      {FR_COLOUR16_PACKED, colour, "long", packed},
      {FR_COLOUR15_TRANSPARENT_PACKED, colour, "long", packed},
  };
}

}  // namespace fr::test
