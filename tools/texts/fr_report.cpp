/*
 * Judges an FR file from its first bytes and its length, and puts the result into words.
 * DescribeFr copies the header and palette into an FrReport and takes the verdict from
 * CheckFrFile; FormatFrReport writes the full report from it and SummariseFrReport a single line.
 * The verdict decides which fields mean anything, so both writers look at it before they use the
 * mode's traits or the expected length.
 */
#include "fr_report.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

namespace fr::tools {

namespace {

// Cuts its result at 255 characters, which is why file names, whose length is unknown, are joined
// on outside it. The values go through C varargs and must match the format exactly; hence the
// unsigned{...} and casts at the calls.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// For a WrongLength report: equal lengths would read "0 bytes missing". The subtraction is signed
// so that a short file gives a negative difference: 100 bytes where 120 are needed gives -20, "20
// bytes missing".
std::string LengthVerdict(const FrReport& report) {
  const int64_t difference = int64_t(report.actualLength) - int64_t(report.expectedLength);
  if (difference > 0) return Plural(uint64_t(difference), "byte", "bytes") + " too many";
  return Plural(uint64_t(-difference), "byte", "bytes") + " missing";
}

}  // namespace

// `head` needs to hold just the start of the file, since the full length comes separately. The
// report starts zeroed, so a header cut short is padded with zeros.
FrReport DescribeFr(const uint8_t* head, size_t headBytes, uint64_t fileLength) {
  FrReport report{};
  // An empty file comes with no bytes at all, perhaps not even a pointer to them.
  if (headBytes > 0)
    std::memcpy(report.header, head, headBytes < FR_HEADER_SIZE ? headBytes : FR_HEADER_SIZE);
  if (headBytes > FR_HEADER_SIZE) {
    // Clipped to the palette's size, so tile data that follows in `head` is not copied.
    report.paletteBytes =
        headBytes - FR_HEADER_SIZE < FR_PALETTE_SIZE ? headBytes - FR_HEADER_SIZE : FR_PALETTE_SIZE;
    std::memcpy(report.palette, head + FR_HEADER_SIZE, report.paletteBytes);
  }
  report.actualLength = fileLength;
  // The import's own test, so that the verdict is the import's. A length beyond what a file
  // can be is no FR file's length either.
  FrHead fields{};
  const int64_t length = fileLength > uint64_t(INT64_MAX) ? -1 : int64_t(fileLength);
  // Checks the padded copy and not `head`, which may be shorter than a header.
  report.verdict = CheckFrFile(report.header, length, fields);
  // For the other verdicts the header gives no usable mode, and expectedLength stays 0.
  if (report.verdict == FrVerdict::Valid || report.verdict == FrVerdict::WrongLength)
    report.expectedLength = FrFileLength(fields.mode, fields.tilesAcross, fields.tilesDown);
  // In a mode without a colour palette the bytes after the header are not a palette, so the count
  // is taken back to 0. IsFrMode comes first because TraitsOf is meant for FR modes.
  if (!IsFrMode(report.mode()) || !TraitsOf(static_cast<FrMode>(report.mode())).hasColourPalette)
    report.paletteBytes = 0;
  return report;
}

// Shared by the report's bad-mode line and ParseChoice's error text, so both name the modes of
// FR_ALL_MODES.
std::string FrModeCodes() {
  std::string codes;
  for (const FrMode mode : FR_ALL_MODES) codes += (codes.empty() ? "" : ", ") + std::to_string(int(mode));
  return codes;
}

const char* FrModeName(unsigned mode) {
  switch (mode) {
    case FR_MONO2: return "two levels, black and white";
    case FR_GREY4: return "four grey levels";
    case FR_GREY3_TRANSPARENT: return "three grey levels and transparent";
    case FR_COLOUR16_PLANAR: return "16 colours, bit planes";
    case FR_COLOUR16_PACKED: return "16 colours, packed";
    case FR_COLOUR15_TRANSPARENT_PLANAR: return "15 colours and transparent, bit planes";
    case FR_COLOUR15_TRANSPARENT_PACKED: return "15 colours and transparent, packed";
    default: return "not an FR mode";
  }
}

// Builds the report from the top and stops where the verdict makes the rest meaningless: NotFr
// ends after signature and length, BadMode after the mode. Each line ends with a line feed.
std::string FormatFrReport(const FrReport& report, const std::string& name) {
  const uint8_t* h = report.header;
  std::string text;
  switch (report.verdict) {
    case FrVerdict::Valid: text = name + ": valid FR file\n"; break;
    case FrVerdict::NotFr: text = name + ": not an FR file: it does not begin with \"FR\"\n"; break;
    case FrVerdict::BadMode:
      text = name + Format(": not an FR file: mode %u is not an FR mode (", unsigned{report.mode()}) +
             FrModeCodes() + ")\n";
      break;
    case FrVerdict::WrongLength:
      text = name +
             Format(": damaged: %llu bytes, but its header needs %u (",
                    static_cast<unsigned long long>(report.actualLength), report.expectedLength) +
             LengthVerdict(report) + ")\n";
      break;
  }
  auto printable = [](uint8_t c) { return c >= 0x20 && c < 0x7F ? char(c) : '.'; };
  text +=
      Format("  signature     %02X %02X \"%c%c\"\n", h[0], h[1], printable(h[0]), printable(h[1]));
  if (report.verdict == FrVerdict::NotFr) {
    text += Format("  length        %llu bytes\n",
                   static_cast<unsigned long long>(report.actualLength));
    return text;
  }
  text += Format("  type tag      %02X %02X \"%c%c\" (not read)\n", h[2], h[3], printable(h[2]),
                 printable(h[3]));
  text += Format("  size units    %u (not read; the length modulo 65536, in 16-byte units)\n",
                 unsigned{ReadLe16(h + FR_OFFSET_SIZE_UNITS)});
  text +=
      Format("  reserved      %04X, %02X (not read)\n",
             unsigned{ReadLe16(h + FR_OFFSET_RESERVED_WORD)}, unsigned{h[FR_OFFSET_RESERVED_BYTE]});
  const unsigned tiles = unsigned{report.tilesAcross()} * report.tilesDown();
  text += Format("  tiles         %u across x %u down = ", unsigned{report.tilesAcross()},
                 unsigned{report.tilesDown()}) +
          Plural(tiles, "tile", "tiles") +
          Format(" (%u x %u pixels)\n", 8u * report.tilesAcross(), 8u * report.tilesDown());
  text += Format("  mode          %u: %s\n", unsigned{report.mode()}, FrModeName(report.mode()));
  if (report.verdict == FrVerdict::BadMode) {
    text += Format("  length        %llu bytes\n",
                   static_cast<unsigned long long>(report.actualLength));
    return text;
  }
  // Just Valid and WrongLength get this far, so the mode is an FR mode and expectedLength is set.
  const FrModeTraits& traits = TraitsOf(static_cast<FrMode>(report.mode()));
  text +=
      Format("  layout        %u bits per pixel, %s, %u bytes per tile%s\n",
             unsigned{traits.bitsPerPixel}, traits.packed ? "two pixels per byte" : "bit planes",
             unsigned(BytesPerTile(static_cast<FrMode>(report.mode()))),
             traits.transparentIndex0 ? ", palette index 0 transparent" : "");
  const uint8_t* s = h + FR_OFFSET_SHADES;
  if (!traits.hasColourPalette) {
    text += Format("  shades        %02X %02X %02X %02X (grey levels %u %u %u %u)\n", s[0], s[1],
                   s[2], s[3], unsigned{FrGreyLevelOfShade(s[0])}, unsigned{FrGreyLevelOfShade(s[1])},
                   unsigned{FrGreyLevelOfShade(s[2])}, unsigned{FrGreyLevelOfShade(s[3])});
  } else {
    text += "  palette      ";
    for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) {
      // Entry i takes bytes 2i and 2i + 1, so both must have been read. With 5 palette bytes,
      // entries 0 and 1 are printed, and entry 2, which needs 6, ends the row as cut short.
      if (2 * i + 2 > report.paletteBytes) {
        text += " (cut short)";
        break;
      }
      text += Format(" %04X", unsigned{ReadLe16(report.palette + 2 * i)});
    }
    text += "\n";
  }
  const size_t dataOffset = FrDataOffset(static_cast<FrMode>(report.mode()));
  // The size the header calls for, not what the file holds; in a damaged file the two differ, and
  // the next line shows by how much.
  text += Format("  tile data     at offset %u, %u bytes\n", unsigned(dataOffset),
                 unsigned(report.expectedLength - dataOffset));
  text += Format("  length        %u bytes expected, %llu bytes actual", report.expectedLength,
                 static_cast<unsigned long long>(report.actualLength));
  text += report.verdict == FrVerdict::Valid ? "\n" : " (" + LengthVerdict(report) + ")\n";
  return text;
}

// One line without name or line feed, for the caller to place. Valid and WrongLength leave the
// switch to share the text below and differ in its ending.
std::string SummariseFrReport(const FrReport& report) {
  switch (report.verdict) {
    case FrVerdict::NotFr: return "not an FR file (no \"FR\" signature)";
    case FrVerdict::BadMode: return Format("not an FR file (mode %u)", unsigned{report.mode()});
    case FrVerdict::Valid:
    case FrVerdict::WrongLength: break;
  }
  std::string text =
      Format("mode %u (%s), %u x %u tiles, %llu bytes", unsigned{report.mode()},
             FrModeName(report.mode()), unsigned{report.tilesAcross()},
             unsigned{report.tilesDown()}, static_cast<unsigned long long>(report.actualLength));
  if (report.verdict == FrVerdict::Valid) return text + ": valid";
  return text + Format(": damaged, the header needs %u", report.expectedLength);
}

}  // namespace fr::tools
