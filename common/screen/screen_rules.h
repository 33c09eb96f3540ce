// The WonderSwan's rules for background screens, the one place where they are stated.
//
// A screen is 32 x 32 map entries (2048 bytes), of which 28 x 18 cells (224 x 144 pixels) show.
// A map entry is one little-endian word:
//
//   bits 0-8    tile number within its bank (0-511)
//   bits 9-12   palette (0-15)
//   bit 13      tile bank: tiles 512-1023 (colour modes only)
//   bit 14      horizontal flip
//   bit 15      vertical flip
//
// Tiles are the tile bytes of FR modes 1 (2 bits per pixel, planar), 4 (4 bits, planar) and
// 5 (4 bits, packed). Palettes:
//   colour   16 palettes of 16 words 0x0RGB at 0xFE00 + 32 p; the 2-bit mode uses entries 0-3.
//   mono     a shade table of 8 entries of 16 shades (0 the lightest; ports 0x1C-0x1F, byte k =
//            entry 2k | entry 2k+1 << 4) and 16 palettes of four 3-bit indices into it (ports
//            0x20 + 2p: entry 0 | entry 1 << 4, then entry 2 | entry 3 << 4).
// Entry 0 is transparent in every palette of the 4-bit modes, and in palettes 4-7 and 12-15 of
// the 2-bit modes (mono included); there palettes 0-3 and 8-11 draw it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fr_format.h"

namespace fr::screen {

enum class Target : uint8_t { Mono = 0, Colour2 = 1, Planar = 2, Packed = 3 };

struct TargetRules {
  const char* name;              // as the command line names it
  FrMode tileMode;               // the FR mode whose tile bytes the target's tiles are
  uint8_t bitsPerPixel;          // 2 or 4
  uint16_t tileLimit;            // tiles a map can reach
  bool bankBit;                  // tiles 512 and above through bit 13
  uint16_t transparentPalettes;  // bit p: entry 0 of palette p is transparent
  bool mono;                     // shade table and shade palettes instead of colour words
  uint8_t paletteBytes;          // bytes of one palette in the palettes file
};

constexpr TargetRules TARGET_RULES[4] = {
    {"mono", FR_GREY4, 2, 512, false, 0xF0F0, true, 2},
    {"colour2", FR_GREY4, 2, 1024, true, 0xF0F0, false, 8},
    {"planar", FR_COLOUR16_PLANAR, 4, 1024, true, 0xFFFF, false, 32},
    {"packed", FR_COLOUR16_PACKED, 4, 1024, true, 0xFFFF, false, 32},
};
inline constexpr Target ALL_TARGETS[] = {Target::Mono, Target::Colour2, Target::Planar,
                                         Target::Packed};

constexpr const TargetRules& RulesOf(Target target) {
  return TARGET_RULES[static_cast<int>(target)];
}
constexpr unsigned EntriesPerPalette(Target target) { return 1u << RulesOf(target).bitsPerPixel; }
constexpr bool EntryZeroTransparent(Target target, unsigned palette) {
  return (RulesOf(target).transparentPalettes >> palette & 1) != 0;
}

constexpr unsigned PALETTES = 16;
constexpr unsigned SCREEN_CELLS_EACH_WAY = 32;
constexpr unsigned VISIBLE_CELLS_ACROSS = 28;
constexpr unsigned VISIBLE_CELLS_DOWN = 18;
constexpr size_t SCREEN_MAP_BYTES = SCREEN_CELLS_EACH_WAY * SCREEN_CELLS_EACH_WAY * 2;
constexpr unsigned TILES_PER_BANK = 512;

constexpr uint16_t MAP_TILE_MASK = 0x01FF;
constexpr unsigned MAP_PALETTE_SHIFT = 9;
constexpr uint16_t MAP_PALETTE_MASK = 0x1E00;
constexpr uint16_t MAP_BANK = 0x2000;
constexpr uint16_t MAP_HFLIP = 0x4000;
constexpr uint16_t MAP_VFLIP = 0x8000;

constexpr unsigned SHADES = 16;             // 0 the lightest, 15 the darkest
constexpr unsigned SHADE_TABLE_ENTRIES = 8;
constexpr size_t SHADE_TABLE_BYTES = SHADE_TABLE_ENTRIES / 2;

// The map entry of tile `tile` (counted over both banks) in `palette`.
constexpr uint16_t MapEntry(unsigned tile, unsigned palette, bool hflip, bool vflip) {
  return static_cast<uint16_t>((tile & MAP_TILE_MASK) | (palette << MAP_PALETTE_SHIFT) |
                               (tile >= TILES_PER_BANK ? MAP_BANK : 0) | (hflip ? MAP_HFLIP : 0) |
                               (vflip ? MAP_VFLIP : 0));
}
constexpr unsigned MapTile(uint16_t entry) {
  return (entry & MAP_TILE_MASK) + ((entry & MAP_BANK) != 0 ? TILES_PER_BANK : 0);
}
constexpr unsigned MapPalette(uint16_t entry) {
  return (entry & MAP_PALETTE_MASK) >> MAP_PALETTE_SHIFT;
}
static_assert(MapEntry(512, 0, false, false) == MAP_BANK);
static_assert(MapEntry(3, 15, true, true) == 0xDE03);
static_assert(MapTile(MapEntry(1023, 7, true, false)) == 1023);

// The grey level 0-255 that a shade shows as (0, the lightest, is white).
constexpr uint8_t GreyOfShade(unsigned shade) { return static_cast<uint8_t>((15 - shade) * 17); }

}  // namespace fr::screen
