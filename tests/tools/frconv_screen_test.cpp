// frconv screen and frconv render end to end, run as a user runs them: every target's files
// and what the console shows of them, the palette picture back to the same bytes, the C
// header, shared tilesets, and the refusals, which write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picture.h"
#include "png_codec.h"
#include "test_support.h"
#include "tool_support.h"
#include "picture_reader.h"

namespace fr::tooltest {
namespace {

using tools::PalettePicture;
using Bytes = std::vector<uint8_t>;

// Takes 0xRRGGBB. RgbQuad stores blue first, so the low byte goes in first: 0xFF0000 gives blue 0,
// green 0, red 255.
RgbQuad Rgb(uint32_t rgb) { return RgbQuad{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0}; }

// A palette picture of `cellsAcross` x `cellsDown` cells, each drawn from one of `groups`
// (indices into `colours`), every fourth cell a mirror of the one before. Its indices are
// spread over the table so that it is packed from its colours, not taken as given.
PalettePicture Level(int cellsAcross, int cellsDown, const std::vector<uint32_t>& colours,
                     const std::vector<std::vector<uint8_t>>& groups, bool firstTransparent) {
  PalettePicture picture;
  picture.width = cellsAcross * 8;
  picture.height = cellsDown * 8;
  for (uint32_t c : colours) picture.palette.push_back(Rgb(c));
  picture.indexZeroTransparent = firstTransparent;
  picture.indices.assign(size_t(picture.width) * size_t(picture.height), 0);
  // A fixed seed, so each run draws the same picture; the unsigned arithmetic wraps by definition
  // and the sequence is the same on any machine.
  uint32_t seed = 12345;
  for (int cy = 0; cy < cellsDown; ++cy)
    for (int cx = 0; cx < cellsAcross; ++cx) {
      // The row moves the choice of group by three. With five groups cell 0,1 takes group 3; with
      // three groups the shift cancels out and each column keeps one group all the way down.
      const std::vector<uint8_t>& group = groups[size_t(cx + cy * 3) % groups.size()];
      // Cells 3, 7, 11 and so on across. The cell to the left is already complete by then, since
      // cells are drawn from left to right.
      const bool mirror = cx > 0 && cx % 4 == 3;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // Stepped for mirrored pixels too, though they don't use it. The pixel is chosen from
          // bit 16 upwards because the low bits of such a generator repeat after a short cycle.
          seed = seed * 1103515245 + 12345;
          uint8_t& at = picture.indices[size_t(cy * 8 + y) * size_t(picture.width) + size_t(cx * 8 + x)];
          // Column cx * 8 - 1 - x runs backwards through the cell to the left: x = 0 reads its
          // last column, x = 7 its first.
          at = mirror ? picture.indices[size_t(cy * 8 + y) * size_t(picture.width) + size_t(cx * 8 - 1 - x)]
                      : group[(seed >> 16) % group.size()];
        }
    }
  return picture;
}

// ASSERT_TRUE returns only from this helper. When the encoding fails no file is written and the
// calling test goes on, already marked as failed.
void WritePicture(const std::string& path, const PalettePicture& picture) {
  Bytes png;
  std::string error;
  ASSERT_TRUE(tools::WritePng(picture, 8, png, error)) << error;
  WriteFileBytes(path, png);
}

// Each pixel as 0xAARRGGBB, alpha 0 for transparent ones.
std::vector<uint32_t> Pixels(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  tools::SourcePicture source;
  std::string error;
  // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
  EXPECT_TRUE(tools::ReadSourcePicture(bytes.data(), bytes.size(), source, error)) << path << error;
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < size_t(source.width) * size_t(source.height); ++i) {
    // Both branches bring a pixel to the same form, so a palette picture can be compared with an
    // RGBA one. A transparent pixel becomes 0 whatever colour lies under it, and any other alpha
    // counts as opaque: red 0x11, green 0x22, blue 0x33 gives 0xFF112233.
    if (source.hasPalette) {
      const RgbQuad& c = source.palette[source.indices[i]];
      pixels.push_back(source.paletteAlpha[source.indices[i]] == 0
                           ? 0
                           : 0xFF000000u | uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
    } else {
      const uint8_t* p = &source.rgba[4 * i];
      pixels.push_back(p[3] == 0 ? 0 : 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  return pixels;
}

// One target with a picture that fits its limits. The options go to screen and to render alike, so
// only those that both commands take belong here.
struct TargetCase {
  const char* target;
  PalettePicture picture;
  std::vector<std::string> options;
  size_t tileBytes;
  size_t paletteBytes;  // of one palette (mono: after the 4 of the shade table)
};

// Builds a fresh set of cases at each call, so a test may change its copy. Cells of the 4-bit
// targets draw on at most ten colours, those of colour2 and mono on at most four.
std::vector<TargetCase> TargetCases() {
  std::vector<uint32_t> colours = {0x000000};  // entry 0: transparent where the case says so
  // Each channel is a hex digit doubled: k = 1 gives digits 7, 3, 1 and so 0x773311. The digits
  // depend on k modulo 16 only, so entries 1, 17 and 33 are the same colour and entries 16 and 32
  // are black like entry 0. Different indices can therefore mean one colour.
  for (int k = 1; k < 48; ++k) colours.push_back(uint32_t(((k * 7) % 16) * 0x110000 + ((k * 3) % 16) * 0x1100 + (k % 16) * 0x11));
  std::vector<std::vector<uint8_t>> wide, narrow;
  for (int g = 0; g < 3; ++g) {
    // Each group shares entry 1 and adds nine neighbouring entries: 2 to 10, 17 to 25, 32 to 40.
    // The highest index, 40, stays inside the table of 48.
    std::vector<uint8_t> group = {1};
    for (int k = 0; k < 9; ++k) group.push_back(uint8_t(2 + g * 15 + k));
    wide.push_back(group);
  }
  // Four indices to a group, as a 2-bit tile can tell apart. Only the last group uses index 0, so
  // transparent pixels turn up in some cells and not in others.
  for (int g = 0; g < 5; ++g) narrow.push_back({uint8_t(1 + g), uint8_t(20 + g), uint8_t(40 + g), uint8_t(g == 4 ? 0 : 9)});
  std::vector<uint32_t> greys = {0x000000};
  // Eight greys from white (entry 1) in steps of 34 down to 0x111111 (entry 8), as many as the
  // shade table holds. The black of entry 0 comes on top of them, and the mono case makes it
  // transparent.
  for (int s = 0; s < 16; s += 2) greys.push_back(uint32_t((15 - s) * 17) * 0x010101);
  std::vector<std::vector<uint8_t>> shades = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 2, 6}, {1, 8, 4}};
  // Other tests pick cases by position: 0 for planar, 2 for colour2, 3 for mono. Keep the order,
  // or change those tests with it.
  return {
      {"planar", Level(28, 18, colours, wide, false), {"--tile-base", "300"}, 32, 32},
      {"packed", Level(40, 20, colours, wide, false), {"--palette-base", "3"}, 32, 32},
      {"colour2", Level(28, 18, colours, narrow, true), {"--screens"}, 16, 8},
      {"mono", Level(28, 18, greys, shades, true), {}, 16, 2},
  };
}

// Runs the tool in the test's own folder, so that plain names such as level.png are looked up and
// written there.
RunResult Frconv(const std::vector<std::string>& arguments, const TempDir& dir) {
  return RunFrconv(arguments, dir.path());
}

// Follows each picture round a full circle: screen turns it into tiles, palettes and map, render
// draws these again for comparison with the source, and the indexed drawing goes through screen a
// second time, which must give the same files byte for byte.
TEST(FrconvScreen, EveryTargetRendersAsTheSourceAndItsPalettePictureGivesTheSameBytes) {
  for (TargetCase& c : TargetCases()) {
    SCOPED_TRACE(c.target);
    TempDir dir;
    WritePicture(dir.Path("level.png"), c.picture);
    std::vector<std::string> screen = {"screen", "-t", c.target, "level.png"};
    screen.insert(screen.end(), c.options.begin(), c.options.end());
    RunResult run = Frconv(screen, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("level.png -> level.fr, level.tiles, level.pal, level.map: "),
              std::string::npos) << run.out;
    const Bytes tiles = ReadFileBytes(dir.Path("level.tiles"));
    const Bytes map = ReadFileBytes(dir.Path("level.map"));
    const Bytes palettes = ReadFileBytes(dir.Path("level.pal"));
    const Bytes fr = ReadFileBytes(dir.Path("level.fr"));
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles.size() % c.tileBytes, 0u);
    // Fewer tiles than cells: the mirrored cells came back as flips.
    EXPECT_LT(tiles.size() / c.tileBytes, size_t(c.picture.width / 8) * size_t(c.picture.height / 8));
    // The mono file starts with the 4 bytes of its shade table, which are taken off before the
    // rest is checked for whole palettes.
    EXPECT_EQ((palettes.size() - (std::string(c.target) == "mono" ? 4 : 0)) % c.paletteBytes, 0u);
    // The FR file holds the same tiles after its head, padded with blank ones to rows of 16.
    const size_t count = tiles.size() / c.tileBytes, across = count < 16 ? count : 16;
    const size_t offset = c.tileBytes == 16 ? 16 : 48;
    // Rounds the tiles up to whole rows. With 20 tiles of 16 bytes, across is 16 and there are 2
    // rows, so the file has 16 + 32 * 16 = 528 bytes. It is an ASSERT because the next check takes
    // iterators up to offset + tiles.size().
    ASSERT_EQ(fr.size(), offset + (count + across - 1) / across * across * c.tileBytes);
    EXPECT_EQ(Bytes(fr.begin() + ptrdiff_t(offset), fr.begin() + ptrdiff_t(offset + tiles.size())),
              tiles);

    // What the console shows is the source.
    std::vector<std::string> render = {"render", "-t", c.target, "-w",
                                       std::to_string(c.picture.width / 8), "-H",
                                       std::to_string(c.picture.height / 8)};
    // The same options as for screen: the map was written with its tile and palette bases, and
    // render has to read it with the same ones.
    render.insert(render.end(), c.options.begin(), c.options.end());
    if (c.picture.indexZeroTransparent) render.push_back("--transparent");
    std::vector<std::string> files = {"level.tiles", "level.map", "level.pal"};
    std::vector<std::string> shown = render;
    shown.insert(shown.end(), files.begin(), files.end());
    // The last five arguments are now tiles, map, palettes, -o and the output. The second run
    // below replaces the fifth from the end and the last, so nothing may be added after these.
    shown.insert(shown.end(), {"-o", "shown.png"});
    run = Frconv(shown, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Pixels(dir.Path("shown.png")), Pixels(dir.Path("level.png")));
    // The tileset FR file serves as the tiles too.
    shown[shown.size() - 5] = "level.fr";
    shown.back() = "shown-fr.png";
    run = Frconv(shown, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Pixels(dir.Path("shown-fr.png")), Pixels(dir.Path("level.png")));

    // The palette picture, index = palette x entries + entry, goes back to the same bytes.
    std::vector<std::string> indexed = render;
    indexed.push_back("--indexed");
    indexed.insert(indexed.end(), files.begin(), files.end());
    indexed.insert(indexed.end(), {"-o", "indexed.png"});
    run = Frconv(indexed, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> again = {"screen", "-t", c.target, "-o", "again", "indexed.png"};
    again.insert(again.end(), c.options.begin(), c.options.end());
    run = Frconv(again, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // Shows that the indices were taken as given. Without this check, equal bytes could also come
    // from packing the colours anew.
    EXPECT_NE(run.out.find(" as the indices give them"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.Path("again.tiles")), tiles);
    EXPECT_EQ(ReadFileBytes(dir.Path("again.map")), map);
    EXPECT_EQ(ReadFileBytes(dir.Path("again.pal")), palettes);
    // The first run's files were read into memory before this one, and this run writes under the
    // name "again", so the two sets stay apart.
    EXPECT_EQ(ReadFileBytes(dir.Path("again.fr")), fr);
  }
}

// The value of `name`_size in `header`, -1 when it is not there.
long SizeDefine(const std::string& header, const std::string& name) {
  // The key holds the whole name with a space after it, so a longer name that starts alike does
  // not match. stol then reads the digits and stops at the end of the number.
  const std::string key = "#define " + name + "_size ";
  const size_t at = header.find(key);
  return at == std::string::npos ? -1 : std::stol(header.substr(at + key.size()));
}

// The bytes of array `name` in `header`.
Bytes ArrayBytes(const std::string& header, const std::string& name) {
  Bytes bytes;
  // Matches the definition only: the extern declaration has a semicolon where this looks for " =
  // {". When the array is missing the result is empty.
  size_t at = header.find(name + "[" + name + "_size] = {");
  if (at == std::string::npos) return bytes;
  const size_t end = header.find("};", at);
  // Steps over "0x" and two digits at a time and reads exactly those two digits. After the last
  // byte, find gives either a place beyond `end` or npos, the largest size_t, and both end the
  // loop.
  for (at = header.find("0x", at); at < end; at = header.find("0x", at + 4))
    bytes.push_back(uint8_t(std::stoul(header.substr(at + 2, 2), nullptr, 16)));
  return bytes;
}

// Reads the header back as text and compares each array with the file of the same run, so the
// header and the binary files cannot drift apart. Later runs change one option each: near arrays,
// a name that has to be altered, a name that is given.
TEST(FrconvScreen, TheCHeaderHoldsEveryFileAlignedAndFarWhenAsked) {
  TargetCase c = TargetCases()[2];
  TempDir dir;
  WritePicture(dir.Path("level.png"), c.picture);
  RunResult run = Frconv({"screen", "-t", "colour2", "-C", "--far", "level.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes text = ReadFileBytes(dir.Path("level.h"));
  const std::string header(text.begin(), text.end());
  // The tileset array holds the FR file with its head, the tiles array the bare tiles.
  const std::pair<const char*, const char*> arrays[] = {
      {"level_tileset", "level.fr"}, {"level_tiles", "level.tiles"},
      {"level_palettes", "level.pal"}, {"level_map", "level.map"}};
  for (const auto& [name, file] : arrays) {
    SCOPED_TRACE(name);
    const Bytes bytes = ReadFileBytes(dir.Path(file));
    EXPECT_EQ(SizeDefine(header, name), long(bytes.size()));
    EXPECT_NE(header.find("extern const unsigned char __far " + std::string(name) + "[" + name + "_size];"),
              std::string::npos);
    EXPECT_NE(header.find("const unsigned char __far __attribute__((aligned(2))) " + std::string(name) + "["),
              std::string::npos);
    EXPECT_EQ(ArrayBytes(header, name), bytes);
  }
  // Without --far the arrays are near.
  run = Frconv({"screen", "-t", "colour2", "-C", "-o", "near", "level.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes near = ReadFileBytes(dir.Path("near.h"));
  EXPECT_EQ(std::string(near.begin(), near.end()).find("__far"), std::string::npos);
  EXPECT_NE(std::string(near.begin(), near.end()).find("extern const unsigned char near_map[near_map_size];"),
            std::string::npos);
  // Names as encode makes them: from a file name that is no C name, with a warning; --name
  // gives them.
  run = Frconv({"screen", "-q", "-t", "colour2", "-C", "-o", "my-level", "level.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The warning comes even with -q. Only the array names change, with "-" becoming "_"; the file
  // is still my-level.h.
  EXPECT_NE(run.err.find("\"my-level\" is no C name; the arrays are called my_level"),
            std::string::npos) << run.err;
  const Bytes renamed = ReadFileBytes(dir.Path("my-level.h"));
  EXPECT_NE(std::string(renamed.begin(), renamed.end()).find("my_level_tiles["), std::string::npos);
  run = Frconv({"screen", "-q", "-t", "colour2", "-C", "--name", "hero", "-o", "my-level",
                "level.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // With --name there is nothing to alter, so the warning must be gone and the error output wholly
  // empty.
  EXPECT_EQ(run.err, "");
  const Bytes named = ReadFileBytes(dir.Path("my-level.h"));
  EXPECT_NE(std::string(named.begin(), named.end()).find("hero_tiles["), std::string::npos);
}

TEST(FrconvScreen, PicturesShareOneTilesetAndATilesetIsExtended) {
  TargetCase c = TargetCases()[0];
  TempDir dir;
  WritePicture(dir.Path("one.png"), c.picture);
  PalettePicture mirrored = c.picture;
  // Mirrors the whole picture. Its width is a whole number of cells, so cell 0 becomes the flip of
  // cell 27, cell 1 of cell 26, and each cell can be had by flipping a tile already there.
  for (int32_t y = 0; y < mirrored.height; ++y)
    for (int32_t x = 0; x < mirrored.width; ++x)
      mirrored.indices[size_t(y) * size_t(mirrored.width) + size_t(x)] =
          c.picture.At(mirrored.width - 1 - x, y);
  WritePicture(dir.Path("two.png"), mirrored);
  // With several pictures -o names the shared tileset, while each map is named after its own
  // picture: both.tiles, but one.map and two.map.
  RunResult run = Frconv({"screen", "-o", "both", "one.png", "two.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  run = Frconv({"screen", "-o", "alone", "one.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The mirrored picture adds no tile.
  EXPECT_EQ(ReadFileBytes(dir.Path("both.tiles")), ReadFileBytes(dir.Path("alone.tiles")));
  EXPECT_TRUE(FileExists(dir.Path("one.map")));
  EXPECT_TRUE(FileExists(dir.Path("two.map")));
  // Extending the tileset of the first with the second adds nothing either.
  run = Frconv({"screen", "--tileset", "alone.tiles", "-o", "more", "two.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.Path("more.tiles")), ReadFileBytes(dir.Path("alone.tiles")));
  // two.map comes from the first run. The maps can be equal only if the tileset given with
  // --tileset keeps its tile numbers.
  EXPECT_EQ(ReadFileBytes(dir.Path("more.map")), ReadFileBytes(dir.Path("two.map")));
  EXPECT_NE(run.out.find("0 tiles added to "), std::string::npos) << run.out;
}

// Each refusal must end with status 1 and a message that says what is wrong. The folder is listed
// in between to show that nothing but the asked-for --why pictures has been added, so a picture
// added to this test has to go into those lists too.
TEST(FrconvScreen, RefusalsNameTheCellsAndWriteNothing) {
  TempDir dir;
  PalettePicture five;
  five.width = 16;
  five.height = 8;
  for (uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu}) five.palette.push_back(Rgb(c));
  // The left cell runs through all five colours (0 1 2 3 4 0 1 2), one more than a colour2 palette
  // holds. The right cell is one colour, so exactly one cell is refused.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) five.indices.push_back(uint8_t(x < 8 ? x % 5 : 1));
  WritePicture(dir.Path("five.png"), five);
  RunResult run = Frconv({"screen", "-t", "colour2", "--why", "why.png", "five.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("frconv: five.png: 1 cell fits no palette"), std::string::npos) << run.err;
  // The colours are listed in rising order and not in that of the palette, where red comes second.
  EXPECT_NE(run.err.find("cell 0,0 (pixels 0,0): #000000 #0000FF #00FF00 #FF0000 #FFFFFF"),
            std::string::npos) << run.err;
  EXPECT_TRUE(FileExists(dir.Path("why.png")));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"five.png", "why.png"}));
  // Of several pictures, a marked picture each, named as written.
  run = Frconv({"screen", "-t", "colour2", "--why", "many.png", "five.png", "five.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the cells are marked in many-1.png, many-2.png"), std::string::npos)
      << run.err;
  // Taken away so that the listing further down need not name them.
  std::filesystem::remove(dir.Path("many-1.png"));
  std::filesystem::remove(dir.Path("many-2.png"));

  // Nine greys in mono.
  PalettePicture nine = five;
  nine.width = 24;
  nine.palette.clear();
  for (int k = 0; k < 9; ++k) nine.palette.push_back(Rgb(uint32_t(k * 17) * 0x010101));
  nine.indices.clear();
  // The three cells use shades 0 to 3, 4 to 7 and 8. None has more than four, so each would fit a
  // palette by itself and only the total of nine is too many for the shade table.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) nine.indices.push_back(uint8_t(x < 8 ? x / 2 : x < 16 ? 4 + (x - 8) / 2 : 8));
  WritePicture(dir.Path("nine.png"), nine);
  run = Frconv({"screen", "-t", "mono", "nine.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("9 shades; the shade table holds 8"), std::string::npos) << run.err;

  // Not whole cells; a colour picture for mono.
  PalettePicture odd = five;
  odd.width = 12;
  // 12 x 8 pixels need 96 indices; the copied picture has 128.
  odd.indices.resize(96);
  WritePicture(dir.Path("odd.png"), odd);
  run = Frconv({"screen", "odd.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("12 x 8 pixels; a screen is made of whole 8 x 8 cells"), std::string::npos);
  // Refused, it makes no folder of -d either.
  run = Frconv({"screen", "-t", "mono", "-d", "made", "five.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is not grey"), std::string::npos) << run.err;
  // Past the tile limit: two tiles of greys from tile 511.
  PalettePicture greys = five;
  greys.palette = {Rgb(0x000000), Rgb(0xFFFFFF)};
  // The left cell becomes 0 1 0 1 0 0 1 0 in each row and the right one all 1: two tiles that no
  // flip makes equal. From base 511 they would be tiles 511 and 512, and the last number mono has
  // is 511.
  for (uint8_t& index : greys.indices) index = index % 2;
  WritePicture(dir.Path("greys.png"), greys);
  run = Frconv({"screen", "-t", "mono", "--tile-base", "511", "greys.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the mono target holds 512"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{"five.png", "greys.png", "nine.png", "odd.png", "why.png"}));
  // Made, its files go into the folder of -d, made with the folders above it.
  run = Frconv({"screen", "-t", "mono", "-d", "made/sub", "greys.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* made : {"greys.fr", "greys.tiles", "greys.pal", "greys.map"})
    EXPECT_TRUE(FileExists(dir.Path("made/sub/") + made)) << made;
}

TEST(FrconvScreen, AnOutputThatCannotBeWrittenLeavesNoneBehind) {
  TargetCase c = TargetCases()[0];
  TempDir dir;
  WritePicture(dir.Path("level.png"), c.picture);
  // A folder with the name of an output makes the writing of that one file fail, whatever rights
  // the user running the test has.
  std::filesystem::create_directory(dir.Path("level.map"));
  RunResult run = Frconv({"screen", "level.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("level.map"), std::string::npos) << run.err;
  // The exact list shows that level.fr, level.tiles and level.pal are not left behind when
  // level.map fails.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"level.map", "level.png"}));
  // Nor is an input written over.
  std::filesystem::remove(dir.Path("level.map"));
  run = Frconv({"screen", "-o", "level.png", "level.png"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;  // level.png stays: the outputs are level.fr and so on
  EXPECT_TRUE(FileExists(dir.Path("level.map")));
  run = Frconv({"screen", "--tileset", "x.tiles", "-o", "x", "level.png"}, dir);
  EXPECT_EQ(run.status, 1);
}

TEST(FrconvScreen, RenderRefusesAMapThatNamesWhatIsNotThere) {
  TargetCase c = TargetCases()[3];
  TempDir dir;
  WritePicture(dir.Path("level.png"), c.picture);
  ASSERT_EQ(Frconv({"screen", "-t", "mono", "level.png"}, dir).status, 0);
  Bytes map = ReadFileBytes(dir.Path("level.map"));
  // A map entry is two bytes, low byte first: 0xFF, 0x01 is 0x01FF, tile 511 with no higher bit
  // set. The picture has 28 x 18 = 504 cells, so its tileset cannot reach that number.
  map[0] = 0xFF;
  map[1] = 0x01;  // tile 511
  WriteFileBytes(dir.Path("bad.map"), map);
  RunResult run = Frconv({"render", "-t", "mono", "-w", "28", "level.tiles", "bad.map", "level.pal"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the map entry of cell 0,0 names tile 511"), std::string::npos) << run.err;
  run = Frconv({"render", "-t", "planar", "-w", "28", "level.tiles", "level.map", "level.pal"}, dir);
  EXPECT_EQ(run.status, 1);
  // The map is a bare row of entries that does not say how wide it is, so leaving out -w has to be
  // refused.
  run = Frconv({"render", "-t", "mono", "level.tiles", "level.map", "level.pal"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("give the map's width in cells"), std::string::npos) << run.err;
  EXPECT_FALSE(FileExists(dir.Path("bad.png")));
  EXPECT_FALSE(FileExists(dir.Path("level.png.png")));
}

TEST(FrconvScreen, UsageErrors) {
  TempDir dir;
  // None of the files named here exists, so each message must come from checking the arguments
  // before a file is opened. 16 and 1024 are each one past the limit. "#+FFFFF" is as long as a
  // proper colour but has a sign, which common number parsers would accept.
  ExpectUsageErrors({
      {{"screen"}, "frconv: screen: no picture given\n"},
      {{"screen", "-t", "gameboy", "a.png"}, "frconv: screen: unknown target 'gameboy' (mono, colour2, planar or packed)\n"},
      {{"screen", "-t", "mono", "--backdrop", "#FF0000", "a.png"}, "frconv: screen: --backdrop is for the 4-bit targets (planar, packed)\n"},
      {{"screen", "--backdrop", "#+FFFFF", "a.png"}, "frconv: screen: --backdrop takes a colour as #RRGGBB\n"},
      {{"screen", "--palette-base", "16", "a.png"}, "frconv: screen: --palette-base takes 0 to 15\n"},
      {{"screen", "--tile-base", "1024", "a.png"}, "frconv: screen: --tile-base takes 0 to 1023\n"},
      {{"render", "a", "b"}, "frconv: render: takes TILES MAP PALETTES\n"},
  }, dir);
}

}  // namespace
}  // namespace fr::tooltest
