// The screen core on arbitrary bytes. The first byte picks the half: render reads tiles, a
// map and palettes as frconv render takes them from files, and must refuse or draw without
// reading past them; make draws a picture of up to 4 x 4 cells from a few colours and options,
// and whatever it makes must render back as that picture, and as a palette picture that gives
// the same bytes again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "screen.h"

namespace {

using namespace fr::screen;

// Aborting makes a broken rule a crash that the fuzzer or the replay run can notice; `what` says
// on stderr which rule it was.
void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "screen_fuzz: %s\n", what);
    std::abort();
  }
}

// The order of the reads is the layout of the input, so adding or moving one changes what saved
// corpus files mean.
void Render(fr::fuzz::FuzzInput& in) {
  RenderInput render;
  render.target = ALL_TARGETS[in.Byte() % 4];
  const uint8_t flags = in.Byte();
  render.screens = (flags & 1) != 0;
  render.showTransparent = (flags & 2) != 0;
  render.tileBase = in.Word() % 1100;
  render.paletteBase = in.Byte() % 20;
  render.cellsAcross = in.Byte();
  render.cellsDown = in.Byte();
  // Up to 4095 tile bytes, then an even number of palette bytes up to 510; the map takes whatever
  // is left, so it must be read last.
  const std::vector<uint8_t> tiles = in.Bytes(in.Word() % 4096);
  const std::vector<uint8_t> palettes = in.Bytes(in.Byte() * 2u);
  const std::vector<uint8_t> map = in.Rest();
  // `render` holds bare pointers into the three vectors, which must stay alive and unchanged until
  // RenderScreen returns.
  render.tiles = tiles.data();
  render.tileBytes = tiles.size();
  render.palettes = palettes.data();
  render.paletteBytes = palettes.size();
  render.map = map.data();
  render.mapBytes = map.size();
  const RenderResult out = RenderScreen(render);
  if (!out.ok) {
    Check(!out.error.empty(), "a refusal without a reason");
    return;
  }
  // One `rgba` entry is a whole pixel, so the count has no factor of 4.
  Check(out.rgba.size() == size_t(out.width) * size_t(out.height), "the picture's size");
}

void Make(fr::fuzz::FuzzInput& in) {
  ScreenOptions options;
  options.target = ALL_TARGETS[in.Byte() % 4];
  const uint8_t flags = in.Byte();
  // Flips and dedupe are on when their bit is clear, screens when its bit is set: a flag byte of 0
  // gives the first two without the third.
  options.flips = (flags & 1) == 0;
  options.dedupe = (flags & 2) == 0;
  options.screens = (flags & 4) != 0;
  options.tileBase = in.Word() % 1100;
  options.paletteBase = in.Byte() % 17;
  options.paletteLimit = 1 + in.Byte() % 16;
  ScreenPicture picture;
  picture.width = 8 * (1 + in.Byte() % 4);
  picture.height = 8 * (1 + in.Byte() % 4);
  uint16_t colours[8];
  const bool mono = RulesOf(options.target).mono;
  for (uint16_t& colour : colours) {
    const uint16_t word = in.Word();
    // The top bit makes the entry transparent. Otherwise 0x0123 becomes shade 3 on a mono target
    // and colour 0x123 on the others.
    colour = (word & 0x8000) != 0 ? TRANSPARENT_PIXEL : mono ? word % 16 : word & 0xFFF;
  }
  for (int i = 0; i < picture.width * picture.height; ++i)
    picture.pixels.push_back(colours[in.Byte() % 8]);
  const ScreenResult result = MakeScreen({picture}, options);
  if (result.status != ScreenStatus::Made) {
    Check(!result.refusal.empty(), "a refusal without a reason");
    return;
  }
  ScreenFiles files;
  const RenderResult out = RenderScreen(RenderInputOf(result, options, 0, files));
  Check(out.ok, "its own files do not render");
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint16_t p = picture.pixels[i];
    // Opaque pixels are 0xFFRRGGBB, a transparent one is 0 throughout. Multiplying by 0x010101
    // copies a grey into all three channels: 0x88 gives 0xFF888888.
    const uint32_t want =
        p == TRANSPARENT_PIXEL ? 0
        : mono ? 0xFF000000u | 0x010101u * GreyOfShade(p)
               : 0xFF000000u | uint32_t(fr::FrColourComponent(p, 8)) << 16 |
                     uint32_t(fr::FrColourComponent(p, 4)) << 8 | fr::FrColourComponent(p, 0);
    Check(out.rgba[i] == want, "the render is not the picture");
  }
  ScreenPicture given;
  given.width = out.width;
  given.height = out.height;
  given.indices = out.indices;
  given.indexColours.assign(out.table.size(), 0);
  // Turns the rendered colours back into the target's own values. For mono the low byte is enough,
  // as the channels are equal: 255 gives shade 0, 136 gives 7, 0 gives 15.
  for (uint32_t c : out.table)
    given.table.push_back(mono ? uint16_t(15 - (c & 0xFF) / 17)
                               : fr::FrColourWord(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
  // The options must be those of the first run, since the files are compared byte for byte.
  const ScreenResult again = MakeScreen({given}, options);
  Check(again.status == ScreenStatus::Made, "its palette picture is refused");
  Check(TileBytes(again) == files.tiles && PaletteBytes(again) == files.palettes &&
            MapBytes(again, 0) == files.map,
        "its palette picture gives other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fr::fuzz::OwnedInput owned(data, size);
  fr::fuzz::FuzzInput in(owned.data(), owned.size());
  if (in.Byte() % 2 == 0)
    Render(in);
  else
    Make(in);
  return 0;
}
