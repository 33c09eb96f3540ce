// The WonderWitch Freya Image Resource (FR) format, the one place where its layout is stated.
//
//   offset  size  field          written                          read
//   0       2     signature      "FR"                             must be "FR"
//   2       2     typeTag        "BM"                             ignored
//   4       2     sizeUnits      (length mod 65536) / 16          ignored
//   6       2     reservedWord   0                                ignored
//   8       1     tilesAcross    width in tiles, 0-255            used
//   9       1     tilesDown      height in tiles, 0-255           used
//   10      1     mode           FrMode code                      0,1,2,4,5,6,7 only
//   11      1     reservedByte   0                                ignored
//   12      4     shades         modes 0-2: 255 - grey level of   modes 0-2 only
//                                entries 0..3; modes 4-7: zero
//   16      32    colour palette (modes 4-7): 16 words 0x0RGB, little-endian
//   16|48   ...   tile data: tiles left to right, tile rows top to bottom; inside a tile its
//                 eight pixel rows top to bottom, each 1, 2 or 4 bytes (PackRow)
//
// Every number is little-endian. A file is valid only when its length is exactly FrFileLength.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fr {

enum FrMode : uint8_t {
  FR_MONO2 = 0,
  FR_GREY4 = 1,
  FR_GREY3_TRANSPARENT = 2,
  FR_COLOUR16_PLANAR = 4,
  FR_COLOUR16_PACKED = 5,
  FR_COLOUR15_TRANSPARENT_PLANAR = 6,
  FR_COLOUR15_TRANSPARENT_PACKED = 7,
};

constexpr size_t FR_HEADER_SIZE = 16;
constexpr size_t FR_PALETTE_SIZE = 32;
constexpr size_t FR_PALETTE_ENTRIES = 16;
constexpr size_t FR_MAX_TILES_EACH_WAY = 255;
constexpr int FR_TILE_SIZE = 8;  // pixels each way
constexpr int FR_MAX_PIXELS_EACH_WAY = FR_MAX_TILES_EACH_WAY * FR_TILE_SIZE;  // 2040

// Header offsets.
constexpr size_t FR_OFFSET_SIGNATURE = 0;
constexpr size_t FR_OFFSET_TYPE_TAG = 2;
constexpr size_t FR_OFFSET_SIZE_UNITS = 4;
constexpr size_t FR_OFFSET_RESERVED_WORD = 6;
constexpr size_t FR_OFFSET_TILES_ACROSS = 8;
constexpr size_t FR_OFFSET_TILES_DOWN = 9;
constexpr size_t FR_OFFSET_MODE = 10;
constexpr size_t FR_OFFSET_RESERVED_BYTE = 11;
constexpr size_t FR_OFFSET_SHADES = 12;
// Modes 0-2 have four grey levels, one for each of the palette indexes 0 to 3.
constexpr size_t FR_SHADE_COUNT = 4;
static_assert(FR_OFFSET_SHADES + FR_SHADE_COUNT == FR_HEADER_SIZE);
static_assert(FR_PALETTE_ENTRIES * 2 == FR_PALETTE_SIZE);
constexpr uint8_t FR_SIGNATURE[2] = {'F', 'R'};
constexpr uint8_t FR_TYPE_TAG[2] = {'B', 'M'};

struct FrModeTraits {
  bool assigned;             // codes 3 and above 7 are not FR modes
  uint8_t bitsPerPixel;      // 1, 2 or 4
  uint8_t bytesPerTileRow;   // 1, 2 or 4
  bool hasColourPalette;     // modes 4-7
  bool transparentIndex0;    // modes 2, 6, 7
  bool packed;               // modes 5, 7: two pixels per byte instead of bit planes
};

constexpr FrModeTraits FR_MODE_TRAITS[8] = {
    {true, 1, 1, false, false, false},   // 0 FR_MONO2
    {true, 2, 2, false, false, false},   // 1 FR_GREY4
    {true, 2, 2, false, true, false},    // 2 FR_GREY3_TRANSPARENT
    {false, 0, 0, false, false, false},  // 3 unassigned
    {true, 4, 4, true, false, false},    // 4 FR_COLOUR16_PLANAR
    {true, 4, 4, true, false, true},     // 5 FR_COLOUR16_PACKED
    {true, 4, 4, true, true, false},     // 6 FR_COLOUR15_TRANSPARENT_PLANAR
    {true, 4, 4, true, true, true},      // 7 FR_COLOUR15_TRANSPARENT_PACKED
};

// Bit planes hold one bit of each pixel per byte, so a tile row has one byte per bit.
static_assert(FR_MODE_TRAITS[FR_MONO2].bytesPerTileRow == FR_MODE_TRAITS[FR_MONO2].bitsPerPixel);
static_assert(FR_MODE_TRAITS[FR_GREY4].bytesPerTileRow == FR_MODE_TRAITS[FR_GREY4].bitsPerPixel);
static_assert(FR_MODE_TRAITS[FR_COLOUR16_PLANAR].bytesPerTileRow ==
              FR_MODE_TRAITS[FR_COLOUR16_PLANAR].bitsPerPixel);
// Packed rows hold eight 4-bit pixels: also four bytes.
static_assert(FR_MODE_TRAITS[FR_COLOUR16_PACKED].bytesPerTileRow * 8 ==
              FR_TILE_SIZE * FR_MODE_TRAITS[FR_COLOUR16_PACKED].bitsPerPixel);

constexpr bool IsFrMode(unsigned code) { return code < 8 && FR_MODE_TRAITS[code].assigned; }

// The tiles that a side of `pixels` takes, and the pixels of those whole tiles.
constexpr uint32_t TilesFor(uint32_t pixels) { return (pixels + FR_TILE_SIZE - 1) / FR_TILE_SIZE; }
constexpr uint32_t PaddedToTiles(uint32_t pixels) { return TilesFor(pixels) * FR_TILE_SIZE; }

// Every FR mode, in the order of the codes.
inline constexpr FrMode FR_ALL_MODES[] = {
    FR_MONO2,           FR_GREY4,          FR_GREY3_TRANSPARENT, FR_COLOUR16_PLANAR,
    FR_COLOUR16_PACKED, FR_COLOUR15_TRANSPARENT_PLANAR, FR_COLOUR15_TRANSPARENT_PACKED,
};
constexpr const FrModeTraits& TraitsOf(FrMode mode) { return FR_MODE_TRAITS[mode]; }
constexpr size_t BytesPerTile(FrMode mode) {
  return size_t{TraitsOf(mode).bytesPerTileRow} * FR_TILE_SIZE;
}
constexpr size_t FrDataOffset(FrMode mode) {
  return FR_HEADER_SIZE + (TraitsOf(mode).hasColourPalette ? FR_PALETTE_SIZE : 0);
}

// The exact length of a valid file. Fits 32 bits for every pair of one-byte tile counts.
constexpr uint32_t FrFileLength(FrMode mode, uint32_t tilesAcross, uint32_t tilesDown) {
  return static_cast<uint32_t>(FrDataOffset(mode) + BytesPerTile(mode) * tilesAcross * tilesDown);
}
static_assert(FrFileLength(FR_COLOUR16_PLANAR, 255, 255) == 2080848);

// sizeUnits: the length reduced modulo 65536, then in 16-byte units.
constexpr uint16_t FrSizeUnits(uint32_t fileLength) {
  return static_cast<uint16_t>((fileLength & 0xFFFFu) >> 4);
}

// One tile row of eight pixel values (leftmost first) to its 1, 2 or 4 bytes in file order.
// Only the low bits that the mode holds are kept.
void PackRow(FrMode mode, const uint8_t pixels[8], uint8_t out[4]);
// The inverse: 1, 2 or 4 bytes to eight values in the mode's range.
void UnpackRow(FrMode mode, const uint8_t* in, uint8_t pixels[8]);

// Colour word 0x0RGB from 8-bit components, and back (each 4-bit component times 17).
constexpr uint16_t FrColourWord(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}
constexpr uint8_t FrColourComponent(uint16_t word, int shift) {
  return static_cast<uint8_t>(((word >> shift) & 0xF) * 17);
}

// What the header and the colour palette say; the fixed and the ignored fields are the codec's
// alone.
struct FrHead {
  uint8_t tilesAcross;
  uint8_t tilesDown;
  FrMode mode;
  uint8_t greyLevels[FR_SHADE_COUNT];         // modes 0-2: of the indexes 0 to 3, 0 is black
  uint16_t colourWords[FR_PALETTE_ENTRIES];  // modes 4-7: 0x0RGB of the indexes 0 to 15
};

// The 16 header bytes of `head`: signature, type tag, the size units of the file's length,
// zero reserved fields, the tile counts, the mode, and the shades (zero in modes 4-7).
void WriteFrHeader(const FrHead& head, uint8_t out[FR_HEADER_SIZE]);
// The 32 palette bytes of `head`, for modes 4-7.
void WriteFrPalette(const FrHead& head, uint8_t out[FR_PALETTE_SIZE]);

// Shades are stored inverted: the shade byte of a grey level, 0 white, and back.
constexpr uint8_t FrShadeOfGreyLevel(uint8_t level) { return static_cast<uint8_t>(255 - level); }
constexpr uint8_t FrGreyLevelOfShade(uint8_t shade) { return static_cast<uint8_t>(255 - shade); }

enum class FrHeaderCheck { Valid, NotFr, BadMode };
// The signature is checked first, then the mode; only Valid sets the tile counts, the mode and
// (modes 0-2) the grey levels of `head`.
FrHeaderCheck ParseFrHeader(const uint8_t in[FR_HEADER_SIZE], FrHead& head);
// The colour words of `head` from the 32 palette bytes.
void ParseFrPalette(const uint8_t in[FR_PALETTE_SIZE], FrHead& head);

// Whether the import accepts a file, in its order: the "FR" signature, then the mode, then a
// length of exactly FrFileLength. `length` is -1 when it could not be learnt. Valid and
// WrongLength set the header's fields of `head`, as ParseFrHeader does.
enum class FrFileCheck { Valid, NotFr, BadMode, WrongLength };
FrFileCheck CheckFrFile(const uint8_t header[FR_HEADER_SIZE], int64_t length, FrHead& head);

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace fr
