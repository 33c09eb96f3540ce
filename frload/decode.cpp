#include "decode.h"

#include <cstring>

#include "fr_format.h"
#include "platform_owners.h"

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

// The host's three blocks of one import, each allocation tried whatever the one before gave,
// and set in the record. Unless handed over, they are freed and the record's cells cleared.
class HostBlocks {
 public:
  HostBlocks(DPImage* image, size_t bitmapBytes, Platform& platform)
      : image_(image),
        bitmapCell_(platform, sizeof(BitmapCell)),
        pixelCell_(platform, sizeof(PixelCell)),
        block_(platform, bitmapBytes) {
    image->bitmapCell = bitmapCell_.As<BitmapCell>();
    image->pixelCell = pixelCell_.As<PixelCell>();
  }
  ~HostBlocks() {
    if (handedOver_) return;
    image_->bitmapCell = nullptr;
    image_->pixelCell = nullptr;
  }
  HostBlocks(const HostBlocks&) = delete;
  HostBlocks& operator=(const HostBlocks&) = delete;

  bool Complete() const {
    return bitmapCell_.As<void>() != nullptr && pixelCell_.As<void>() != nullptr &&
           block_.As<void>() != nullptr;
  }
  uint8_t* Block() const { return block_.As<uint8_t>(); }
  // The host owns all three from now on.
  void HandOver() {
    bitmapCell_.HandOver();
    pixelCell_.HandOver();
    block_.HandOver();
    handedOver_ = true;
  }

 private:
  DPImage* image_;
  HostBlock bitmapCell_;
  HostBlock pixelCell_;
  HostBlock block_;
  bool handedOver_ = false;
};

// The import from the open on: every resource it takes is given back when it returns, so that
// the file is closed before any broken-file remark goes out.
DecodeStatus DecodeOpenedFile(const char* path, DPImage* image, LoadRemarks& remarks,
                              Platform& platform) {
  ReadingFile file(platform, path);
  if (!file.IsOpen()) return DecodeStatus::CannotOpen;

  // A file shorter than the header leaves the missing bytes 0; the length test refuses it.
  uint8_t header[FR_HEADER_SIZE] = {};
  file.Read(header, FR_HEADER_SIZE);
  FrHead head{};
  // Length leaves the position after the header, where the palette or the tile data starts.
  switch (CheckFrFile(header, file.Length(), head)) {
    case FrFileCheck::NotFr: return DecodeStatus::NotFr;
    case FrFileCheck::BadMode: return DecodeStatus::BadMode;
    case FrFileCheck::WrongLength: return DecodeStatus::WrongLength;
    case FrFileCheck::Valid: break;
  }
  const FrMode mode = head.mode;
  const uint32_t tilesAcross = head.tilesAcross;
  const uint32_t tilesDown = head.tilesDown;

  if (TraitsOf(mode).hasColourPalette) {
    uint8_t colourWords[FR_PALETTE_SIZE] = {};
    // The length was right, so the file changed under us or the read failed: damaged all the
    // same.
    if (file.Read(colourWords, FR_PALETTE_SIZE) != FR_PALETTE_SIZE) return DecodeStatus::ShortRead;
    ParseFrPalette(colourWords, head);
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

  HostBlocks blocks(image, DECODE_PIXEL_OFFSET + pixelBytes, platform);
  if (!blocks.Complete()) return DecodeStatus::NoMemory;

  image->loadCode = DECODE_LOAD_CODE;
  image->loadFlag = DECODE_LOAD_FLAG;
  uint8_t* block = blocks.Block();
  auto* info = reinterpret_cast<BitmapInfoHeader*>(block);
  uint8_t* pixels = block + DECODE_PIXEL_OFFSET;
  *image->bitmapCell = info;
  *image->pixelCell = pixels;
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
  ScratchBlock tiles(platform);
  if (bufferBytes > 0 && !tiles.Take(bufferBytes)) return DecodeStatus::NoTileMemory;

  const size_t got = tileBytes > 0 ? file.Read(tiles.As<uint8_t>(), tileBytes) : 0;
  file.Close();
  if (got != tileBytes) return DecodeStatus::ShortRead;

  DecodeTiles(mode, tiles.As<uint8_t>(), tilesAcross, tilesDown, pixels);
  blocks.HandOver();
  return DecodeStatus::Loaded;
}

}  // namespace

void ReleaseLoadedImage(const DPImage& image, Platform& platform) {
  platform.FreeHostBlock(*image.bitmapCell);
  platform.FreeHostBlock(image.pixelCell);
  platform.FreeHostBlock(image.bitmapCell);
}

DecodeStatus DecodeImage(const char* path, DPImage* image, LoadRemarks& remarks,
                         Platform& platform) {
  if (image->recordSize != DP_IMAGE_RECORD_SIZE) return DecodeStatus::BadRecordSize;
  const DecodeStatus status = DecodeOpenedFile(path, image, remarks, platform);
  // A file that is damaged, though signature and mode are right, draws the remark instead of
  // a message box.
  if (status == DecodeStatus::WrongLength || status == DecodeStatus::ShortRead)
    remarks.SendBrokenFileRemark(path);
  return status;
}

}  // namespace fr
