// The import's tile walk as the portable path and the vector kernels share it. A kernel
// decodes what groups of whole tiles it can along each row of tiles, straight into the
// bottom-up pixel rows; the tiles left over at the end of the row go through the tables.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fr_format.h"

namespace fr::decode_walk {

// Eight pixels as a word, pixel x in byte x. Entry b of table k is what the value b in byte k
// of a tile row gives those pixels; a row's pixels are the OR of its bytes' entries.
struct RowTables {
  uint64_t byte[4][256];
};

// Bit plane k: bit 7 - x of the byte is bit k of pixel x.
constexpr RowTables MakePlanarTables() {
  RowTables tables{};
  for (unsigned k = 0; k < 4; ++k)
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned x = 0; x < 8; ++x)
        tables.byte[k][b] |= uint64_t{(b >> (7 - x)) & 1u} << (8 * x + k);
  return tables;
}

// Byte k holds pixel 2k in its high half and pixel 2k + 1 in its low half.
constexpr RowTables MakePackedTables() {
  RowTables tables{};
  for (unsigned k = 0; k < 4; ++k)
    for (unsigned b = 0; b < 256; ++b)
      tables.byte[k][b] = uint64_t{b >> 4} << (16 * k) | uint64_t{b & 0xFu} << (16 * k + 8);
  return tables;
}

inline constexpr RowTables PLANAR_TABLES = MakePlanarTables();
inline constexpr RowTables PACKED_TABLES = MakePackedTables();

// Pixel x from byte x of the word: one store where the host is little-endian.
inline void StorePixels(uint8_t* out, uint64_t pixels) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &pixels, sizeof pixels);
  } else {
    for (int x = 0; x < 8; ++x) out[x] = static_cast<uint8_t>(pixels >> (8 * x));
  }
}

// One pixel row across `tiles` tiles: the same row of each, each tile `tileBytes` further on
// in the data.
template <int RowBytes>
void DecodeRow(const RowTables& tables, const uint8_t* in, size_t tileBytes, uint32_t tiles,
               uint8_t* out) {
  for (uint32_t tile = 0; tile < tiles; ++tile, in += tileBytes, out += FR_TILE_SIZE) {
    uint64_t pixels = tables.byte[0][in[0]];
    if constexpr (RowBytes >= 2) pixels |= tables.byte[1][in[1]];
    if constexpr (RowBytes == 4) pixels |= tables.byte[2][in[2]] | tables.byte[3][in[3]];
    StorePixels(out, pixels);
  }
}

// The first whole groups of `Kernel::GROUP<RowBytes, Packed>` tiles of the row of tiles whose
// data starts at `in`, into the eight picture rows from `top` down (each `width` bytes before
// the last in the bottom-up area): `Kernel::DecodeGroup<RowBytes, Packed>(in, top, width)`
// decodes one group. Says how many tiles it took.
template <int RowBytes, bool Packed, typename Kernel>
[[gnu::always_inline]] inline uint32_t DecodeGroups(const uint8_t* in, uint32_t tiles,
                                                    uint8_t* top, size_t width) {
  constexpr uint32_t group = Kernel::template GROUP<RowBytes, Packed>;
  constexpr size_t tileBytes = size_t{RowBytes} * FR_TILE_SIZE;
  uint32_t tile = 0;
  for (; tile + group <= tiles; tile += group)
    Kernel::template DecodeGroup<RowBytes, Packed>(in + tile * tileBytes,
                                                   top + size_t{tile} * FR_TILE_SIZE, width);
  return tile;
}

// The tiles of a row of tiles from `done` on, fewer than a kernel's group: their data copied
// into a group's worth on the stack, decoded there by the kernel into eight short rows, and
// copied out. So the kernel decodes the whole row and each pixel is written once.
template <int RowBytes, bool Packed, typename Kernel>
[[gnu::always_inline]] inline void DecodeBandEnd(const uint8_t* in, uint32_t tiles,
                                                 uint8_t* top, size_t width) {
  constexpr uint32_t group = Kernel::template GROUP<RowBytes, Packed>;
  constexpr size_t tileBytes = size_t{RowBytes} * FR_TILE_SIZE;
  constexpr size_t groupPixels = size_t{group} * FR_TILE_SIZE;
  uint8_t staged[group * tileBytes] = {};
  std::memcpy(staged, in, tiles * tileBytes);
  // The kernel writes downwards from the top row as in the bottom-up area.
  uint8_t decoded[FR_TILE_SIZE][groupPixels];
  DecodeGroups<RowBytes, Packed, Kernel>(staged, group, decoded[FR_TILE_SIZE - 1], groupPixels);
  for (size_t y = 0; y < FR_TILE_SIZE; ++y)
    std::memcpy(top - y * width, decoded[FR_TILE_SIZE - 1 - y], tiles * FR_TILE_SIZE);
}

// Row of tiles by row of tiles from the top, the kernel's groups first. Inlined whole into the
// kernel's entry, so that it is compiled for the kernel's instructions.
template <int RowBytes, bool Packed, typename Kernel>
[[gnu::always_inline]] inline void DecodeBands(const uint8_t* tiles, uint32_t tilesAcross,
                                               uint32_t tilesDown, uint8_t* pixels) {
  constexpr size_t tileBytes = size_t{RowBytes} * FR_TILE_SIZE;
  const size_t width = size_t{tilesAcross} * FR_TILE_SIZE;
  const size_t height = size_t{tilesDown} * FR_TILE_SIZE;
  const uint8_t* in = tiles;
  for (size_t r = 0; r < tilesDown; ++r) {
    uint8_t* top = pixels + (height - 1 - r * FR_TILE_SIZE) * width;  // the tile row's top row
    const uint32_t done = DecodeGroups<RowBytes, Packed, Kernel>(in, tilesAcross, top, width);
    if (done < tilesAcross)
      DecodeBandEnd<RowBytes, Packed, Kernel>(in + done * tileBytes, tilesAcross - done,
                                              top + done * FR_TILE_SIZE, width);
    in += tilesAcross * tileBytes;
  }
}

template <typename Kernel>
[[gnu::always_inline]] inline void DecodeBandsOf(FrMode mode, const uint8_t* tiles,
                                                 uint32_t tilesAcross, uint32_t tilesDown,
                                                 uint8_t* pixels) {
  const FrModeTraits& traits = TraitsOf(mode);
  switch (traits.packed ? 0 : traits.bytesPerTileRow) {
    case 0: return DecodeBands<4, true, Kernel>(tiles, tilesAcross, tilesDown, pixels);
    case 1: return DecodeBands<1, false, Kernel>(tiles, tilesAcross, tilesDown, pixels);
    case 2: return DecodeBands<2, false, Kernel>(tiles, tilesAcross, tilesDown, pixels);
    default: return DecodeBands<4, false, Kernel>(tiles, tilesAcross, tilesDown, pixels);
  }
}

// The walk with each kernel; call only where ProcessorRuns says the processor has it.
void DecodeTilesSse2(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                     uint32_t tilesDown, uint8_t* pixels);
void DecodeTilesAvx2(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                     uint32_t tilesDown, uint8_t* pixels);

}  // namespace fr::decode_walk
