#include "decode.h"

#include <cstring>

#include "fr_format.h"
#include "frload_texts.h"

namespace fr {

namespace {

void BuildPalette(const FrHead& head, RgbQuad palette[DECODE_PALETTE_ENTRIES]) {
  std::memset(palette, 0, DECODE_PALETTE_ENTRIES * sizeof(RgbQuad));
  if (TraitsOf(head.mode).hasColourPalette) {
    for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) {
      const uint16_t word = head.colourWords[i];
      palette[i] = RgbQuad{FrColourComponent(word, 0), FrColourComponent(word, 4),
                           FrColourComponent(word, 8), 0};
    }
    return;
  }
  for (size_t i = 0; i < FR_SHADE_COUNT; ++i) {
    const uint8_t level = head.greyLevels[i];
    palette[i] = RgbQuad{level, level, level, 0};
  }
  // The editor shows the transparent colour of this mode as pure green.
  if (head.mode == FR_GREY3_TRANSPARENT) palette[0] = RgbQuad{0, 255, 0, 0};
}

void ReleaseHostBlocks(DPImage* image, void* bitmapCell, void* pixelCell, void* bitmapBlock,
                       Platform& platform) {
  platform.FreeHostBlock(bitmapBlock);
  platform.FreeHostBlock(pixelCell);
  platform.FreeHostBlock(bitmapCell);
  image->bitmapCell = nullptr;
  image->pixelCell = nullptr;
}

}  // namespace

DecodeStatus DecodeImage(const char* path, DPImage* image, LoadRemarks& remarks,
                         Platform& platform) {
  if (image->recordSize != DP_IMAGE_RECORD_SIZE) return DecodeStatus::BadRecordSize;

  PlatformFile* file = platform.OpenRead(path);
  if (file == nullptr) return DecodeStatus::CannotOpen;

  // A file shorter than the header leaves the missing bytes 0; the length test refuses it.
  uint8_t header[FR_HEADER_SIZE] = {};
  platform.Read(file, header, FR_HEADER_SIZE);
  FrHead head{};
  switch (ParseFrHeader(header, head)) {
    case FrHeaderCheck::NotFr:
      platform.CloseRead(file);
      return DecodeStatus::NotFr;
    case FrHeaderCheck::BadMode:
      platform.CloseRead(file);
      return DecodeStatus::BadMode;
    case FrHeaderCheck::Valid: break;
  }
  const FrMode mode = head.mode;
  const uint32_t tilesAcross = head.tilesAcross;
  const uint32_t tilesDown = head.tilesDown;

  bool paletteComplete = true;
  if (TraitsOf(mode).hasColourPalette) {
    uint8_t colourWords[FR_PALETTE_SIZE] = {};
    paletteComplete = platform.Read(file, colourWords, FR_PALETTE_SIZE) == FR_PALETTE_SIZE;
    ParseFrPalette(colourWords, head);
  }

  // Length leaves the position after the palette, where the tile data starts.
  const int64_t length = platform.Length(file);
  if (length != int64_t{FrFileLength(mode, tilesAcross, tilesDown)}) {
    platform.CloseRead(file);
    remarks.SendBrokenFileRemark(path);
    return DecodeStatus::WrongLength;
  }
  // The length was right, so the file changed under us or the read failed: damaged all the same.
  if (!paletteComplete) {
    platform.CloseRead(file);
    remarks.SendBrokenFileRemark(path);
    return DecodeStatus::ShortRead;
  }

  RgbQuad palette[DECODE_PALETTE_ENTRIES];
  image->transparentIndex = 0;
  image->transparentIndex2 = 0;
  const uint32_t width = tilesAcross * FR_TILE_SIZE;
  const uint32_t height = tilesDown * FR_TILE_SIZE;
  const size_t pixelBytes = size_t{width} * height;
  BuildPalette(head, palette);
  if (!TraitsOf(mode).transparentIndex0) {
    image->transparentIndex = DECODE_NO_TRANSPARENT_INDEX;
    image->transparentIndex2 = DECODE_NO_TRANSPARENT_INDEX;
  }

  auto* bitmapCell = static_cast<BitmapCell*>(platform.AllocHostBlock(sizeof(BitmapCell)));
  image->bitmapCell = bitmapCell;
  auto* pixelCell = static_cast<PixelCell*>(platform.AllocHostBlock(sizeof(PixelCell)));
  image->pixelCell = pixelCell;
  auto* block = static_cast<uint8_t*>(platform.AllocHostBlock(DECODE_PIXEL_OFFSET + pixelBytes));
  if (bitmapCell == nullptr || pixelCell == nullptr || block == nullptr) {
    ReleaseHostBlocks(image, bitmapCell, pixelCell, block, platform);
    platform.CloseRead(file);
    return DecodeStatus::NoMemory;
  }

  image->loadCode = DECODE_LOAD_CODE;
  image->loadFlag = DECODE_LOAD_FLAG;
  auto* info = reinterpret_cast<BitmapInfoHeader*>(block);
  uint8_t* pixels = block + DECODE_PIXEL_OFFSET;
  *bitmapCell = info;
  *pixelCell = pixels;
  // The block comes zero-filled: only the fields that are not zero are set.
  info->biSize = sizeof(BitmapInfoHeader);
  info->biWidth = static_cast<int32_t>(width);
  info->biHeight = static_cast<int32_t>(height);
  info->biPlanes = 1;
  info->biBitCount = 8;
  info->biSizeImage = static_cast<uint32_t>(pixelBytes);
  std::memcpy(block + DECODE_PALETTE_OFFSET, palette, sizeof palette);

  remarks.SendLoadRemark(static_cast<uint8_t>(tilesAcross), static_cast<uint8_t>(tilesDown), mode);

  // Room for the widest layout, as in every mode; a picture without tiles needs none.
  const size_t tileBytes = BytesPerTile(mode) * tilesAcross * tilesDown;
  const size_t bufferBytes = BytesPerTile(FR_COLOUR16_PLANAR) * tilesAcross * tilesDown;
  uint8_t* tiles = nullptr;
  if (bufferBytes > 0) {
    tiles = static_cast<uint8_t*>(platform.AllocScratch(bufferBytes));
    if (tiles == nullptr) {
      ReleaseHostBlocks(image, bitmapCell, pixelCell, block, platform);
      platform.CloseRead(file);
      return DecodeStatus::NoTileMemory;
    }
  }

  const size_t got = tileBytes > 0 ? platform.Read(file, tiles, tileBytes) : 0;
  platform.CloseRead(file);
  if (got != tileBytes) {
    platform.FreeScratch(tiles);
    ReleaseHostBlocks(image, bitmapCell, pixelCell, block, platform);
    remarks.SendBrokenFileRemark(path);
    return DecodeStatus::ShortRead;
  }

  DecodeTiles(mode, tiles, tilesAcross, tilesDown, pixels);
  platform.FreeScratch(tiles);
  return DecodeStatus::Loaded;
}

const char* MessageFor(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::BadRecordSize: return FRLOAD_RECORD_SIZE_MESSAGE;
    case DecodeStatus::CannotOpen: return FRLOAD_CANNOT_OPEN_MESSAGE;
    case DecodeStatus::NoMemory:
    case DecodeStatus::NoTileMemory: return FRLOAD_NO_MEMORY_MESSAGE;
    // Not an FR file, or a damaged one: the mascot remarks on the damage, no box.
    case DecodeStatus::Loaded:
    case DecodeStatus::NotFr:
    case DecodeStatus::BadMode:
    case DecodeStatus::WrongLength:
    case DecodeStatus::ShortRead: return nullptr;
  }
  return nullptr;
}

}  // namespace fr
