// Pictures to a WonderSwan background: a tileset without repeats (flips included), a map of
// entries per picture, and palettes packed by the hardware's rules (screen_rules.h). Pictures
// come as colour words; the tool around this reads and writes the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screen_rules.h"

namespace fr::screen {

// A pixel: a colour word 0x0RGB, a shade 0-15 in the mono target, or this.
constexpr uint16_t TRANSPARENT_PIXEL = 0xFFFF;

struct ScreenPicture {
  int32_t width = 0;   // a multiple of 8
  int32_t height = 0;  // a multiple of 8
  std::vector<uint16_t> pixels;  // width * height, row 0 at the top
  // Or, for a palette picture, `pixels` empty: the colour of each index, each pixel's colour
  // being indexColours[indices[pixel]].
  std::vector<uint16_t> indexColours;
  // A palette picture whose index says palette and entry (palette * 16 + entry, or palette * 4
  // + entry in the 2-bit targets) is taken as given: `indices` per pixel and `table` the
  // colour (or shade) of each index. Empty when the picture is to be packed from its colours.
  std::vector<uint8_t> indices;
  std::vector<uint16_t> table;
};

// One tile: a palette entry per pixel, rows top to bottom.
struct TilePixels {
  uint8_t pixels[64];
};

struct ScreenOptions {
  Target target = Target::Planar;
  bool dedupe = true;
  bool flips = true;
  unsigned tileBase = 0;
  unsigned paletteBase = 0;
  unsigned paletteLimit = PALETTES;  // at most this many palettes
  bool screens = false;              // maps cut into 32 x 32 screens
  int backdrop = -1;                 // 4-bit targets: the shared colour word, or -1 to choose
  std::vector<TilePixels> existingTiles;  // a tileset to extend: kept first, in its order
};

enum class ScreenStatus {
  Made,
  NoPicture,
  NotWholeCells,    // a side that is not a multiple of 8
  TooManyColours,   // more distinct colours than 16 palettes can hold
  TooManyShades,    // mono: more than the shade table's 8
  PalettesFull,     // some tiles fit no palette
  TooManyTiles,     // past the target's tile limit
  BadGivenPicture,  // a given index outside the palettes
};

// A cell that stopped the packing: its picture, its position in cells, and its colours.
struct Misfit {
  size_t picture;
  int32_t cellX;
  int32_t cellY;
  std::vector<uint16_t> colours;  // TRANSPARENT_PIXEL included where it has some
};

struct ScreenResult {
  ScreenStatus status = ScreenStatus::Made;
  std::string refusal;          // one line (or a few), for the user
  std::vector<Misfit> misfits;  // PalettesFull, TooManyShades

  Target target = Target::Planar;
  std::vector<TilePixels> tiles;  // the tileset, existing tiles first
  size_t cellsIn = 0;             // cells of all pictures, before deduplication
  // Per picture: the map, row by row over the picture's cells, or the screens one after
  // another (each 32 x 32, row by row, the screens in rows too) when cut.
  std::vector<std::vector<uint16_t>> maps;
  std::vector<int32_t> cellsAcross;
  std::vector<int32_t> cellsDown;
  unsigned paletteFirst = 0;  // the palettes file holds palettes paletteFirst ...
  unsigned paletteEnd = 0;    // ... up to, not including, this
  uint16_t words[PALETTES][16] = {};   // colour targets: every palette's entries
  uint8_t shadeTable[SHADE_TABLE_ENTRIES] = {};  // mono
  uint8_t shadeIndex[PALETTES][4] = {};           // mono: each palette's entries
  bool backdropTransparent = false;  // 4-bit: entry 0 stands for transparent pixels
  uint16_t backdrop = 0;             // 4-bit: the colour entry 0 holds in every palette
  unsigned palettesUsed = 0;
  bool given = false;  // the palettes as the pictures' indices said them
};

// Every picture into one tileset and one set of palettes, a map each.
ScreenResult MakeScreen(const std::vector<ScreenPicture>& pictures, const ScreenOptions& options);

// The output files' bytes.
std::vector<uint8_t> TileBytes(const ScreenResult& result);  // raw, as video memory holds them
std::vector<uint8_t> TilesetFr(const ScreenResult& result);  // an FR file of the tiles
std::vector<uint8_t> MapBytes(const ScreenResult& result, size_t picture);
// Colour: paletteBytes per palette from paletteFirst; mono: the shade table's 4 bytes, then
// 2 bytes per palette.
std::vector<uint8_t> PaletteBytes(const ScreenResult& result);

// A tile back from its bytes in `target`'s layout.
TilePixels TileFromBytes(Target target, const uint8_t* bytes);
constexpr size_t TileBytesOf(Target target) { return BytesPerTile(RulesOf(target).tileMode); }
// Tiles across in the tileset FR file, and the tiles it holds (padded to whole rows).
constexpr unsigned TilesetAcross(size_t tiles) { return tiles < 16 ? unsigned(tiles) : 16u; }

// ---- back to a picture -----------------------------------------------------------------

struct RenderInput {
  Target target = Target::Planar;
  const uint8_t* tiles = nullptr;
  size_t tileBytes = 0;
  const uint8_t* map = nullptr;
  size_t mapBytes = 0;
  const uint8_t* palettes = nullptr;
  size_t paletteBytes = 0;
  unsigned tileBase = 0;
  unsigned paletteBase = 0;
  bool screens = false;
  int32_t cellsAcross = 0;  // 0: the whole map (32 a screen with `screens`)
  int32_t cellsDown = 0;    // 0: every row the map holds
  bool showTransparent = false;  // transparent pixels stay so rather than showing the backdrop
};

struct RenderResult {
  bool ok = false;
  std::string error;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgba;    // 0xAARRGGBB per pixel; alpha 0 only with showTransparent
  std::vector<uint8_t> indices;  // palette * entries + entry per pixel
  std::vector<uint32_t> table;   // the colour of each index, 0xFFRRGGBB
};

// The picture that the console shows of the map on screen 1 alone, the backdrop being entry 0
// of palette paletteBase; and the same as palette indices.
RenderResult RenderScreen(const RenderInput& input);

// The files of one picture of a screen made, held for a render of them.
struct ScreenFiles {
  std::vector<uint8_t> tiles;
  std::vector<uint8_t> map;
  std::vector<uint8_t> palettes;
};
// What renders picture `picture` of `result` as `options` made it: from `files` (filled here,
// kept alive while the input is used), the picture's size in cells, transparent pixels shown
// as such where the target has them.
RenderInput RenderInputOf(const ScreenResult& result, const ScreenOptions& options, size_t picture,
                          ScreenFiles& files);

}  // namespace fr::screen
