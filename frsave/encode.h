// The export pipeline: from the host's 8-bit palette picture to an FR file or a C header.
#pragma once

#include <cstdint>

#include "cpu_features.h"
#include "dp_records.h"
#include "fr_format.h"
#include "platform.h"
#include "sjis_path.h"

namespace fr {

enum class ElementKind : uint8_t { Char = 0, Short = 1, Long = 2 };

// One tile row per element of a C header: its size and its C type, by ElementKind.
struct ElementTraits {
  uint8_t bytes;
  const char* cType;
};
constexpr ElementTraits ELEMENT_TRAITS[3] = {{1, "char"}, {2, "short"}, {4, "long"}};
constexpr const ElementTraits& TraitsOf(ElementKind kind) {
  return ELEMENT_TRAITS[static_cast<uint8_t>(kind)];
}
enum class GreyChannel : uint8_t { Red = 0, Green = 1, Blue = 2 };

// The grey level that `channel` gives a colour.
constexpr uint8_t GreyLevelOf(const RgbQuad& colour, GreyChannel channel) {
  return channel == GreyChannel::Green  ? colour.rgbGreen
         : channel == GreyChannel::Blue ? colour.rgbBlue
                                        : colour.rgbRed;
}

struct SaveOptions {
  ElementKind elementKind;
  uint8_t transparent;  // palette index 0 is transparent (Short, Long)
  uint8_t packed;       // two pixels per byte instead of bit planes (Long)
  GreyChannel greyChannel;
  uint8_t cSource;      // a C header through the "format" template instead of an FR file
};
static_assert(sizeof(SaveOptions) == 5);

// offeredKinds bits.
constexpr uint8_t OFFER_MONO2 = 1;
constexpr uint8_t OFFER_GREY = 2;
constexpr uint8_t OFFER_COLOUR = 4;
constexpr int FIRST_REFUSED_INDEX = 17;

FrMode ModeOf(const SaveOptions& options);
constexpr ElementKind ElementKindOf(FrMode mode) {
  return TraitsOf(mode).bitsPerPixel == 1   ? ElementKind::Char
         : TraitsOf(mode).bitsPerPixel == 2 ? ElementKind::Short
                                            : ElementKind::Long;
}
// An element holds one tile row of its mode.
static_assert(TraitsOf(ElementKindOf(FR_MONO2)).bytes == TraitsOf(FR_MONO2).bytesPerTileRow);
static_assert(TraitsOf(ElementKindOf(FR_GREY4)).bytes == TraitsOf(FR_GREY4).bytesPerTileRow);
static_assert(TraitsOf(ElementKindOf(FR_COLOUR16_PACKED)).bytes ==
              TraitsOf(FR_COLOUR16_PACKED).bytesPerTileRow);
// The options that save `mode`; greyChannel and cSource as given.
SaveOptions OptionsFor(FrMode mode, GreyChannel channel = GreyChannel::Red, bool cSource = false);
// The offeredKinds bit of the formats that save `mode`: two-level, grey or colour.
constexpr uint8_t OfferOf(FrMode mode) {
  return TraitsOf(mode).bitsPerPixel == 1   ? OFFER_MONO2
         : TraitsOf(mode).bitsPerPixel == 2 ? OFFER_GREY
                                            : OFFER_COLOUR;
}
uint8_t OfferedKindsFor(uint8_t highestIndex);

// What the options source is shown of the current save.
struct SaveRequest {
  const DPImage* image;
  const char* path;
  uint8_t highestIndex;
  uint8_t offeredKinds;
};

class SaveOptionsSource {
 public:
  virtual ~SaveOptionsSource() = default;
  // True when the user confirmed; only then may `options` have been written.
  virtual bool Choose(const SaveRequest& request, SaveOptions& options) = 0;
};

// Confirms at once with a value given in advance.
class FixedSaveOptions : public SaveOptionsSource {
 public:
  explicit FixedSaveOptions(const SaveOptions& value) : value_(value) {}
  bool Choose(const SaveRequest&, SaveOptions& options) override {
    options = value_;
    return true;
  }

 private:
  SaveOptions value_;
};

// One cause per failure; the edge turns it into the user's message.
enum class EncodeStatus {
  Written,
  Cancelled,
  BadRecordSize,
  PictureEmpty,      // width or height of 0 or less
  PictureTooLarge,   // wider or taller than 2040 pixels
  IndexTooHigh,      // a palette index of 17 or more
  NoWorkMemory,
  CannotWrite,       // the file could not be created, written, closed or put in place
  TemplateMissing,   // no "format" beside the destination
  PathTooLong,       // a part or a joined path exceeds the 260-byte limit
};

// The index scan alone: highest index in the picture, or -1 at the first of 17 or more.
// Sixteen or thirty-two pixels at a time where the processor has SSE2 or AVX2.
int ScanHighestIndex(const DPImage& image);
// The same along a path given by name (the portable one where the processor lacks it).
int ScanHighestIndexBy(WalkPath path, const DPImage& image);

// What the header and the palette of an FR file say of a picture whose colour table begins
// with `colours`, in `mode`, its greys taken from `channel`.
FrHead FrHeadOf(const RgbQuad (&colours)[FR_PALETTE_ENTRIES], uint8_t tilesAcross,
                uint8_t tilesDown, FrMode mode, GreyChannel channel);

// Runs the whole pipeline. `options` is the module's SaveOptions: the source writes it on
// confirmation and the pipeline reads it afterwards. `pathRules` splits the destination when
// a C header and its template are placed beside it: Shift-JIS for the plug-ins.
EncodeStatus EncodeImage(const char* path, const DPImage* image, SaveOptionsSource& source,
                         SaveOptions& options, Platform& platform,
                         PathRules pathRules = PathRules::ShiftJis);

// Packs the whole picture, extended to whole tiles, into `workBuffer` (padW * padH / 2
// bytes) in tile-walk order, along the path ChosenWalkPath names. Returns the count of bytes
// written. No pixel is above `highestIndex` (the scan's, or 255 where nothing is known); the
// bytes written are the same whatever it is, and some kernels are faster below 16.
size_t EncodeTiles(const DPImage& image, FrMode mode, uint8_t highestIndex, uint8_t* workBuffer);
// The same along a path given by name; one that the processor lacks runs as Words.
size_t EncodeTilesBy(WalkPath path, const DPImage& image, FrMode mode, uint8_t highestIndex,
                     uint8_t* workBuffer);
// The same, eight pixels to a machine word: the path of processors without vector kernels.
size_t EncodeTilesWords(const DPImage& image, FrMode mode, uint8_t* workBuffer);
// The same, tile by tile and pixel by pixel through PackRow: the plain statement of the walk,
// against which the fast ones are proven.
size_t EncodeTilesReference(const DPImage& image, FrMode mode, uint8_t* workBuffer);

}  // namespace fr
