// The import's tile walks: the plain one through UnpackRow, the portable word path, and the
// choice among them and the vector kernels.
#include "cpu_features.h"
#include "decode.h"
#include "decode_walk.h"

namespace fr {

using namespace decode_walk;

void DecodeTilesReference(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                          uint32_t tilesDown, uint8_t* pixels) {
  const size_t width = size_t{tilesAcross} * FR_TILE_SIZE;
  const size_t height = size_t{tilesDown} * FR_TILE_SIZE;
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;
  const uint8_t* in = tiles;
  for (size_t r = 0; r < tilesDown; ++r) {
    for (size_t c = 0; c < tilesAcross; ++c) {
      for (size_t y = 0; y < FR_TILE_SIZE; ++y) {
        uint8_t* out = pixels + (height - 1 - r * FR_TILE_SIZE - y) * width + c * FR_TILE_SIZE;
        UnpackRow(mode, in, out);
        in += rowBytes;
      }
    }
  }
}

namespace {

// Picture row by picture row from the top, so that the pixel area is written in one backward
// sweep; the tile row being read stays in the cache for its eight rows.
template <int RowBytes>
void DecodeRows(const RowTables& tables, const uint8_t* tiles, uint32_t tilesAcross,
                uint32_t tilesDown, uint8_t* pixels) {
  constexpr size_t tileBytes = size_t{RowBytes} * FR_TILE_SIZE;
  const size_t width = size_t{tilesAcross} * FR_TILE_SIZE;
  const uint32_t height = tilesDown * FR_TILE_SIZE;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = tiles + size_t{y / FR_TILE_SIZE} * tilesAcross * tileBytes +
                        size_t{y % FR_TILE_SIZE} * RowBytes;
    uint8_t* out = pixels + size_t{height - 1 - y} * width;
    DecodeRow<RowBytes>(tables, in, tileBytes, tilesAcross, out);
  }
}

}  // namespace

void DecodeTilesWords(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                      uint32_t tilesDown, uint8_t* pixels) {
  // A picture 0 tiles wide still has rows, but no tile data to point into (`tiles` may be null).
  if (tilesAcross == 0) return;
  const FrModeTraits& traits = TraitsOf(mode);
  const RowTables& tables = traits.packed ? PACKED_TABLES : PLANAR_TABLES;
  switch (traits.bytesPerTileRow) {
    case 1: return DecodeRows<1>(tables, tiles, tilesAcross, tilesDown, pixels);
    case 2: return DecodeRows<2>(tables, tiles, tilesAcross, tilesDown, pixels);
    default: return DecodeRows<4>(tables, tiles, tilesAcross, tilesDown, pixels);
  }
}

void DecodeTilesBy(WalkPath path, FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                   uint32_t tilesDown, uint8_t* pixels) {
  // A picture 0 tiles wide still has rows, but no tile data to point into (`tiles` may be null).
  if (tilesAcross == 0) return;
  // A path the processor lacks falls back to the portable one rather than fault.
  if (!ProcessorRuns(path)) path = WalkPath::Words;
  switch (path) {
    case WalkPath::Reference:
      return DecodeTilesReference(mode, tiles, tilesAcross, tilesDown, pixels);
    case WalkPath::Words: break;
#if FR_X86_KERNELS
    case WalkPath::Sse2: return DecodeTilesSse2(mode, tiles, tilesAcross, tilesDown, pixels);
    case WalkPath::Avx2: return DecodeTilesAvx2(mode, tiles, tilesAcross, tilesDown, pixels);
#else
    case WalkPath::Sse2:
    case WalkPath::Avx2: break;
#endif
  }
  DecodeTilesWords(mode, tiles, tilesAcross, tilesDown, pixels);
}

void DecodeTiles(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross, uint32_t tilesDown,
                 uint8_t* pixels) {
  DecodeTilesBy(ChosenWalkPath(), mode, tiles, tilesAcross, tilesDown, pixels);
}

}  // namespace fr
