// The palette files of frconv --palette (a palette PNG, an FR file, a GIMP palette or a text of
// #RRGGBB lines) on arbitrary bytes. A palette it accepts holds 1 to 256 colours and reads the
// same again; written out as #RRGGBB lines it reads back as the same colours, so nothing in
// the text forms is lost or invented; a refusal says why.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_input.h"
#include "palette_files.h"

namespace {

std::string AsHexLines(const fr::tools::PaletteOrder& order) {
  std::string text;
  for (const fr::RgbQuad& colour : order.colours) {
    char line[16];
    std::snprintf(line, sizeof line, "#%02X%02X%02X\n", colour.rgbRed, colour.rgbGreen,
                  colour.rgbBlue);
    text += line;
  }
  return text;
}

bool SameColours(const fr::tools::PaletteOrder& a, const fr::tools::PaletteOrder& b) {
  if (a.colours.size() != b.colours.size()) return false;
  for (size_t i = 0; i < a.colours.size(); ++i)
    if (a.colours[i].rgbRed != b.colours[i].rgbRed ||
        a.colours[i].rgbGreen != b.colours[i].rgbGreen ||
        a.colours[i].rgbBlue != b.colours[i].rgbBlue)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fr::fuzz::OwnedInput input(data, size);
  fr::tools::PaletteOrder order;
  std::string error;
  if (!fr::tools::ReadPaletteFile("fuzz", input.data(), input.size(), order, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(order.name == "fuzz");
  FUZZ_CHECK(!order.colours.empty() && order.colours.size() <= 256);

  fr::tools::PaletteOrder again;
  std::string againError;
  FUZZ_CHECK(fr::tools::ReadPaletteFile("fuzz", input.data(), input.size(), again, againError));
  FUZZ_CHECK(SameColours(order, again) && order.entryZeroTransparent == again.entryZeroTransparent &&
             order.fourBitColours == again.fourBitColours);

  const std::string text = AsHexLines(order);
  fr::tools::PaletteOrder lines;
  std::string linesError;
  FUZZ_CHECK(fr::tools::ReadPaletteFile("lines", reinterpret_cast<const uint8_t*>(text.data()),
                                        text.size(), lines, linesError));
  FUZZ_CHECK(SameColours(order, lines));
  return 0;
}
