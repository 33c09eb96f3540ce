#include "encode.h"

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

EncodeStatus EncodeImage(const char* path, const DPImage* image, SaveOptionsSource& source,
                         SaveOptions& options, Platform& platform, PathRules pathRules) {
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

  const RgbQuad* colours = ColourTableOf(*image);
  FrHead head{static_cast<uint8_t>(tilesAcross), static_cast<uint8_t>(tilesDown), mode, {}, {}};
  for (size_t i = 0; i < FR_SHADE_COUNT; ++i)
    head.greyLevels[i] = ChannelOf(colours[i], options.greyChannel);
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i)
    head.colourWords[i] = FrColourWord(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
  uint8_t frHeader[FR_HEADER_SIZE];
  WriteFrHeader(head, frHeader);
  uint8_t palette[FR_PALETTE_SIZE];
  WriteFrPalette(head, palette);

  // Sized for the 4-bit layout; the 1- and 2-bit layouts use its first quarter or half.
  const size_t workBytes = size_t{padW} * padH / 2;
  auto* workBuffer = static_cast<uint8_t*>(platform.AllocHostBlock(workBytes));
  if (workBuffer == nullptr) return EncodeStatus::NoWorkMemory;
  const size_t dataBytes = EncodeTiles(*image, mode, workBuffer);

  if (options.cSource)
    return WriteCSource(path, workBuffer, padW, padH, options.elementKind, platform, pathRules);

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
