// The palette that game code loads beside the tiles, which a C header of tiles leaves out:
// the 16 colour words 0x0RGB of modes 4-7 or the four shade bytes of modes 0-2, as the FR
// file holds them, written as a C array or as raw little-endian bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encode.h"
#include "picture.h"

namespace fr::tools {

struct GamePalette {
  FrMode mode = FR_COLOUR16_PLANAR;
  uint16_t words[FR_PALETTE_ENTRIES] = {};  // modes 4-7
  uint8_t shades[4] = {};                   // modes 0-2
};

// What the export writes for `picture` in `mode`.
GamePalette GamePaletteOf(const PalettePicture& picture, FrMode mode, GreyChannel channel);
// What an FR file holds. False with the reason when it is no FR file.
bool GamePaletteOfFr(const uint8_t* bytes, size_t size, GamePalette& palette,
                     std::string& error);

enum class GamePaletteForm { CArray, Bytes };
// The form that a file name asks for (".h" or ".bin"); false for any other name.
bool GamePaletteFormOf(const std::string& path, GamePaletteForm& form);

// `name` names the array: NAME_palette, as the picture's header names its tiles.
std::vector<uint8_t> FormatGamePalette(const GamePalette& palette, GamePaletteForm form,
                                       const std::string& name);

}  // namespace fr::tools
