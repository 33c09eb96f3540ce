// From what a picture file holds to the palette picture that the FR export takes: every
// distinct colour one palette entry, fully transparent pixels entry 0, the entries in a
// fixed order, and the FR mode that suits the colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encode.h"
#include "picture.h"

namespace fr::tools {

constexpr int MODE_AUTO = -1;

// A palette that fixes the order of the entries (--palette).
struct PaletteOrder {
  std::string name;  // the file it came from, for messages
  std::vector<RgbQuad> colours;
  bool entryZeroTransparent = false;
  // From an FR file, which keeps 4 bits of each component: colours match on those alone.
  bool fourBitColours = false;
};

struct PixelPosition {
  int32_t x = -1;  // -1: never seen
  int32_t y = -1;
};

struct MappedPicture {
  PalettePicture picture;
  bool keptOwnIndices = false;  // a palette picture taken with its own indices
  bool allGrey = true;          // every used opaque entry has R = G = B
  bool transparent = false;     // entry 0 stands for the fully transparent pixels
  size_t entriesUsed = 0;       // entries that some pixel uses, or reserved for transparency
  std::vector<PixelPosition> firstPixel;  // per entry: where it first appears
  std::string order;            // how the entries came to be in their order
};

// Without `order`, a palette picture keeps its own indices unless a used entry other than 0
// is transparent. `reserveTransparent`: where colours are mapped, entry 0 is kept for
// transparency even when no pixel is transparent, as a transparent mode asks. False with the
// reason (and what to do) in `error`.
bool MapColours(const SourcePicture& source, const PaletteOrder* order, bool reserveTransparent,
                MappedPicture& mapped, std::string& error);

struct ModeChoice {
  FrMode mode = FR_COLOUR16_PLANAR;
  std::string why;                    // for -v
  std::vector<std::string> warnings;  // said whatever -v says
};

// The mode for `mapped`: `requested`, or with MODE_AUTO the smallest that keeps its colours
// (grey modes only for grey pictures, transparent ones when entry 0 is transparent).
// False with the reason in `error` when the picture's colours do not fit the mode.
bool ChooseMode(int requested, const MappedPicture& mapped, uint8_t highestIndex,
                GreyChannel channel, ModeChoice& choice, std::string& error);

// "#RRGGBB".
std::string ColourText(const RgbQuad& colour);

}  // namespace fr::tools
