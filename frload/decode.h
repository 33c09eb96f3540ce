// The import: an FR file into a newly allocated 8-bit bottom-up bitmap for the host.
#pragma once

#include <cstddef>

#include "cpu_features.h"
#include "dp_records.h"
#include "fr_format.h"
#include "load_remarks.h"
#include "platform.h"

namespace fr {

// The bitmap block: header, 256-entry colour table, four zero bytes, then the pixel rows.
constexpr size_t DECODE_PALETTE_OFFSET = sizeof(BitmapInfoHeader);  // 40
constexpr size_t DECODE_PALETTE_ENTRIES = 256;
constexpr size_t DECODE_PIXEL_OFFSET = 1068;
static_assert(DECODE_PALETTE_OFFSET + DECODE_PALETTE_ENTRIES * sizeof(RgbQuad) + 4 ==
              DECODE_PIXEL_OFFSET);

constexpr int32_t DECODE_LOAD_CODE = 48;
constexpr int32_t DECODE_LOAD_FLAG = 1;
constexpr int32_t DECODE_NO_TRANSPARENT_INDEX = 255;

// One cause per outcome; the edge turns it into the user's message and the host's result.
enum class DecodeStatus {
  Loaded,
  BadRecordSize,  // recordSize is not 28; nothing touched
  CannotOpen,     // the file could not be opened; record untouched
  NotFr,          // no "FR" signature; silent
  BadMode,        // mode 3 or above 7; silent
  WrongLength,    // length differs from the header's; broken-file remark
  NoMemory,       // a cell or the bitmap block could not be allocated
  NoTileMemory,   // the tile buffer could not be allocated; the load remark has gone out
  ShortRead,      // the palette or tile data read came short although the length was right
};

// Reads the FR file at `path` into `image`. On Loaded the host owns the three blocks that
// `image` now reaches; on every other status nothing of this call is left allocated.
DecodeStatus DecodeImage(const char* path, DPImage* image, LoadRemarks& remarks,
                         Platform& platform);
// Frees the three blocks that a Loaded import handed over in `image`, as the host does once it
// is done with the picture.
void ReleaseLoadedImage(const DPImage& image, Platform& platform);

// Decodes the tile data of tilesAcross x tilesDown tiles in `mode` into the bottom-up pixel
// rows of 8 * tilesAcross bytes each, along the path ChosenWalkPath names: one pass, every
// pixel written once.
void DecodeTiles(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross, uint32_t tilesDown,
                 uint8_t* pixels);
// The same along a path given by name; one that the processor lacks runs as Words.
void DecodeTilesBy(WalkPath path, FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                   uint32_t tilesDown, uint8_t* pixels);
// The same, eight pixels to a machine word through one table lookup per byte of a tile row:
// the path of processors without vector kernels.
void DecodeTilesWords(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                      uint32_t tilesDown, uint8_t* pixels);
// The same, tile by tile through UnpackRow: the plain statement of the walk, against which
// the fast ones are proven.
void DecodeTilesReference(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                          uint32_t tilesDown, uint8_t* pixels);

}  // namespace fr
