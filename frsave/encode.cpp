#include "encode.h"

#include <cstring>

#include "csource.h"

namespace fr {

namespace {

const BitmapInfoHeader& HeaderOf(const DPImage& image) { return **image.bitmapCell; }
const RgbQuad* ColourTableOf(const DPImage& image) {
  return reinterpret_cast<const RgbQuad*>(*image.bitmapCell + 1);
}

uint8_t ChannelOf(const RgbQuad& entry, GreyChannel channel) {
  switch (channel) {
    case GreyChannel::Red: return entry.rgbRed;
    case GreyChannel::Green: return entry.rgbGreen;
    case GreyChannel::Blue: return entry.rgbBlue;
  }
  return entry.rgbRed;
}

uint32_t PaddedToTile(int32_t pixels) {
  return (static_cast<uint32_t>(pixels) + (FR_TILE_SIZE - 1)) & ~uint32_t{FR_TILE_SIZE - 1};
}

}  // namespace

FrMode ModeOf(const SaveOptions& options) {
  switch (options.elementKind) {
    case ElementKind::Char: return FR_MONO2;
    case ElementKind::Short: return options.transparent ? FR_GREY3_TRANSPARENT : FR_GREY4;
    case ElementKind::Long: break;
  }
  return static_cast<FrMode>(4 + (options.packed ? 1 : 0) + (options.transparent ? 2 : 0));
}

SaveOptions OptionsFor(FrMode mode, GreyChannel channel, bool cSource) {
  const FrModeTraits& traits = TraitsOf(mode);
  return SaveOptions{ElementKindOf(mode), static_cast<uint8_t>(traits.transparentIndex0),
                     static_cast<uint8_t>(traits.packed), channel, static_cast<uint8_t>(cSource)};
}

uint8_t OfferedKindsFor(uint8_t highestIndex) {
  uint8_t offered = OFFER_MONO2 | OFFER_GREY | OFFER_COLOUR;
  if (highestIndex > 2) offered &= static_cast<uint8_t>(~OFFER_MONO2);
  if (highestIndex > 4) offered &= static_cast<uint8_t>(~OFFER_GREY);
  return offered;
}

int ScanHighestIndex(const DPImage& image) {
  const BitmapInfoHeader& header = HeaderOf(image);
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t stride = DibStride(width);
  const uint8_t* rows = *image.pixelCell;
  uint8_t highest = 0;
  for (int32_t y = 0; y < header.biHeight; ++y) {
    const uint8_t* row = rows + size_t{stride} * static_cast<uint32_t>(y);
    for (uint32_t x = 0; x < width; ++x) {
      if (row[x] >= FIRST_REFUSED_INDEX) return -1;
      if (row[x] > highest) highest = row[x];
    }
  }
  return highest;
}

size_t EncodeTilesReference(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = HeaderOf(image);
  const int32_t width = header.biWidth;
  const int32_t height = header.biHeight;
  const uint32_t stride = DibStride(static_cast<uint32_t>(width));
  const uint8_t* rows = *image.pixelCell;
  const uint32_t padW = PaddedToTile(width);
  const uint32_t padH = PaddedToTile(height);
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;

  // SamplePixel: row 0 is the top; what lies beyond the picture reads as index 0.
  auto samplePixel = [&](uint32_t x, uint32_t y) -> uint8_t {
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return 0;
    return rows[size_t{static_cast<uint32_t>(height) - 1 - y} * stride + x];
  };

  uint8_t* out = workBuffer;
  for (uint32_t y0 = 0; y0 < padH; y0 += FR_TILE_SIZE) {
    for (uint32_t x0 = 0; x0 < padW; x0 += FR_TILE_SIZE) {
      for (uint32_t y = y0; y < y0 + FR_TILE_SIZE; ++y) {
        uint8_t pixels[8];
        for (uint32_t k = 0; k < 8; ++k) pixels[k] = samplePixel(x0 + k, y);
        uint8_t packed[4];
        PackRow(mode, pixels, packed);
        std::memcpy(out, packed, rowBytes);
        out += rowBytes;
      }
    }
  }
  return static_cast<size_t>(out - workBuffer);
}

namespace {

// Eight pixels read as one little-endian word: pixel x in byte x.
uint64_t LoadPixels(const uint8_t* row) {
  uint8_t bytes[8];
  std::memcpy(bytes, row, 8);
  uint64_t word = 0;
  for (int x = 7; x >= 0; --x) word = word << 8 | bytes[x];
  return word;
}

// Bit `plane` of each of the eight pixels, pixel 0 in bit 7. The multiplier moves bit 0 of
// byte x to bit 63 - x; no two partial products meet, so nothing carries.
uint8_t PlaneByte(uint64_t pixels, int plane) {
  const uint64_t bits = (pixels >> plane) & 0x0101010101010101ull;
  return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
}

// Pixel 2k in the high half and pixel 2k + 1 in the low half of byte k, for k = 0 to 3.
uint32_t PackedPairs(uint64_t pixels) {
  const uint64_t nibbles = pixels & 0x0F0F0F0F0F0F0F0Full;
  uint64_t pairs = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFull;
  pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(pairs | pairs >> 16);
}

}  // namespace

size_t EncodeTiles(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = HeaderOf(image);
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t height = static_cast<uint32_t>(header.biHeight);
  const uint32_t stride = DibStride(width);
  const uint8_t* rows = *image.pixelCell;
  const uint32_t padW = PaddedToTile(header.biWidth);
  const uint32_t padH = PaddedToTile(header.biHeight);
  const FrModeTraits& traits = TraitsOf(mode);
  const uint32_t tilesAcross = padW / FR_TILE_SIZE;
  const uint32_t wholeTilesAcross = width / FR_TILE_SIZE;
  const size_t tileBytes = BytesPerTile(mode);

  // Row by row of the picture, each pixel row filling one row of every tile along it, so
  // that the pixels are read in memory order.
  for (uint32_t y = 0; y < padH; ++y) {
    const uint8_t* row = y < height ? rows + size_t{height - 1 - y} * stride : nullptr;
    uint8_t* out = workBuffer + size_t{y / FR_TILE_SIZE} * tilesAcross * tileBytes +
                   size_t{y % FR_TILE_SIZE} * traits.bytesPerTileRow;
    for (uint32_t tile = 0; tile < tilesAcross; ++tile, out += tileBytes) {
      uint64_t pixels = 0;
      if (row != nullptr && tile < wholeTilesAcross) {
        pixels = LoadPixels(row + size_t{tile} * FR_TILE_SIZE);
      } else if (row != nullptr) {
        // The picture's right edge: what lies beyond it reads as index 0.
        for (uint32_t x = width; x-- > tile * FR_TILE_SIZE;)
          pixels = pixels << 8 | row[x];
      }
      if (traits.packed) {
        const uint32_t packed = PackedPairs(pixels);
        for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(packed >> (8 * k));
      } else {
        for (int plane = 0; plane < traits.bitsPerPixel; ++plane) out[plane] = PlaneByte(pixels, plane);
      }
    }
  }
  return size_t{tilesAcross} * (padH / FR_TILE_SIZE) * tileBytes;
}

EncodeStatus EncodeImage(const char* path, const DPImage* image, SaveOptionsSource& source,
                         SaveOptions& options, Platform& platform) {
  if (image->recordSize != DP_IMAGE_RECORD_SIZE) return EncodeStatus::BadRecordSize;

  // Sizes are checked before any pixel is read: the tile counts are single bytes, and a
  // picture beyond them would be written as a file that no reader accepts.
  const BitmapInfoHeader& header = HeaderOf(*image);
  if (header.biWidth <= 0 || header.biHeight <= 0) return EncodeStatus::PictureEmpty;
  if (header.biWidth > FR_MAX_PIXELS_EACH_WAY || header.biHeight > FR_MAX_PIXELS_EACH_WAY)
    return EncodeStatus::PictureTooLarge;

  const int highest = ScanHighestIndex(*image);
  if (highest < 0) return EncodeStatus::IndexTooHigh;

  SaveRequest request{image, path, static_cast<uint8_t>(highest),
                      OfferedKindsFor(static_cast<uint8_t>(highest))};
  if (!source.Choose(request, options)) return EncodeStatus::Cancelled;

  const FrMode mode = ModeOf(options);
  const uint32_t padW = PaddedToTile(header.biWidth);
  const uint32_t padH = PaddedToTile(header.biHeight);
  const uint32_t tilesAcross = padW / FR_TILE_SIZE;
  const uint32_t tilesDown = padH / FR_TILE_SIZE;
  const uint32_t fileLength = FrFileLength(mode, tilesAcross, tilesDown);

  uint8_t frHeader[FR_HEADER_SIZE] = {};
  frHeader[FR_OFFSET_SIGNATURE] = 'F';
  frHeader[FR_OFFSET_SIGNATURE + 1] = 'R';
  frHeader[FR_OFFSET_TYPE_TAG] = 'B';
  frHeader[FR_OFFSET_TYPE_TAG + 1] = 'M';
  WriteLe16(frHeader + FR_OFFSET_SIZE_UNITS, FrSizeUnits(fileLength));
  frHeader[FR_OFFSET_TILES_ACROSS] = static_cast<uint8_t>(tilesAcross);
  frHeader[FR_OFFSET_TILES_DOWN] = static_cast<uint8_t>(tilesDown);
  frHeader[FR_OFFSET_MODE] = mode;

  const RgbQuad* colours = ColourTableOf(*image);
  uint8_t palette[FR_PALETTE_SIZE] = {};
  if (TraitsOf(mode).hasColourPalette) {
    for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i)
      WriteLe16(palette + 2 * i,
                FrColourWord(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue));
  } else {
    for (size_t i = 0; i < 4; ++i)
      frHeader[FR_OFFSET_SHADES + i] =
          static_cast<uint8_t>(255 - ChannelOf(colours[i], options.greyChannel));
  }

  // Sized for the 4-bit layout; the 1- and 2-bit layouts use its first quarter or half.
  const size_t workBytes = size_t{padW} * padH / 2;
  auto* workBuffer = static_cast<uint8_t*>(platform.AllocHostBlock(workBytes));
  if (workBuffer == nullptr) return EncodeStatus::NoWorkMemory;
  const size_t dataBytes = EncodeTiles(*image, mode, workBuffer);

  if (options.cSource)
    return WriteCSource(path, workBuffer, padW, padH, options.elementKind, platform);

  PlatformFile* file = platform.CreateBeside(path);
  if (file == nullptr) {
    platform.FreeHostBlock(workBuffer);
    return EncodeStatus::CannotWrite;
  }
  bool written = platform.Write(file, frHeader, FR_HEADER_SIZE);
  if (written && TraitsOf(mode).hasColourPalette)
    written = platform.Write(file, palette, FR_PALETTE_SIZE);
  if (written) written = platform.Write(file, workBuffer, dataBytes);
  platform.FreeHostBlock(workBuffer);
  if (!written) {
    platform.Discard(file);
    return EncodeStatus::CannotWrite;
  }
  return platform.Commit(file, path) ? EncodeStatus::Written : EncodeStatus::CannotWrite;
}

}  // namespace fr
