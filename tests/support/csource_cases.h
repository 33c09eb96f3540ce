// What the C header holds, for the native and the Windows tests alike: the template of six
// conversions, tile lines, and the tile values of one 8 x 8 picture in every FR mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fr_format.h"

namespace fr::test {

// "%s %d %s %d %s %s" and CR LF: every argument of the template once.
extern const std::string kSixConversions;
// A tile line of eight zero chars.
extern const std::string kZeroLine;

// The header of a 13 x 10 picture in mode 0 whose diagonal from the top left corner is index 1
// (ten dots, crossing into the bottom right tile), written with kSixConversions.
std::string ThirteenByTenDiagonalHeader();

// A tile line of the given values, as written for 2, 4 or 8 hexadecimal digits.
std::string TileLine(const std::vector<std::string>& values);

struct CSourceTileCase {
  FrMode mode;
  uint8_t (*pixel)(int x, int y);  // palette index at x from the left, y from the top
  std::string typeName;
  std::string line;  // the one tile's line
};
// Every mode, with a picture that sets each bit of its layout.
std::vector<CSourceTileCase> CSourceTileCases();

}  // namespace fr::test
