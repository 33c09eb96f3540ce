/*
 * Tests of the screen maker, which turns pictures into tiles, maps and palettes for four targets.
 * Pictures are drawn in letters or filled in by loops, passed to MakeScreen, and the result is
 * compared with bytes worked out by hand. The main test also renders each result back to pixels,
 * compares them with the source picture, then feeds the render in as a palette picture and expects
 * the same bytes. The other tests cover the backdrop choice, palette pictures, cutting into
 * screens, refusals with their messages, the table of target rules and the FR tileset file. Cases
 * live in tables, so a new one is usually one more entry with its bytes.
 */
#include "screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace fr::screen {
namespace {

using Bytes = std::vector<uint8_t>;

// A picture drawn in letters: each letter a colour of `legend` ("A=00F B=F00"), '.' transparent.
ScreenPicture Draw(const std::vector<std::string>& rows, const std::string& legend) {
  // A letter that the legend lacks makes colours.at throw. There must be at least one row, and all
  // rows must be as long as the first, since width is read from that one.
  std::map<char, uint16_t> colours;
  for (size_t i = 0; i + 2 < legend.size(); ++i)
    if (legend[i + 1] == '=') {
      colours[legend[i]] = uint16_t(std::stoul(legend.substr(i + 2, 3), nullptr, 16));
      // Lands on the last hex digit; the loop's own step moves on to the space. In "A=00F B=F00" i
      // goes from 0 to 5, and the next pass finds B at 6.
      i += 4;
    }
  ScreenPicture picture;
  picture.height = int32_t(rows.size());
  picture.width = int32_t(rows[0].size());
  for (const std::string& row : rows)
    for (char c : row) picture.pixels.push_back(c == '.' ? TRANSPARENT_PIXEL : colours.at(c));
  return picture;
}

// Cells side by side, each cell eight rows of eight letters.
std::vector<std::string> Beside(const std::vector<std::vector<std::string>>& cells) {
  // Cells are joined row by row, so eight rows come out whatever the number of cells. Each cell
  // must have at least eight rows.
  std::vector<std::string> rows(8);
  for (const auto& cell : cells)
    for (int y = 0; y < 8; ++y) rows[size_t(y)] += cell[size_t(y)];
  return rows;
}

// B on the diagonal and the first column, A elsewhere; flipped as asked.
std::vector<std::string> Corner(bool h, bool v) {
  std::vector<std::string> rows;
  for (int y = 0; y < 8; ++y) {
    std::string row;
    for (int x = 0; x < 8; ++x) {
      // Reads the unflipped shape at the mirrored place: with h, x 7 reads column 0, so the full
      // column moves to the right edge. The shape has no symmetry under these flips, so the four
      // variants are four different tiles.
      const int sx = h ? 7 - x : x, sy = v ? 7 - y : y;
      row += sx == 0 || sx == sy ? 'B' : 'A';
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Bands(const std::string& letters) {  // one letter per row
  std::vector<std::string> rows;
  for (char c : letters) rows.push_back(std::string(8, c));
  return rows;
}

Bytes Repeat(Bytes part, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Cat(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// One call of MakeScreen and the bytes it must give. All pictures go into that one call and share
// its tiles and palettes.
struct Case {
  const char* name;
  Target target;
  std::vector<ScreenPicture> pictures;
  ScreenOptions options;
  // Left empty, the tiles are not compared; the map, the palettes and the render still are.
  Bytes tiles;
  // The maps of all pictures, one after another, two bytes for each cell with the low byte first.
  Bytes map;
  // Colour targets: two bytes an entry, low byte first. Mono: four bytes of shade table, two
  // shades a byte, then two bytes for each palette, whose four entries are places in that table.
  // The low half of a byte comes first in both.
  Bytes palettes;
};

ScreenOptions For(Target target) {
  ScreenOptions options;
  options.target = target;
  return options;
}
// The change runs after the target is set. It is a plain function pointer, so the lambdas passed
// here cannot capture anything.
ScreenOptions With(Target target, void (*change)(ScreenOptions&)) {
  ScreenOptions options = For(target);
  change(options);
  return options;
}

const char CORNER[] = "A=000 B=FFF";

std::vector<Case> Cases() {
  // A and B are in every cell; the lower colour, A, is the backdrop.
  const Bytes cornerPlanar = {0x80, 0, 0, 0, 0xC0, 0, 0, 0, 0xA0, 0, 0, 0, 0x90, 0, 0, 0,
                              0x88, 0, 0, 0, 0x84, 0, 0, 0, 0x82, 0, 0, 0, 0x81, 0, 0, 0};
  // The same tile as the planar one, at two pixels a byte with the left pixel in the high half.
  // Row 1 has B at x 0 and 1: 0x11 here, and 0xC0 in the first of the row's four planar bytes.
  const Bytes cornerPacked = {0x10, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x10, 0x10, 0x00,
                              0x00, 0x10, 0x01, 0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x10, 0x00,
                              0x01, 0x00, 0x10, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00, 0x01};
  // One palette of 16 words: 0x000, 0xFFF and 14 unused entries of zero.
  const Bytes cornerPalette = Cat({{0x00, 0x00, 0xFF, 0x0F}, Zeros(28)});
  std::vector<Case> cases;

  // The four flips of one tile: one tile, the flip bits in the map.
  {
    std::vector<std::string> rows = Beside({Corner(false, false), Corner(true, false)});
    const std::vector<std::string> below = Beside({Corner(false, true), Corner(true, true)});
    rows.insert(rows.end(), below.begin(), below.end());
    // The map words are 0x0000, 0x4000, 0x8000 and 0xC000: bit 14 flips left to right, bit 15 top
    // to bottom, and the tile number stays 0.
    cases.push_back({"flips planar", Target::Planar, {Draw(rows, CORNER)}, For(Target::Planar),
                     cornerPlanar, {0, 0, 0, 0x40, 0, 0x80, 0, 0xC0}, cornerPalette});
    cases.push_back({"flips packed", Target::Packed, {Draw(rows, CORNER)}, For(Target::Packed),
                     cornerPacked, {0, 0, 0, 0x40, 0, 0x80, 0, 0xC0}, cornerPalette});
    // Without flips each is a tile of its own; the first is the one above.
    Case noFlip{"no flips", Target::Planar, {Draw(rows, CORNER)},
                With(Target::Planar, [](ScreenOptions& o) { o.flips = false; }), {},
                {0, 0, 1, 0, 2, 0, 3, 0}, cornerPalette};
    cases.push_back(noFlip);
  }
  // Without deduplication a repeated tile is kept twice.
  cases.push_back({"no dedupe", Target::Planar,
                   {Draw(Beside({Corner(false, false), Corner(false, false)}), CORNER)},
                   With(Target::Planar, [](ScreenOptions& o) { o.dedupe = false; }),
                   Repeat(cornerPlanar, 2), {0, 0, 1, 0}, cornerPalette});
  // Tile 512 is tile 0 of bank 1.
  cases.push_back({"bank bit", Target::Colour2,
                   {Draw(Beside({Bands("AAAAAAAA"), Bands("BBBBBBBB")}), CORNER)},
                   With(Target::Colour2, [](ScreenOptions& o) { o.tileBase = 511; }),
                   Cat({Zeros(16), Repeat({0xFF, 0x00}, 8)}), {0xFF, 0x01, 0x00, 0x20},
                   {0x00, 0x00, 0xFF, 0x0F, 0, 0, 0, 0}});
  // 17 colours: 15 and the backdrop in palette 0, the one left over in palette 1.
  {
    ScreenPicture picture;
    picture.width = 16;
    picture.height = 8;
    for (int y = 0; y < 8; ++y) {
      // Rows go through the 16 greys 0x000 to 0xFFF, so a pair of rows holds every one and the
      // cell repeats it four times.
      for (int x = 0; x < 8; ++x) picture.pixels.push_back(uint16_t(((y * 8 + x) % 16) * 0x111));
      for (int x = 0; x < 8; ++x) picture.pixels.push_back(y < 4 ? 0x111 : 0xF00);
    }
    // 0x111 is in both cells: the backdrop.
    Bytes palette0 = {0x11, 0x01, 0x00, 0x00};
    // Word k * 0x111 with its low byte first: k = 2 gives 0x22, 0x02. 0x111 has gone to entry 0
    // and 0x000 to entry 1, so from 2 on each grey has its own number as its entry.
    for (int k = 2; k < 16; ++k) palette0.insert(palette0.end(), {uint8_t(k * 0x11), uint8_t(k)});
    // Row 0 has entries 1, 0, 2, 3, 4, 5, 6, 7; their lowest bits are 10010101, or 0x95. The
    // second map word is 0x0201: tile 1, with palette 1 counted from bit 9.
    cases.push_back({"seventeen colours", Target::Planar, {picture}, For(Target::Planar),
                     Cat({Repeat({0x95, 0x33, 0x0F, 0x00, 0x55, 0x33, 0x0F, 0xFF}, 4), Zeros(16),
                          Repeat({0xFF, 0, 0, 0}, 4)}),
                     {0x00, 0x00, 0x01, 0x02},
                     Cat({palette0, {0x11, 0x01, 0x00, 0x0F}, Zeros(28)})});
  }
  // A tile with transparent pixels goes to palette 4, the first whose entry 0 is transparent;
  // its tile is the opaque one's.
  {
    const char* legend = "A=00F B=0F0";
    const ScreenPicture picture = Draw(Beside({Bands("AAAABBBB"), Bands("....AAAA")}), legend);
    // The map word 0x0800 is palette 4 at bit 9. Zeros(4 + 24) covers the two free entries of
    // palette 0 and the whole of palettes 1 to 3. In palette 4 A is entry 1, as B is in palette 0,
    // which is why both cells give the same tile.
    cases.push_back({"transparent colour2", Target::Colour2, {picture}, For(Target::Colour2),
                     Cat({Repeat({0, 0}, 4), Repeat({0xFF, 0}, 4)}), {0x00, 0x00, 0x00, 0x08},
                     Cat({{0x0F, 0, 0xF0, 0}, Zeros(4 + 24), {0, 0, 0x0F, 0}, Zeros(4)})});
    const ScreenPicture mono = Draw(Beside({Bands("AAAABBBB"), Bands("....AAAA")}), "A=003 B=009");
    // 0x93 puts shade 3 in place 0 of the table and shade 9 in place 1. Palette 0 is 0x10: entry 0
    // takes place 0, entry 1 place 1. Palette 4 is all zero because its entry 0 is transparent and
    // its entry 1 is place 0, shade 3.
    cases.push_back({"transparent mono", Target::Mono, {mono}, For(Target::Mono),
                     Cat({Repeat({0, 0}, 4), Repeat({0xFF, 0}, 4)}), {0x00, 0x00, 0x00, 0x08},
                     {0x93, 0, 0, 0, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0x00}});
  }
  // The backdrop of the 4-bit targets: the colour that the most cells use, in entry 0 of all.
  {
    const char* legend = "X=00F Y=F00 Z=0F0";
    // X is in three cells, Y and Z in one each, so X takes entry 0 although it is not the only
    // candidate. The rest follow in rising order: Z (0x0F0) is entry 1 and Y (0xF00) entry 2,
    // which sets only the second plane.
    cases.push_back({"backdrop", Target::Planar,
                     {Draw(Beside({Bands("YYYYXXXX"), Bands("ZZZZXXXX"), Bands("XXXXXXXX")}), legend)},
                     For(Target::Planar),
                     Cat({Repeat({0, 0xFF, 0, 0}, 4), Zeros(16), Repeat({0xFF, 0, 0, 0}, 4),
                          Zeros(16), Zeros(32)}),
                     {0, 0, 1, 0, 2, 0}, Cat({{0x0F, 0x00, 0xF0, 0x00, 0x00, 0x0F}, Zeros(26)})});
    // With transparent pixels in the picture entry 0 is kept for them, and the colours start at
    // entry 1.
    cases.push_back({"backdrop transparent", Target::Packed,
                     {Draw(Beside({Bands("YYYY...."), Bands("ZZZZ....")}), legend)},
                     For(Target::Packed), Cat({Repeat({0x22, 0x22, 0x22, 0x22}, 4), Zeros(16),
                                               Repeat({0x11, 0x11, 0x11, 0x11}, 4), Zeros(16)}),
                     {0, 0, 1, 0}, Cat({{0x00, 0x00, 0xF0, 0x00, 0x00, 0x0F}, Zeros(26)})});
  }
  // Mono: 8 shades fill the table; two palettes of 4, one tile.
  {
    const ScreenPicture picture =
        Draw(Beside({std::vector<std::string>(8, "aabbccdd"), std::vector<std::string>(8, "eeffgghh")}),
             "a=000 b=002 c=004 d=006 e=008 f=00A g=00C h=00F");
    // Both cells have entries 0, 0, 1, 1, 2, 2, 3, 3 in every row, so the low plane is 0x33 and
    // the high one 0x0F. Only the palette differs: 0x10, 0x32 picks places 0 to 3, and 0x54, 0x76
    // places 4 to 7.
    cases.push_back({"mono eight shades", Target::Mono, {picture}, For(Target::Mono),
                     Repeat({0x33, 0x0F}, 8), {0x00, 0x00, 0x00, 0x02},
                     {0x20, 0x64, 0xA8, 0xFC, 0x10, 0x32, 0x54, 0x76}});
  }
  // Where a tile fits two palettes, the one that makes it a tile already kept.
  {
    const char* legend = "E=001 F=002 A=010 B=020 C=100 D=200";
    const ScreenPicture picture = Draw(
        Beside({Bands("AABBCCDD"), Bands("EEFFAABB"), Bands("CCCCDDDD"), Bands("AAAABBBB")}), legend);
    // Palette 0 holds A B C D and palette 1 holds E F A B. The last cell, A over B, fits both:
    // entries 0 and 1 in palette 0, or 2 and 3 in palette 1. The latter is the tile already made
    // for C over D, so its map word is 0x0201, tile 1 with palette 1.
    cases.push_back({"prefers a kept tile", Target::Colour2, {picture}, For(Target::Colour2),
                     Cat({Repeat({0, 0}, 2), Repeat({0xFF, 0}, 2), Repeat({0, 0xFF}, 2),
                          Repeat({0xFF, 0xFF}, 2), Repeat({0, 0xFF}, 4), Repeat({0xFF, 0xFF}, 4)}),
                     {0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x02},
                     {0x10, 0, 0x20, 0, 0x00, 0x01, 0x00, 0x02, 0x01, 0, 0x02, 0, 0x10, 0, 0x20, 0}});
  }
  // Two pictures share the tileset and the palettes; --palette-base moves the palettes.
  {
    const char* legend = "A=000 B=FFF";
    // Palette 3 at bit 9 gives 0x0600, and 0x4600 with the flip. The base changes only the map
    // words: the palette bytes still begin with the first palette made.
    cases.push_back({"shared tileset", Target::Planar,
                     {Draw(Corner(false, false), legend), Draw(Corner(true, false), legend)},
                     With(Target::Planar, [](ScreenOptions& o) { o.paletteBase = 3; }),
                     cornerPlanar, {0x00, 0x06, 0x00, 0x46}, cornerPalette});
  }
  return cases;
}

// Joins the maps in picture order, the order in which a case lists them.
Bytes AllMaps(const ScreenResult& result) {
  Bytes out;
  for (size_t p = 0; p < result.maps.size(); ++p) {
    const Bytes map = MapBytes(result, p);
    out.insert(out.end(), map.begin(), map.end());
  }
  return out;
}

using fr::test::Hex;

// What the console shows of the result, with transparency kept, for each picture.
std::vector<RenderResult> Render(const ScreenResult& result, const ScreenOptions& options) {
  std::vector<RenderResult> renders;
  for (size_t p = 0; p < result.maps.size(); ++p) {
    ScreenFiles files;
    renders.push_back(RenderScreen(RenderInputOf(result, options, p, files)));
  }
  return renders;
}

// The pixel that a render should have, as 0xAARRGGBB. Transparent is 0, so it differs from opaque
// black, 0xFF000000. In mono the pixel is a shade number, not a colour word.
uint32_t Shown(Target target, uint16_t pixel) {
  if (pixel == TRANSPARENT_PIXEL) return 0;
  if (RulesOf(target).mono) {
    const uint32_t g = GreyOfShade(pixel);
    return 0xFF000000u | g << 16 | g << 8 | g;
  }
  return 0xFF000000u | uint32_t(FrColourComponent(pixel, 8)) << 16 |
         uint32_t(FrColourComponent(pixel, 4)) << 8 | FrColourComponent(pixel, 0);
}

TEST(ScreenTest, CasesGiveTheirBytes) {
  // A failed ASSERT leaves the whole test, so later cases do not run; a failed EXPECT goes on. The
  // ASSERTs guard steps that depend on them, such as reading pixels by index once the sizes agree.
  for (Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    c.options.target = c.target;
    const ScreenResult result = MakeScreen(c.pictures, c.options);
    ASSERT_EQ(result.status, ScreenStatus::Made) << result.refusal;
    if (!c.tiles.empty()) {
      EXPECT_EQ(Hex(TileBytes(result)), Hex(c.tiles));
    }
    EXPECT_EQ(Hex(AllMaps(result)), Hex(c.map));
    EXPECT_EQ(Hex(PaletteBytes(result)), Hex(c.palettes));

    // The console shows the picture again.
    const std::vector<RenderResult> renders = Render(result, c.options);
    for (size_t p = 0; p < renders.size(); ++p) {
      ASSERT_TRUE(renders[p].ok) << renders[p].error;
      ASSERT_EQ(renders[p].width, c.pictures[p].width);
      ASSERT_EQ(renders[p].height, c.pictures[p].height);
      for (size_t i = 0; i < renders[p].rgba.size(); ++i)
        ASSERT_EQ(renders[p].rgba[i], Shown(c.target, c.pictures[p].pixels[i])) << "pixel " << i;
    }

    // The render's palette picture, whose index says palette and entry, is taken as given and
    // gives the same bytes back.
    std::vector<ScreenPicture> given;
    for (const RenderResult& render : renders) {
      ScreenPicture picture;
      picture.width = render.width;
      picture.height = render.height;
      picture.indices = render.indices;
      for (uint32_t colour : render.table) {
        // The casts keep one byte for each component and drop alpha, so a transparent entry goes
        // into the table as a word like any other.
        const uint16_t word = FrColourWord(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
        // Turns a grey level back into a shade: 0xFF gives 0, 0xCC gives 3 and 0x00 gives 15.
        picture.table.push_back(RulesOf(c.target).mono ? uint16_t(15 - (colour & 0xFF) / 17) : word);
      }
      picture.pixels.assign(render.indices.size(), 0);  // never looked at
      given.push_back(picture);
    }
    // The options are the same as before, so a tile or palette base is applied to the given
    // indices too and the maps can be compared as they are.
    const ScreenResult again = MakeScreen(given, c.options);
    ASSERT_EQ(again.status, ScreenStatus::Made) << again.refusal;
    EXPECT_TRUE(again.given);
    EXPECT_FALSE(result.given);
    EXPECT_EQ(Hex(TileBytes(again)), Hex(TileBytes(result)));
    EXPECT_EQ(Hex(AllMaps(again)), Hex(AllMaps(result)));
    EXPECT_EQ(Hex(PaletteBytes(again)), Hex(PaletteBytes(result)));
  }
}

TEST(ScreenTest, BackdropIsSaid) {
  const char* legend = "X=00F Y=F00 Z=0F0";
  ScreenResult result = MakeScreen(
      {Draw(Beside({Bands("YYYYXXXX"), Bands("ZZZZXXXX"), Bands("XXXXXXXX")}), legend)},
      For(Target::Planar));
  // X is in three cells, more than any other colour.
  EXPECT_EQ(result.backdrop, 0x00F);
  EXPECT_FALSE(result.backdropTransparent);
  result = MakeScreen({Draw(Beside({Bands("YYYY...."), Bands("ZZZZ....")}), legend)},
                      For(Target::Packed));
  EXPECT_TRUE(result.backdropTransparent);
  // Given, it is the colour asked for, in entry 0 of every palette.
  result = MakeScreen({Draw(Beside({Bands("YYYYXXXX"), Bands("ZZZZXXXX")}), legend)},
                      With(Target::Planar, [](ScreenOptions& o) { o.backdrop = 0xF00; }));
  // X is in both cells and Y in one, so counting cells would give 0x00F; 0xF00 shows that the
  // option wins.
  ASSERT_EQ(result.status, ScreenStatus::Made);
  EXPECT_EQ(result.backdrop, 0xF00);
  EXPECT_EQ(result.words[0][0], 0xF00);
}

// `picture` as a palette picture: a table of `unused` entries that no pixel takes, then one
// entry for each colour it uses.
ScreenPicture ByIndex(const ScreenPicture& picture, std::vector<uint16_t> unused) {
  ScreenPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.indexColours = unused;
  for (uint16_t colour : picture.pixels) {
    // The search starts after the unused entries, so a colour that is also among them still gets
    // an entry of its own and those stay unused.
    const auto at = std::find(out.indexColours.begin() + ptrdiff_t(unused.size()),
                              out.indexColours.end(), colour);
    // Taken before the push: for a new colour the iterator is at the end, which is the index the
    // colour is about to get. The push may move the vector and make the iterator invalid. An index
    // is one byte, so the table can have at most 256 entries.
    out.indices.push_back(uint8_t(at - out.indexColours.begin()));
    if (at == out.indexColours.end()) out.indexColours.push_back(colour);
  }
  return out;
}

// A palette picture makes what its colours make: the entries that no pixel uses count for
// nothing, whatever they hold, and pictures of tables of different sizes go together.
TEST(ScreenTest, APalettePictureMakesWhatItsColoursMake) {
  std::vector<uint16_t> everyShade, manyColours;
  for (uint16_t shade = 0; shade < 16; ++shade) everyShade.push_back(shade);
  // Words 0x100 to 0x1F9, none of them used by the pictures. With 250 taken, six indices are left,
  // and `colours` needs three: A, B and transparent.
  for (uint16_t word = 0; word < 250; ++word) manyColours.push_back(uint16_t(0x100 + word));
  const ScreenPicture greys = Draw(Beside({Corner(false, false), Bands("AABBAABB")}), "A=003 B=00C");
  const ScreenPicture colours =
      Draw(Beside({Corner(true, false), Bands("AAAABBBB"), Bands("BB....BB")}), "A=00F B=F00");
  // The same pictures twice, as plain colours and as indices. In the first case the table has 16
  // shades, more than the 8 that the mono shade table holds, so it is only made if unused entries
  // are left out.
  const struct {
    const char* name;
    Target target;
    std::vector<ScreenPicture> byColour;
    std::vector<ScreenPicture> byIndex;
  } cases[] = {
      {"mono, a table of all 16 shades", Target::Mono, {greys}, {ByIndex(greys, everyShade)}},
      {"4-bit, an unused transparent entry", Target::Planar, {Draw(Beside({Corner(false, true)}), "A=00F B=F00")},
       {ByIndex(Draw(Beside({Corner(false, true)}), "A=00F B=F00"), {TRANSPARENT_PIXEL})}},
      {"two tables of 250 unused colours", Target::Packed, {colours, colours},
       {ByIndex(colours, manyColours), ByIndex(colours, manyColours)}},
      {"tables of different sizes", Target::Colour2, {colours, greys},
       {ByIndex(colours, manyColours), ByIndex(greys, {})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the colours give is the yardstick; no bytes are written out here.
    const ScreenResult want = MakeScreen(c.byColour, For(c.target));
    ASSERT_EQ(want.status, ScreenStatus::Made) << want.refusal;
    const ScreenResult got = MakeScreen(c.byIndex, For(c.target));
    ASSERT_EQ(got.status, ScreenStatus::Made) << got.refusal;
    EXPECT_EQ(Hex(TileBytes(got)), Hex(TileBytes(want)));
    EXPECT_EQ(Hex(AllMaps(got)), Hex(AllMaps(want)));
    EXPECT_EQ(Hex(PaletteBytes(got)), Hex(PaletteBytes(want)));
  }
}

TEST(ScreenTest, ScreensAreCutInto32By32) {
  ScreenPicture picture;
  // One cell more than a screen is wide, so the last cell falls into a second screen.
  picture.width = 33 * 8;
  picture.height = 8;
  picture.pixels.assign(size_t(picture.width) * 8, 0x123);
  ScreenOptions options = For(Target::Planar);
  options.screens = true;
  // Every used cell shows the same tile, now number 1, which tells it apart from the zero entries
  // that fill the screens.
  options.tileBase = 1;
  const ScreenResult result = MakeScreen({picture}, options);
  ASSERT_EQ(result.status, ScreenStatus::Made);
  const Bytes map = MapBytes(result, 0);
  ASSERT_EQ(map.size(), 2 * SCREEN_MAP_BYTES);
  for (size_t i = 0; i < 2048; ++i) {
    // Each screen has 1024 entries, stored whole before the next. Cells 0 to 31 are the first row
    // of screen 0; cell 32 is the first entry of screen 1, number 1024.
    const bool cell = i < 32 || i == 1024;
    EXPECT_EQ(ReadLe16(&map[2 * i]), cell ? 1 : 0) << "entry " << i;
  }
}

// A call that must fail: its status, a piece of its message and the number of misfits listed. The
// piece need not be the whole message.
struct Refusal {
  const char* name;
  Target target;
  std::vector<ScreenPicture> pictures;
  ScreenOptions options;
  ScreenStatus status;
  std::string says;
  size_t misfits;
};

TEST(ScreenTest, RefusalsSayWhy) {
  std::vector<Refusal> cases;
  {
    ScreenPicture odd;
    odd.width = 10;
    odd.height = 8;
    odd.pixels.assign(80, 0);
    cases.push_back({"not whole cells", Target::Planar, {odd}, For(Target::Planar),
                     ScreenStatus::NotWholeCells, "10 x 8 pixels; a screen is made of whole 8 x 8 cells: draw it 16 x 8 (or crop it to 8 x 8)", 0});
  }
  // Shade 1 is the ninth. The misfits count shades here, one for each of the nine, whereas with
  // full palettes they count cells.
  cases.push_back({"nine shades", Target::Mono,
                   {Draw(Beside({std::vector<std::string>(8, "aabbccdd"),
                                 std::vector<std::string>(8, "eeffgghh"), Bands("iiiiiiii")}),
                         "a=000 b=002 c=004 d=006 e=008 f=00A g=00C h=00F i=001")},
                   For(Target::Mono), ScreenStatus::TooManyShades,
                   "9 shades; the shade table holds 8:\n  shade 0: 1 cell, cell 0,0 (pixels 0,0)", 9});
  // Only the first cell is refused, since the second has one colour. The message doubles each hex
  // digit: 0x001 reads #000011.
  cases.push_back({"five colours in a 2-bit cell", Target::Colour2,
                   {Draw(Beside({Bands("AABBCCDE"), Bands("AAAAAAAA")}), "A=001 B=002 C=003 D=004 E=005")},
                   For(Target::Colour2), ScreenStatus::PalettesFull,
                   "1 cell fits no palette (16 palettes of 4 colours, or 3 and transparent):\n"
                   "  cell 0,0 (pixels 0,0): #000011 #000022 #000033 #000044 #000055", 1});
  // Four shades alone would fit; the transparent pixel takes one of the four entries and leaves
  // room for three.
  cases.push_back({"four colours and transparent", Target::Mono,
                   {Draw(Bands("AABBCCD."), "A=001 B=002 C=003 D=004")}, For(Target::Mono),
                   ScreenStatus::PalettesFull,
                   "cell 0,0 (pixels 0,0): shade 1 shade 2 shade 3 shade 4 transparent", 1});
  {
    // Two cells of 15 colours each besides a shared backdrop, and one palette.
    ScreenPicture picture;
    picture.width = 16;
    picture.height = 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        picture.pixels.push_back(y == 0 ? 0 : uint16_t(1 + (x / 8) * 16 + (y * 8 + x % 8) % 15));
    // Row 0 is colour 0 in both cells. Below it the left cell has colours 1 to 15 and the right
    // one 17 to 31, so each fills a palette and the limit of one leaves one cell out.
    cases.push_back({"one palette", Target::Packed, {picture},
                     With(Target::Packed, [](ScreenOptions& o) { o.paletteLimit = 1; }),
                     ScreenStatus::PalettesFull, "1 cell fits no palette (1 palettes of 15 colours", 1});
  }
  {
    ScreenPicture many;
    many.width = 40;
    many.height = 8;
    // 320 pixels run through 0 to 256, which is 257 different colours, one over the limit.
    for (int i = 0; i < 320; ++i) many.pixels.push_back(uint16_t(i % 257));
    cases.push_back({"257 colours", Target::Planar, {many}, For(Target::Planar),
                     ScreenStatus::TooManyColours, "more than 256 colours", 0});
  }
  // The picture and base of the bank bit case: there tile 512 went to bank 1, but mono ends at
  // tile 511.
  cases.push_back({"tile 512 in mono", Target::Mono,
                   {Draw(Beside({Bands("AAAAAAAA"), Bands("BBBBBBBB")}), CORNER)},
                   With(Target::Mono, [](ScreenOptions& o) { o.tileBase = 511; }),
                   ScreenStatus::TooManyTiles,
                   "2 tiles from tile 511; the mono target holds 512, so 1 from there", 0});
  cases.push_back({"no picture", Target::Planar, {}, For(Target::Planar), ScreenStatus::NoPicture,
                   "no picture", 0});
  for (Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    c.options.target = c.target;
    const ScreenResult result = MakeScreen(c.pictures, c.options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.refusal.find(c.says), std::string::npos) << result.refusal;
    EXPECT_EQ(result.misfits.size(), c.misfits);
    // A refusal hands out no tiles, not even those of cells that would have fitted.
    EXPECT_TRUE(result.tiles.empty());
  }
}

TEST(ScreenTest, TableOfTheTargets) {
  EXPECT_EQ(TileBytesOf(Target::Mono), 16u);
  EXPECT_EQ(TileBytesOf(Target::Colour2), 16u);
  EXPECT_EQ(TileBytesOf(Target::Planar), 32u);
  EXPECT_EQ(TileBytesOf(Target::Packed), 32u);
  for (unsigned p = 0; p < 16; ++p) {
    // Palettes 4 to 7 and 12 to 15, those with bit 2 set. In the 4-bit targets it is so for every
    // palette.
    EXPECT_EQ(EntryZeroTransparent(Target::Mono, p), (p & 4) != 0) << p;
    EXPECT_EQ(EntryZeroTransparent(Target::Colour2, p), (p & 4) != 0) << p;
    EXPECT_TRUE(EntryZeroTransparent(Target::Planar, p));
  }
  // The largest value of each field fills all 16 bits: nine for the tile, four for the palette,
  // one for the bank and two for the flips.
  EXPECT_EQ(MapEntry(1023, 15, true, true), 0xFFFF);
}

// The tileset FR file: a header of the tiles' mode, then the tile bytes as they are.
TEST(ScreenTest, TilesetIsAnFrFile) {
  const ScreenResult result =
      MakeScreen({Draw(Beside({Corner(false, false), Bands("AAAAAAAA")}), CORNER)}, For(Target::Planar));
  ASSERT_EQ(result.status, ScreenStatus::Made);
  const Bytes fr = TilesetFr(result);
  const Bytes tiles = TileBytes(result);
  // Two tiles, the corner and the plain one, laid out 2 across and 1 down. The size is asserted
  // first because the reads below index into the file.
  ASSERT_EQ(fr.size(), FrFileLength(FR_COLOUR16_PLANAR, 2, 1));
  EXPECT_EQ(fr[0], 'F');
  EXPECT_EQ(fr[FR_OFFSET_TILES_ACROSS], 2);
  EXPECT_EQ(fr[FR_OFFSET_TILES_DOWN], 1);
  EXPECT_EQ(fr[FR_OFFSET_MODE], FR_COLOUR16_PLANAR);
  EXPECT_EQ(ReadLe16(&fr[FR_HEADER_SIZE]), 0x000);  // the backdrop
  EXPECT_EQ(ReadLe16(&fr[FR_HEADER_SIZE + 2]), 0xFFF);
  // The tiles start at byte 48, behind the header and the palette, and run to the end of the file.
  EXPECT_EQ(Bytes(fr.begin() + 48, fr.end()), tiles);
}

}  // namespace
}  // namespace fr::screen
