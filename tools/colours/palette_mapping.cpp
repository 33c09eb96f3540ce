/*
 * Reduces every pixel to a 0xRRGGBB key, gives each distinct key a palette entry, and then finds
 * or checks the FR mode that those entries fit. MapColours first sees whether a palette picture
 * can keep its indices; otherwise one pass over the pixels settles transparency and a second
 * assigns the entries. ChooseMode works on the MappedPicture that MapColours leaves, so it has to
 * run after it. The two share firstPixel, which places each entry in the picture and stays empty
 * when the indices were kept. Refusals come back as false with a text for the user in `error`.
 */
#include "palette_mapping.h"

#include <algorithm>
#include <cstdio>

namespace fr::tools {

namespace {

constexpr uint32_t TRANSPARENT_KEY = 0xFF000000u;  // no opaque colour has this key

// The top byte stays 0, which keeps colours apart from TRANSPARENT_KEY. Red 0x12, green 0x34 and
// blue 0x56 give 0x123456.
uint32_t KeyOf(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Undoes KeyOf. RgbQuad starts with blue, so the lowest byte of the key goes first. The top byte
// is dropped, which turns TRANSPARENT_KEY into black.
RgbQuad ColourOfKey(uint32_t key) {
  return RgbQuad{uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), 0};
}

bool IsGrey(const RgbQuad& c) { return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue; }

std::string At(PixelPosition p) {
  // Appended piece by piece: GCC 12 at -O3 takes "(" + std::string for an overlapping copy.
  std::string text = "(";
  text += std::to_string(p.x);
  text += ", ";
  text += std::to_string(p.y);
  text += ")";
  return text;
}

// Pixels are numbered row by row from the top, so at width 10 pixel 23 is (3, 2). The width must
// not be 0.
PixelPosition PositionOf(const SourcePicture& source, size_t pixel) {
  return PixelPosition{int32_t(pixel % size_t(source.width)), int32_t(pixel / size_t(source.width))};
}

// One pixel's colour as a key, TRANSPARENT_KEY for alpha 0; false for partial alpha.
struct PixelReader {
  const SourcePicture& source;
  // Left over from the last Read, so that a refusal can quote the alpha value.
  uint8_t alpha = 255;
  // Sets `key` even when it returns false. For a palette picture the pixel's index must lie within
  // the palette, which MapColours has CheckIndices establish first.
  bool Read(size_t pixel, uint32_t& key) {
    uint8_t red, green, blue;
    if (source.hasPalette) {
      const uint8_t entry = source.indices[pixel];
      const RgbQuad& c = source.palette[entry];
      red = c.rgbRed, green = c.rgbGreen, blue = c.rgbBlue;
      // The alpha table may be shorter than the palette; entries past its end are opaque.
      alpha = entry < source.paletteAlpha.size() ? source.paletteAlpha[entry] : 255;
    } else {
      const uint8_t* p = &source.rgba[pixel * 4];
      red = p[0], green = p[1], blue = p[2], alpha = p[3];
    }
    // Whatever colour lies under alpha 0 is ignored, so all fully transparent pixels share one key
    // and later one entry.
    key = alpha == 0 ? TRANSPARENT_KEY : KeyOf(red, green, blue);
    return alpha == 0 || alpha == 255;
  }
};

std::string PartlyTransparent(const SourcePicture& source, size_t pixel, uint8_t alpha) {
  return "the pixel at " + At(PositionOf(source, pixel)) + " is partly transparent (alpha " +
         std::to_string(alpha) +
         "); FR pixels are opaque or fully transparent (make every alpha 0 or 255, in GIMP with "
         "Layer > Transparency > Threshold Alpha)";
}

// The palette entries that the pixels use, in one pass over them.
struct UsedEntries {
  // One flag for each value an index byte can take, so no index falls outside.
  bool used[256] = {};
  explicit UsedEntries(const SourcePicture& source) {
    for (uint8_t index : source.indices) used[index] = true;
  }
};

// The flags answer the usual case without another look at the pixels: with 16 colours only entries
// 16 to 255 are tested. It has to pass before any code looks up a pixel's colour in the palette.
bool CheckIndices(const SourcePicture& source, const UsedEntries& entries, std::string& error) {
  size_t beyond = source.palette.size();
  while (beyond < 256 && !entries.used[beyond]) ++beyond;
  if (beyond == 256) return true;
  // Some pixel uses an entry the file lacks: the first such pixel, for the refusal.
  for (size_t i = 0; i < source.indices.size(); ++i)
    if (source.indices[i] >= source.palette.size()) {
      error = "the pixel at " + At(PositionOf(source, i)) + " uses palette index " +
              std::to_string(source.indices[i]) + ", beyond the file's " +
              std::to_string(source.palette.size()) + " colours";
      break;
    }
  return false;
}

// A palette picture whose indices can stay: no used entry other than 0 is transparent and
// none is partly transparent. Fills `mapped` and returns true; false to map by colour.
bool KeepOwnIndices(const SourcePicture& source, const UsedEntries& entries,
                    MappedPicture& mapped, std::string& error) {
  const bool* used = entries.used;
  for (size_t entry = 0; entry < source.palette.size(); ++entry) {
    const uint8_t alpha = entry < source.paletteAlpha.size() ? source.paletteAlpha[entry] : 255;
    if (!used[entry] || alpha == 255) continue;
    if (alpha == 0 && entry == 0) continue;
    if (alpha != 0) {
      // The search always finds a pixel, because the entry's flag was set from these same indices.
      const auto first = std::find(source.indices.begin(), source.indices.end(), uint8_t(entry));
      error = PartlyTransparent(source, size_t(first - source.indices.begin()), alpha);
      return false;
    }
    return false;  // a transparent entry other than 0: mapped by colour instead
  }
  mapped.keptOwnIndices = true;
  // A transparent entry 0 that no pixel uses does not make the picture transparent.
  mapped.transparent = used[0] && !source.paletteAlpha.empty() && source.paletteAlpha[0] == 0;
  mapped.picture.indexZeroTransparent = mapped.transparent;
  // The palette is copied whole, unused entries included, because the indices keep their old
  // meaning. Only the used ones count in entriesUsed and allGrey below.
  mapped.picture.palette = source.palette;
  mapped.picture.indices = source.indices;
  mapped.entriesUsed = 0;
  for (size_t entry = 0; entry < source.palette.size(); ++entry) {
    if (!used[entry]) continue;
    ++mapped.entriesUsed;
    // The colour stored under a transparent entry 0 is never seen, so it cannot make a grey
    // picture count as coloured.
    if (!(entry == 0 && mapped.transparent) && !IsGrey(source.palette[entry]))
      mapped.allGrey = false;
  }
  mapped.order = "the file's own palette indices";
  return true;
}

// "N colours", and "and transparent pixels" when it has some: what a refusal counts.
std::string ColoursText(size_t colours, bool transparentPixels) {
  return std::to_string(colours) + " colours" + (transparentPixels ? " and transparent pixels" : "");
}

// `transparentEntry`: entry 0 is kept for the transparent pixels (there are some, or the mode
// asked for is a transparent one), which leaves 15 for the colours.
std::string TooManyColours(const SourcePicture& source, bool transparentEntry, uint32_t key,
                           PixelPosition first) {
  // The count is only worked out here, on the way to the refusal.
  PixelReader reader{source};
  // Sorting and removing duplicates leaves one key per distinct colour. Transparency adds one key
  // of its own, which is taken off again for the text: 19 keys with transparent pixels read as 18
  // colours and transparent pixels.
  std::vector<uint32_t> keys(size_t(source.width) * size_t(source.height));
  // The result of Read can be ignored, as MapColours has refused partial alpha before it gets
  // here.
  for (size_t i = 0; i < keys.size(); ++i) reader.Read(i, keys[i]);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const bool transparentPixels = std::binary_search(keys.begin(), keys.end(), TRANSPARENT_KEY);
  return "the picture has " + ColoursText(keys.size() - transparentPixels, transparentPixels) +
         "; FR pictures hold at most " +
         (transparentEntry ? std::to_string(FR_PALETTE_ENTRIES - 1) + " and the transparent entry"
                           : std::to_string(FR_PALETTE_ENTRIES)) +
         ", and the first colour beyond them, " +
         ColourText(ColourOfKey(key)) + ", first appears at " + At(first) +
         " (reduce the colours first, in GIMP with Image > Mode > Indexed)";
}

}  // namespace

std::string ColourText(const RgbQuad& colour) {
  // Exactly "#", six digits and the closing zero: red 255, green 128, blue 0 gives "#FF8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.rgbRed, colour.rgbGreen,
                colour.rgbBlue);
  return text;
}

// Entries are numbered by their place in `keys`: filled beforehand from `order`, or grown as new
// colours turn up. Without `order` there are never more than FR_PALETTE_ENTRIES, the transparent
// one included. On false, `mapped` may be partly filled and should not be used.
bool MapColours(const SourcePicture& source, const PaletteOrder* order, bool reserveTransparent,
                MappedPicture& mapped, std::string& error) {
  mapped = MappedPicture{};
  mapped.picture.width = source.width;
  mapped.picture.height = source.height;
  const size_t pixels = size_t(source.width) * size_t(source.height);
  if (source.hasPalette) {
    const UsedEntries entries(source);
    if (!CheckIndices(source, entries, error)) return false;
    if (order == nullptr) {
      if (KeepOwnIndices(source, entries, mapped, error)) return true;
      if (!error.empty()) return false;
      mapped = MappedPicture{};
      mapped.picture.width = source.width;
      mapped.picture.height = source.height;
    }
  }

  // First pass: partial alpha refused, and whether any pixel is transparent.
  PixelReader reader{source};
  bool anyTransparent = false;
  // This must finish before any entry is given out: a transparent pixel in the last row still
  // claims entry 0, which would otherwise have gone to the first colour.
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t key;
    if (!reader.Read(i, key)) {
      error = PartlyTransparent(source, i, reader.alpha);
      return false;
    }
    anyTransparent = anyTransparent || key == TRANSPARENT_KEY;
  }
  mapped.transparent = anyTransparent || reserveTransparent;
  mapped.picture.indices.resize(pixels);

  std::vector<uint32_t> keys;  // entry -> key
  if (order != nullptr) {
    for (const RgbQuad& c : order->colours) {
      uint32_t key = KeyOf(c.rgbRed, c.rgbGreen, c.rgbBlue);
      // Only the high four bits of each component count, so 0x123456 and 0x1F3A5B both become
      // 0x103050. The pixels' keys are masked the same way below.
      if (order->fourBitColours) key &= 0xF0F0F0;
      // Repeated colours stay in the list, since dropping one would shift every later entry. The
      // search below then settles on the first of them.
      keys.push_back(key);
    }
    // Overwriting the key stops opaque pixels from matching entry 0. The palette itself keeps the
    // colour that the order gives there.
    if (mapped.transparent && !keys.empty()) keys[0] = TRANSPARENT_KEY;
    mapped.picture.palette = order->colours;
    mapped.order = "the order of " + order->name;
  } else {
    if (mapped.transparent) keys.push_back(TRANSPARENT_KEY);
    mapped.order = mapped.transparent ? "transparent first, then in order of first appearance"
                                      : "in order of first appearance";
  }
  // Sized up front so that any entry found below has a slot; without `order` the spare slots are
  // cut off after the loop.
  mapped.firstPixel.assign(order != nullptr ? keys.size() : FR_PALETTE_ENTRIES, PixelPosition{});

  // Neither a colour nor TRANSPARENT_KEY, so the first pixel always goes through the search. After
  // that, a run of equal pixels reuses lastEntry.
  uint32_t lastKey = 0xFFFFFFFFu;
  uint8_t lastEntry = 0;
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t key;
    reader.Read(i, key);
    // TRANSPARENT_KEY is left out because the mask would turn it into 0, which is black.
    if (order != nullptr && order->fourBitColours && key != TRANSPARENT_KEY) key &= 0xF0F0F0;
    if (key != lastKey) {
      const auto found = std::find(keys.begin(), keys.end(), key);
      // For a new colour this equals keys.size(), the very place that push_back gives it further
      // down.
      size_t entry = size_t(found - keys.begin());
      if (found == keys.end()) {
        if (order != nullptr) {
          // With transparent pixels, entry 0 stands for them whatever colour it names.
          const bool takenByTransparency =
              mapped.transparent && !order->colours.empty() &&
              key == (KeyOf(order->colours[0].rgbRed, order->colours[0].rgbGreen,
                            order->colours[0].rgbBlue) &
                      (order->fourBitColours ? 0xF0F0F0u : 0xFFFFFFu));
          error = "the colour " + ColourText(ColourOfKey(key)) + " at " +
                  At(PositionOf(source, i)) + " is not in " + order->name +
                  (takenByTransparency
                       ? " but as its entry 0, which the transparent pixels take (add it again)"
                       : " (add it there, or leave --palette out)");
          return false;
        }
        // The transparent entry counts towards the limit, so with transparency the sixteenth
        // opaque colour is already refused.
        if (keys.size() == FR_PALETTE_ENTRIES) {
          error = TooManyColours(source, mapped.transparent, key, PositionOf(source, i));
          return false;
        }
        keys.push_back(key);
      }
      // Only a given order can be this long. The index has to fit one byte: entry 300 would turn
      // into 44. Lower entries that are still too high for the mode are left to ChooseMode.
      if (entry > 255) {
        error = "the colour " + ColourText(ColourOfKey(key)) + " at " +
                At(PositionOf(source, i)) + " is entry " + std::to_string(entry) + " of " +
                order->name + "; FR pictures use entries 0 to 15";
        return false;
      }
      lastKey = key;
      lastEntry = uint8_t(entry);
      // Recording only when the key changes misses nothing, because the first pixel of an entry
      // always differs from the pixel before it.
      if (mapped.firstPixel[entry].x < 0) mapped.firstPixel[entry] = PositionOf(source, i);
    }
    mapped.picture.indices[i] = lastEntry;
  }

  if (order == nullptr) {
    mapped.firstPixel.resize(keys.size());
    for (uint32_t key : keys)
      mapped.picture.palette.push_back(key == TRANSPARENT_KEY ? RgbQuad{0, 0, 0, 0}
                                                              : ColourOfKey(key));
  }
  if (mapped.transparent && mapped.picture.palette.empty())
    mapped.picture.palette.push_back(RgbQuad{0, 0, 0, 0});
  mapped.picture.indexZeroTransparent = mapped.transparent;
  // A transparent entry 0 is counted even if no pixel uses it, while other entries count only once
  // seen. Entries of a given order that the picture never uses thus affect neither entriesUsed nor
  // allGrey.
  for (size_t entry = 0; entry < mapped.firstPixel.size(); ++entry) {
    const bool isTransparentEntry = entry == 0 && mapped.transparent;
    if (mapped.firstPixel[entry].x < 0 && !isTransparentEntry) continue;
    ++mapped.entriesUsed;
    if (!isTransparentEntry && !IsGrey(mapped.picture.palette[entry])) mapped.allGrey = false;
  }
  return true;
}

// The automatic choice goes by the highest index and not by the number of entries, since the index
// itself must fit the pixel's bits. A grey picture that uses only entries 0 and 7 therefore gets
// FR_COLOUR16_PLANAR.
bool ChooseMode(int requested, const MappedPicture& mapped, uint8_t highestIndex,
                GreyChannel channel, ModeChoice& choice, std::string& error) {
  choice = ModeChoice{};
  if (requested == MODE_AUTO) {
    if (mapped.transparent) {
      const bool grey = mapped.allGrey && highestIndex <= 3;
      choice.mode = grey ? FR_GREY3_TRANSPARENT : FR_COLOUR15_TRANSPARENT_PLANAR;
      choice.why = std::string("entry 0 is transparent and ") +
                   (grey ? "the other entries are at most 3 greys"
                         : mapped.allGrey ? "more than 3 greys are used"
                                          : "the picture has colours");
    } else if (mapped.allGrey && highestIndex <= 3) {
      choice.mode = highestIndex <= 1 ? FR_MONO2 : FR_GREY4;
      choice.why = highestIndex <= 1 ? "every entry used is grey, and at most 2 are used"
                                     : "every entry used is grey, and at most 4 are used";
    } else {
      choice.mode = FR_COLOUR16_PLANAR;
      choice.why = mapped.allGrey ? "more than 4 entries are used" : "the picture has colours";
    }
  } else {
    // The cast checks nothing, so `requested` must already be the number of an existing mode.
    choice.mode = static_cast<FrMode>(requested);
    choice.why = "asked for";
  }

  const FrModeTraits& traits = TraitsOf(choice.mode);
  // The number of entries a pixel can name: 2 bits give 4, 4 bits give 16.
  const size_t limit = size_t{1} << traits.bitsPerPixel;
  if (!mapped.keptOwnIndices) {
    // The first entry beyond the mode, by where it first appears.
    size_t beyond = mapped.firstPixel.size();
    // With a given order, a higher entry may appear earlier in the picture than a lower one, so
    // all entries past the limit are compared. The row is compared before the column: (9, 0) comes
    // before (0, 1).
    for (size_t entry = limit; entry < mapped.firstPixel.size(); ++entry) {
      const PixelPosition p = mapped.firstPixel[entry];
      if (p.x < 0) continue;
      if (beyond == mapped.firstPixel.size() ||
          std::pair(p.y, p.x) < std::pair(mapped.firstPixel[beyond].y, mapped.firstPixel[beyond].x))
        beyond = entry;
    }
    if (beyond != mapped.firstPixel.size()) {
      const PixelPosition p = mapped.firstPixel[beyond];
      // Entry 0 of a transparent picture is the transparent entry, not one of its colours.
      const bool transparentPixels =
          mapped.transparent && !mapped.firstPixel.empty() && mapped.firstPixel[0].x >= 0;
      // For a limit of 4 this reads "4" without transparency, "3 and the transparent entry" in a
      // transparent mode, and otherwise 4 with entry 0 among them.
      const std::string holds =
          !mapped.transparent ? std::to_string(limit)
          : traits.transparentIndex0
              ? std::to_string(limit - 1) + " and the transparent entry"
              : std::to_string(limit) + ", entry 0 for the transparent pixels among them";
      // entriesUsed includes a transparent entry 0 even when it is only reserved, so it is
      // subtracted to count colours alone.
      error = "the picture has " +
              ColoursText(mapped.entriesUsed - mapped.transparent, transparentPixels) +
              "; mode " + std::to_string(int(choice.mode)) + " holds " + holds +
              ", and the first colour beyond them, " +
              ColourText(mapped.picture.palette[beyond]) + ", first appears at (" +
              std::to_string(p.x) + ", " + std::to_string(p.y) + ") (choose a mode of more " +
              "colours with -m, or reduce the colours)";
      return false;
    }
  }
  // Losing the colours only earns a warning: a grey mode that was asked for is still accepted.
  if (!traits.hasColourPalette && !mapped.allGrey) {
    const char* name = channel == GreyChannel::Red     ? "red"
                       : channel == GreyChannel::Green ? "green"
                                                       : "blue";
    choice.warnings.push_back("mode " + std::to_string(int(choice.mode)) +
                              " is grey: the grey levels are the " + name +
                              " channel of the colours (choose another with -c, or a colour "
                              "mode 4-7)");
  }
  if (mapped.transparent && !traits.transparentIndex0)
    choice.warnings.push_back("mode " + std::to_string(int(choice.mode)) +
                              " has no transparency: the transparent pixels take entry 0's "
                              "colour (modes 2, 6 and 7 keep it)");
  return true;
}

}  // namespace fr::tools
