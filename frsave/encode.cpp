#include "encode.h"

#include <algorithm>

#include "csource.h"
#include "platform_owners.h"

namespace fr {

namespace {

const BitmapInfoHeader& HeaderOf(const DPImage& image) { return **image.bitmapCell; }
const RgbQuad* ColourTableOf(const DPImage& image) {
  return reinterpret_cast<const RgbQuad*>(*image.bitmapCell + 1);
}

}  // namespace

FrMode ModeOf(const SaveOptions& options) {
  switch (options.elementKind) {
    case ElementKind::Char: return FR_MONO2;
    case ElementKind::Short: return options.transparent ? FR_GREY3_TRANSPARENT : FR_GREY4;
    case ElementKind::Long: break;
  }
  if (options.transparent)
    return options.packed ? FR_COLOUR15_TRANSPARENT_PACKED : FR_COLOUR15_TRANSPARENT_PLANAR;
  return options.packed ? FR_COLOUR16_PACKED : FR_COLOUR16_PLANAR;
}

SaveOptions OptionsFor(FrMode mode, GreyChannel channel, bool cSource) {
  const FrModeTraits& traits = TraitsOf(mode);
  return SaveOptions{ElementKindOf(mode), static_cast<uint8_t>(traits.transparentIndex0),
                     static_cast<uint8_t>(traits.packed), channel, static_cast<uint8_t>(cSource)};
}

uint8_t OfferedKindsFor(uint8_t highestIndex) {
  // Each limit is one above the highest index its formats hold (1 in two levels, 3 in four):
  // index 2 is still offered the two-level format and index 4 the grey ones, and the packing
  // keeps only the low bits, so such an index is saved as 0. The editor's users know the offer
  // this way, so it stays.
  uint8_t offered = OFFER_MONO2 | OFFER_GREY | OFFER_COLOUR;
  if (highestIndex > 2) offered &= static_cast<uint8_t>(~OFFER_MONO2);
  if (highestIndex > 4) offered &= static_cast<uint8_t>(~OFFER_GREY);
  return offered;
}

FrHead FrHeadOf(const RgbQuad (&colours)[FR_PALETTE_ENTRIES], uint8_t tilesAcross,
                uint8_t tilesDown, FrMode mode, GreyChannel channel) {
  FrHead head{tilesAcross, tilesDown, mode, {}, {}};
  for (size_t i = 0; i < FR_SHADE_COUNT; ++i) head.greyLevels[i] = GreyLevelOf(colours[i], channel);
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i)
    head.colourWords[i] = FrColourWord(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
  return head;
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
  const uint32_t padW = PaddedToTiles(static_cast<uint32_t>(header.biWidth));
  const uint32_t padH = PaddedToTiles(static_cast<uint32_t>(header.biHeight));
  const uint32_t tilesAcross = padW / FR_TILE_SIZE;
  const uint32_t tilesDown = padH / FR_TILE_SIZE;

  RgbQuad colours[FR_PALETTE_ENTRIES];
  std::copy_n(ColourTableOf(*image), FR_PALETTE_ENTRIES, colours);
  const FrHead head = FrHeadOf(colours, static_cast<uint8_t>(tilesAcross),
                               static_cast<uint8_t>(tilesDown), mode, options.greyChannel);
  uint8_t frHeader[FR_HEADER_SIZE];
  WriteFrHeader(head, frHeader);
  uint8_t palette[FR_PALETTE_SIZE];
  WriteFrPalette(head, palette);

  // Sized for the 4-bit layout; the 1- and 2-bit layouts use its first quarter or half.
  const HostBlock workBuffer(platform, size_t{padW} * padH / 2);
  uint8_t* work = workBuffer.As<uint8_t>();
  if (work == nullptr) return EncodeStatus::NoWorkMemory;
  const size_t dataBytes = EncodeTiles(*image, mode, static_cast<uint8_t>(highest), work);

  if (options.cSource)
    return WriteCSource(path, work, padW, padH, options.elementKind, platform, pathRules);

  PendingReplacement file(platform, path);
  if (!file.IsCreated()) return EncodeStatus::CannotWrite;
  bool written = file.Write(frHeader, FR_HEADER_SIZE);
  if (written && TraitsOf(mode).hasColourPalette) written = file.Write(palette, FR_PALETTE_SIZE);
  if (written) written = file.Write(work, dataBytes);
  if (!written) return EncodeStatus::CannotWrite;
  return file.Commit() ? EncodeStatus::Written : EncodeStatus::CannotWrite;
}

}  // namespace fr
