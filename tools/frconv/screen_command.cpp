// frconv screen: pictures to a WonderSwan background (the tileset as an FR file and as raw
// tiles, a map per picture, the palettes, and with -C one C header), through the screen core
// (common/screen). frconv render: the tiles, a map and the palettes back to the picture that
// the console shows. Every file is written through the tools' own file calls: checked before
// anything is written, and all of them or none.
#include "screen_command.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "picture.h"
#include "png_codec.h"
#include "screen.h"
#include "texts.h"
#include "c_names.h"
#include "frconv_commands.h"
#include "frconv_report.h"
#include "palette_files.h"
#include "run_files.h"
#include "tool_files.h"
#include "tool_paths.h"
#include "picture_reader.h"

namespace fr::tools {

// The options stand in three places that must change together: here, in SCREEN_HELP_JA, and in the
// option tables of RunScreen and RunRender, which also hold the ranges that are enforced.
const char SCREEN_HELP[] =
    "\n"
    "screen: the PICTUREs (PNG or BMP, whole 8 x 8 cells) as one WonderSwan background:\n"
    "BASE.fr (the tiles without repeats as an FR file, 16 tiles a row, the last row padded\n"
    "with blank tiles), BASE.tiles (the same tiles as video memory holds them), BASE.pal (the\n"
    "palettes) and a map of 16-bit entries per picture (PICTURE.map; BASE.map for one\n"
    "picture). Every file or none is written.\n"
    "  -t, --target T       mono, colour2 (2 bits per pixel), planar or packed (4 bits per\n"
    "                       pixel; default planar)\n"
    "  -o, --output BASE    the names of the tileset, palettes and header (default: the\n"
    "                       first picture's)\n"
    "  -d, --output-dir DIR write the files into DIR, made if missing\n"
    "  -C, --c-source       also BASE.h: a NAME_size define, an extern declaration and a\n"
    "                       const array aligned to 2 for each file\n"
    "      --far            the C arrays are __far\n"
    "      --name NAME      the arrays' name in BASE.h (else from BASE, made a C name)\n"
    "      --no-flip        repeats only as they are, not mirrored\n"
    "      --no-dedupe      every cell a tile of its own\n"
    "      --tile-base N    the first tile's number (0-1023)\n"
    "      --palette-base N the first palette's number (0-15)\n"
    "      --palettes N     use at most N palettes\n"
    "      --screens        cut each map into 32 x 32 screens of 2048 bytes\n"
    "      --backdrop COLOUR  4-bit targets: the colour entry 0 holds (#RRGGBB); by default\n"
    "                       transparency, else the colour that the most cells use\n"
    "      --tileset FILE   extend a tileset (BASE.tiles or BASE.fr): its tiles come first\n"
    "      --why FILE.png   when cells fit no palette, a picture that marks them\n"
    "  -q, --quiet          -v, --verbose    as for encode\n"
    "\n"
    "render: TILES MAP PALETTES (as screen writes them) to the picture that the console\n"
    "shows on screen 1 alone, entry 0 of a transparent palette showing the backdrop (entry 0\n"
    "of the first palette).\n"
    "  -t, --target T       --tile-base N    --palette-base N    --screens    as for screen\n"
    "  -w, --width CELLS    the map's width in cells (with --screens: 32 unless given)\n"
    "  -H, --height CELLS   the rows of cells to show (default: all the map holds)\n"
    "      --transparent    transparent pixels stay transparent instead of the backdrop\n"
    "      --indexed        a palette PNG whose index is palette x 16 + entry (x 4 + entry in\n"
    "                       the 2-bit targets), which screen takes back as it is\n"
    "  -o, --output FILE    the picture (default: MAP with .png); -q, -v as for encode\n"
    "      --force          replace a picture that already exists\n"
    "\n";

const char SCREEN_HELP_JA[] =
    "\n"
    "screen: 画像（PNG か BMP。大きさは 8 x 8 のセル単位）をまとめて、1 つの\n"
    "ワンダースワンの背景にします。BASE.fr（重複を除いたタイルの FR ファイル。\n"
    "1 行 16 タイルで、最後の行は空のタイルで埋めます）、BASE.tiles（同じタイルを\n"
    "ビデオメモリでの並びのまま）、BASE.pal（パレット）と、画像ごとに 16 ビットの\n"
    "エントリのマップ（画像名.map。画像 1 つなら BASE.map）を書きます。ファイルは\n"
    "すべて書くか、1 つも書きません。\n"
    "  -t, --target T       mono、colour2（1 ピクセル 2 ビット）、planar、packed\n"
    "                       （1 ピクセル 4 ビット）のいずれか。既定は planar\n"
    "  -o, --output BASE    タイルセット、パレット、ヘッダの名前（既定は最初の\n"
    "                       画像の名前）\n"
    "  -d, --output-dir DIR ファイルを DIR に書く。なければ作ります\n"
    "  -C, --c-source       BASE.h も書く: ファイルごとに NAME_size の定義、\n"
    "                       extern 宣言、2 バイト境界に揃えた const 配列\n"
    "      --far            C の配列を __far にする\n"
    "      --name NAME      BASE.h の配列の名前（既定は BASE を C の名前にしたもの）\n"
    "      --no-flip        そのままの重複だけをまとめ、反転した重複はまとめない\n"
    "      --no-dedupe      セルごとに別のタイルにする\n"
    "      --tile-base N    最初のタイルの番号（0〜1023）\n"
    "      --palette-base N 最初のパレットの番号（0〜15）\n"
    "      --palettes N     使うパレットを最大 N 個にする\n"
    "      --screens        マップを 2048 バイトの 32 x 32 の画面ごとに分ける\n"
    "      --backdrop COLOUR  4 ビットのターゲット: 0 番のエントリの色（#RRGGBB）。\n"
    "                       既定は透明色、透明がなければいちばん多くのセルが使う色\n"
    "      --tileset FILE   タイルセット（BASE.tiles か BASE.fr）に追加する。その\n"
    "                       タイルが先に並びます\n"
    "      --why FILE.png   どのパレットにも収まらないセルがあるとき、それに印を\n"
    "                       付けた画像\n"
    "  -q, --quiet          -v, --verbose    encode と同じ\n"
    "\n"
    "render: タイル マップ パレット（screen が書いたもの）から、ワンダースワンが\n"
    "スクリーン 1 だけを表示したときの画像を作ります。透明のパレットの 0 番には\n"
    "背景色（最初のパレットの 0 番）が見えます。\n"
    "  -t, --target T       --tile-base N    --palette-base N    --screens\n"
    "                       screen と同じ\n"
    "  -w, --width CELLS    マップの横幅のセル数（--screens のときは、指定が\n"
    "                       なければ 32）\n"
    "  -H, --height CELLS   表示するセルの行数（既定はマップにあるすべて）\n"
    "      --transparent    透明のピクセルを背景色にせず、透明のままにする\n"
    "      --indexed        インデックスが「パレット x 16 + エントリ」（2 ビットの\n"
    "                       ターゲットでは x 4 + エントリ）のパレット形式の PNG に\n"
    "                       する。screen はそれをそのまま読み戻します\n"
    "  -o, --output FILE    画像（既定は MAP の拡張子を .png にしたもの）。\n"
    "                       -q、-v は encode と同じ\n"
    "      --force          すでにある画像を置き換える\n"
    "\n";

namespace {

using screen::ScreenOptions;
using screen::ScreenPicture;
using screen::ScreenResult;
using screen::Target;

// The path without its extension, in `dir` if given.
std::string StemOf(const std::string& path, const std::string& dir) {
  return OutputPath(path, "", dir);
}
// The names come from the rules of each target, so a target added to ALL_TARGETS is understood
// here and listed by TargetNames without further work. `color2` is a second spelling that the
// error message does not list. On false, `target` keeps its value.
bool ParseTarget(const char* text, Target& target) {
  for (Target t : screen::ALL_TARGETS)
    if (std::strcmp(text, screen::RulesOf(t).name) == 0) {
      target = t;
      return true;
    }
  if (std::strcmp(text, "color2") == 0) {
    target = Target::Colour2;
    return true;
  }
  return false;
}

// The word holds blue in its lowest four bits, then green, then red, and RgbQuad takes them in
// that same order: 0x0F80 is red 15, green 8, blue 0.
std::string WordText(uint16_t word) {
  return ColourText(RgbQuad{FrColourComponent(word, 0), FrColourComponent(word, 4),
                            FrColourComponent(word, 8), 0});
}

// A file to write, made in memory first.
struct Output {
  std::string path;
  std::vector<uint8_t> bytes;
};

// Checks every destination against the inputs and the other outputs, then writes each beside
// its place and puts them all in place only when every one was written in full. `outputDir`,
// where the outputs go into a folder of -d, is made only then.
bool WriteAll(const std::string& name, const std::vector<Output>& outputs,
              const std::vector<std::string>& inputs, bool mayReplace,
              const std::string& outputDir = "") {
  RunFiles files;
  // The inputs must be known before the first Plan, or an output that falls on one of them could
  // not be noticed.
  for (const std::string& input : inputs) files.AddInput("the input", input);
  std::vector<std::pair<std::string, const std::vector<uint8_t>*>> writes;
  for (const Output& output : outputs) {
    std::string error, warning;
    if (!files.Plan("the output", output.path, name, mayReplace, !outputDir.empty(), error,
                    warning)) {
      Fail(name, error);
      return false;
    }
    if (!warning.empty()) Warn(name, warning);
    // Only a pointer is kept, so `outputs` must stay alive and unchanged until the files are
    // written below.
    writes.push_back({output.path, &output.bytes});
  }
  std::string error;
  // The folder comes after the loop, so a refused destination leaves no new folder behind. An
  // empty `outputDir` makes nothing and counts as success. Whichever of the two calls fails leaves
  // its reason in `error`, and the files are not tried when the folder could not be made.
  if (!MakeOutputDir(outputDir, error) || !files.WriteAll(writes, error)) {
    Fail(name, error);
    return false;
  }
  return true;
}

// ---- screen ----------------------------------------------------------------------------

struct ScreenChoice {
  // RunScreen's option table fills this through references. ScreenOf then adds the tiles read from
  // `tileset` to options.existingTiles, which is why it takes the choice as non-const.
  ScreenOptions options;
  std::string base;
  std::string outputDir;
  bool cSource = false;
  // Read by CHeader alone, so it changes nothing unless cSource is set.
  bool farArrays = false;
  std::string tileset;
  // Used only when MakeScreen refuses the pictures and names the cells that did not fit; a run
  // that succeeds writes no such picture.
  std::string why;
  std::string name;  // --name: the arrays' name in the C header
  bool quiet = false;
  bool verbose = false;
};

// A picture as colour words (shades in the mono target), and as given indices when it is a
// palette picture. False with the reason.
bool ToScreenPicture(SourcePicture& source, Target target, ScreenPicture& picture,
                     std::string& error) {
  const bool mono = screen::RulesOf(target).mono;
  picture.width = source.width;
  picture.height = source.height;
  const size_t pixels = size_t(source.width) * size_t(source.height);
  // Turns one colour into its word, or leaves the reason in `error`. `at` is the pixel's number,
  // used to name its place: pixel 70 of a picture 32 wide is 6,2. SIZE_MAX stands for a palette
  // entry, which has no place of its own yet. Alpha 0 is tested first, so the colour under a
  // transparent pixel does not matter, even one that is not grey in the mono target.
  auto key = [&](uint8_t r, uint8_t g, uint8_t b, uint8_t a, size_t at, uint16_t& out) {
    if (a == 0) {
      out = screen::TRANSPARENT_PIXEL;
      return true;
    }
    const std::string where = at == SIZE_MAX ? "" : " at pixel " + std::to_string(at % size_t(source.width)) + "," +
                              std::to_string(at / size_t(source.width));
    if (a != 255) {
      error = "partly transparent colour" + where + " (alpha " + std::to_string(a) +
              "); the WonderSwan shows a pixel or not";
      return false;
    }
    if (mono) {
      if (r != g || g != b) {
        error = "colour " + ColourText(RgbQuad{b, g, r, 0}) + where +
                " is not grey; the mono target takes grey pictures";
        return false;
      }
      // Rounds the grey to the nearest of 16 levels, 17 apart, and turns it round, as shade 0 is
      // the lightest: 255 gives 263 / 17 = 15 and so shade 0, 128 gives 136 / 17 = 8 and so shade
      // 7, 0 gives shade 15.
      out = uint16_t(15 - (g + 8) / 17);
    } else {
      out = FrColourWord(r, g, b);
    }
    return true;
  };
  if (source.hasPalette) {
    // Colours by index; a colour that some pixel uses and that cannot be taken is refused.
    picture.indexColours.resize(source.palette.size());
    // A colour that cannot be taken is no error yet, as palettes often carry entries that no pixel
    // uses. Its reason waits here until the pixels have been counted.
    std::vector<std::string> refusals(source.palette.size());
    for (size_t e = 0; e < source.palette.size(); ++e) {
      const RgbQuad& c = source.palette[e];
      if (!key(c.rgbRed, c.rgbGreen, c.rgbBlue, source.paletteAlpha[e], SIZE_MAX, picture.indexColours[e])) {
        refusals[e] = error;
        picture.indexColours[e] = screen::TRANSPARENT_PIXEL;
      }
    }
    // The loop above may have left the reason of an unused entry in `error`; it must not go out
    // with a picture that is accepted.
    error.clear();
    // Covers all 256 indices although the colour table may be shorter: with 16 colours, a pixel of
    // index 20 is refused below. That check is what lets WhyPicture look up indexColours by a
    // pixel's index without testing it again.
    bool used[256] = {};
    for (size_t i = 0; i < pixels; ++i) used[source.indices[i]] = true;
    for (size_t e = 0; e < 256; ++e) {
      if (!used[e]) continue;
      if (e >= source.palette.size()) {
        error = "palette index " + std::to_string(e) + " beyond the colour table";
        return false;
      }
      if (!refusals[e].empty()) {
        // Finds the first pixel of this index, to give the refusal the place it lacked. The search
        // needs no bound, since used[e] says that there is one.
        size_t at = 0;
        while (source.indices[at] != e) ++at;
        error = refusals[e] + " at pixel " + std::to_string(at % size_t(source.width)) + "," +
                std::to_string(at / size_t(source.width));
        return false;
      }
    }
    // The entries' colours without regard to alpha: a transparent entry is TRANSPARENT_PIXEL in
    // indexColours but keeps its own colour here. In the mono target green stands for the grey, so
    // an entry that is not grey, which only an unused or transparent one can be by now, still gets
    // a shade.
    picture.table.resize(source.palette.size());
    for (size_t e = 0; e < source.palette.size(); ++e) {
      const RgbQuad& c = source.palette[e];
      const uint8_t g = c.rgbGreen;
      picture.table[e] = mono ? uint16_t(15 - (g + 8) / 17) : FrColourWord(c.rgbRed, g, c.rgbBlue);
    }
    // The indices are moved out, so `source` is spent after this. `pixels` stays empty, and
    // WhyPicture takes that as the sign of a palette picture.
    picture.indices = std::move(source.indices);
    return true;
  }
  picture.pixels.resize(pixels);
  const uint8_t* p = source.rgba.data();
  for (size_t i = 0; i < pixels; ++i, p += 4)
    if (!key(p[0], p[1], p[2], p[3], i, picture.pixels[i])) return false;
  return true;
}

// The three steps run in turn and the first that fails leaves its reason in `error`, so one
// message under the picture's own name covers reading, decoding and colours. Callers only pass the
// failure on.
bool ReadPicture(const std::string& path, Target target, ScreenPicture& picture) {
  std::vector<uint8_t> bytes;
  std::string error;
  SourcePicture source;
  if (!ReadWholeFile(path, PICTURE_FILE_LIMIT, bytes, error) ||
      !ReadSourcePicture(bytes.data(), bytes.size(), source, error) ||
      !ToScreenPicture(source, target, picture, error)) {
    Fail(path, error);
    return false;
  }
  return true;
}

// Appends the tiles of a file to `tiles`, from an FR file or from raw tiles. A file that begins
// with the letters FR must be a valid FR file of the target's mode and of exactly the length its
// header calls for; any other is taken as raw tiles from its first byte. Reports its own failures.
bool ReadTileset(const std::string& path, Target target, std::vector<screen::TilePixels>& tiles) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, PICTURE_FILE_LIMIT, bytes, error)) {
    Fail(path, error);
    return false;
  }
  size_t offset = 0;
  const FrMode mode = screen::RulesOf(target).tileMode;
  if (bytes.size() >= FR_HEADER_SIZE && bytes[0] == 'F' && bytes[1] == 'R') {
    FrHead head{};
    if (ParseFrHeader(bytes.data(), head) != FrHeaderCheck::Valid || head.mode != mode ||
        bytes.size() != FrFileLength(head.mode, head.tilesAcross, head.tilesDown)) {
      Fail(path, "not an FR file of mode " + std::to_string(int(mode)) + ", the " +
                     screen::RulesOf(target).name + " target's tiles");
      return false;
    }
    offset = FrDataOffset(mode);
  }
  const size_t tileSize = screen::TileBytesOf(target);
  // Tiles have a fixed size, so a remainder means a cut file or tiles of another target. A 4-bit
  // tile of 8 x 8 pixels takes 32 bytes: 100 bytes would leave 4 over and be refused.
  if ((bytes.size() - offset) % tileSize != 0) {
    Fail(path, "the tiles are " + std::to_string(bytes.size() - offset) +
                   " bytes, not whole tiles of " + std::to_string(tileSize));
    return false;
  }
  for (size_t at = offset; at < bytes.size(); at += tileSize)
    tiles.push_back(screen::TileFromBytes(target, bytes.data() + at));
  return true;
}

// The picture that --why writes: the cells that fit no palette marked by a red frame, the
// others dimmed.
std::vector<uint8_t> WhyPicture(const ScreenPicture& source, const std::vector<screen::Misfit>& misfits,
                                size_t pictureIndex, Target target, std::string& error) {
  PalettePicture why;
  why.width = source.width;
  why.height = source.height;
  // The order of the palette is what the index sums below rely on. Entries 0 to 15 are the dimmed
  // greys, from 96 to 216, for cells that fit; 16 to 31 are the same levels at full contrast, from
  // 0 to 255, for marked cells; 32 is the red of the frame.
  for (int k = 0; k < 16; ++k) {
    const uint8_t g = uint8_t(96 + k * 8);
    why.palette.push_back(RgbQuad{g, g, g, 0});
  }
  for (int k = 0; k < 16; ++k) {
    const uint8_t g = uint8_t(k * 17);
    why.palette.push_back(RgbQuad{g, g, g, 0});
  }
  why.palette.push_back(RgbQuad{0, 0, 255, 0});  // red
  const size_t cellsAcross = size_t(source.width / 8);
  std::vector<bool> marked(cellsAcross * size_t(source.height / 8), false);
  // `misfits` covers the pictures of the whole run, so those of the others are passed over. Cells
  // are numbered row by row: cell 3,2 of a picture 10 cells across is 2 * 10 + 3 = 23.
  for (const screen::Misfit& m : misfits)
    if (m.picture == pictureIndex) marked[size_t(m.cellY) * cellsAcross + size_t(m.cellX)] = true;
  why.indices.resize(size_t(source.width) * size_t(source.height));
  for (int32_t y = 0; y < source.height; ++y)
    for (int32_t x = 0; x < source.width; ++x) {
      const size_t at = size_t(y) * size_t(source.width) + size_t(x);
      const uint16_t pixel = source.pixels.empty() ? source.indexColours[source.indices[at]] : source.pixels[at];
      // Transparent pixels are shown at the lightest level.
      unsigned level = 15;
      if (pixel != screen::TRANSPARENT_PIXEL)
        level = screen::RulesOf(target).mono
                    ? 15 - pixel
                    : (FrColourComponent(pixel, 8) * 3 + FrColourComponent(pixel, 4) * 6 +
                       FrColourComponent(pixel, 0)) / 170;
      // A marked cell gets a red ring one pixel wide, and the 6 x 6 pixels inside it keep full
      // contrast, so that the colours at fault can still be told apart by their brightness. The
      // weights 3, 6 and 1 for red, green and blue bring white to 2550 / 170 = 15, the last level,
      // and full red to 765 / 170 = 4.
      const bool mark = marked[size_t(y / 8) * cellsAcross + size_t(x / 8)];
      const bool frame = mark && (x % 8 == 0 || x % 8 == 7 || y % 8 == 0 || y % 8 == 7);
      why.indices[size_t(y) * size_t(source.width) + size_t(x)] =
          uint8_t(frame ? 32 : mark ? 16 + level : level);
    }
  std::vector<uint8_t> bytes;
  // The result is not looked at here: a reason left in `error` is what keeps ScreenOf from writing
  // these bytes.
  WritePng(why, 8, bytes, error);
  return bytes;
}

// One C header of every file: NAME_size, an extern declaration and the array, aligned to 2.
std::vector<uint8_t> CHeader(const std::string& identifier, const std::vector<Output>& files,
                             const std::vector<std::string>& names, bool farArrays, const std::string& about) {
  // `names` runs parallel to `files`: names[i] is the array of files[i]. The text holds the arrays
  // themselves and not just their declarations, so in a C program one source file alone can
  // include it; a second would define them again. The cast is needed because toupper is undefined
  // for a negative char.
  std::string guard = identifier;
  for (char& c : guard) c = char(std::toupper(static_cast<unsigned char>(c)));
  std::string text = "/* " + about + " */\n#ifndef " + guard + "_H\n#define " + guard + "_H\n\n";
  const std::string qualifier = farArrays ? " __far" : "";
  // The sizes and declarations of every file come first, since each array below is dimensioned by
  // its _size define.
  for (size_t i = 0; i < files.size(); ++i)
    text += "#define " + names[i] + "_size " + std::to_string(files[i].bytes.size()) +
            "\nextern const unsigned char" + qualifier + " " + names[i] + "[" + names[i] +
            "_size];\n";
  for (size_t i = 0; i < files.size(); ++i) {
    text += "\nconst unsigned char" + qualifier + " __attribute__((aligned(2))) " + names[i] +
            "[" + names[i] + "_size] = {";
    char hex[8];
    for (size_t b = 0; b < files[i].bytes.size(); ++b) {
      std::snprintf(hex, sizeof hex, "0x%02X", files[i].bytes[b]);
      // Twelve bytes a line: bytes 0, 12, 24 and so on begin a new one. The last byte has no comma
      // after it.
      text += (b % 12 == 0 ? "\n  " : " ") + std::string(hex) + (b + 1 < files[i].bytes.size() ? "," : "");
    }
    text += "\n};\n";
  }
  text += "\n#endif\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the whole command in memory and touches the disk only at the end: pictures and tileset are
// read, MakeScreen lays out tiles, palettes and maps, and the files are built as byte vectors and
// handed to one WriteAll. That is what keeps the promise of every file or none. Returns the exit
// status, with each failure already reported.
int ScreenOf(const std::vector<std::string>& inputs, ScreenChoice& choice) {
  const Target target = choice.options.target;
  // Several pictures go by the first one's name, in the user's words as the messages are.
  const std::string name = inputs.size() == 1
                               ? inputs[0]
                               : Localized(inputs[0] + " and the others", UserLanguage());
  std::vector<ScreenPicture> pictures(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i)
    if (!ReadPicture(inputs[i], target, pictures[i])) return EXIT_FAILED;
  if (!choice.tileset.empty() && !ReadTileset(choice.tileset, target, choice.options.existingTiles))
    return EXIT_FAILED;

  // The tileset counts as an input, so that the outputs are checked against it too: with --tileset
  // title.tiles and -o title, title.tiles is both read and planned as an output.
  std::vector<std::string> readFrom = inputs;
  if (!choice.tileset.empty()) readFrom.push_back(choice.tileset);
  const ScreenResult result = screen::MakeScreen(pictures, choice.options);
  if (result.status != screen::ScreenStatus::Made) {
    Fail(name, result.refusal);
    // A refusal for another reason names no cells, and then there is nothing to mark.
    if (!choice.why.empty() && !result.misfits.empty()) {
      std::vector<Output> whys;
      std::string error;
      for (size_t i = 0; i < pictures.size(); ++i) {
        // One picture takes the name as given, several are numbered from 1: marks.png becomes
        // marks-1.png, marks-2.png and so on. Each picture gets one, also when no cell of it is
        // marked, so the numbers follow the order of the command line.
        const std::string path = pictures.size() == 1 ? choice.why : StemOf(choice.why, "") + "-" +
                                 std::to_string(i + 1) + ".png";
        whys.push_back({path, WhyPicture(pictures[i], result.misfits, i, target, error)});
      }
      std::string written;
      for (const Output& why : whys) written += (written.empty() ? "" : ", ") + why.path;
      // `error` is shared by the pictures above, so if one could not be encoded none is written.
      // The exit status stays a failure either way, as the screen itself was not made.
      if (error.empty() && WriteAll(name, whys, readFrom, true))
        Fail(name, "the cells are marked in " + written);
    }
    return EXIT_FAILED;
  }

  // --output goes through StemOf as well and loses its extension: -o title.fr names title.fr,
  // title.tiles and title.pal, not title.fr.fr.
  const std::string base = choice.base.empty() ? StemOf(inputs[0], choice.outputDir)
                                                : StemOf(choice.base, choice.outputDir);
  std::vector<Output> files = {{base + ".fr", screen::TilesetFr(result)},
                               {base + ".tiles", screen::TileBytes(result)},
                               {base + ".pal", screen::PaletteBytes(result)}};
  // With several pictures each map goes by its own picture and not by BASE: a.png and b.png with
  // -o level give level.fr, a.map and b.map. Pictures of the same name from two folders would meet
  // in one map under -d, which WriteAll's check of the outputs against each other is there for.
  for (size_t i = 0; i < inputs.size(); ++i)
    files.push_back({inputs.size() == 1 ? base + ".map" : StemOf(inputs[i], choice.outputDir) + ".map",
                     screen::MapBytes(result, i)});
  const screen::TargetRules& rules = screen::RulesOf(target);
  // result.tiles begins with the tiles of --tileset, so they are taken off to count the new ones:
  // 400 tiles after 384 existing ones read "16 tiles added to 384".
  std::string summary = std::to_string(result.cellsIn) + " cells, " +
                        std::to_string(result.tiles.size() - choice.options.existingTiles.size()) +
                        " tiles" +
                        (choice.options.existingTiles.empty()
                             ? ""
                             : " added to " + std::to_string(choice.options.existingTiles.size())) +
                        ", " + std::to_string(result.palettesUsed) +
                        (result.palettesUsed == 1 ? " palette" : " palettes") +
                        (result.given ? " as the indices give them" : "");
  if (rules.bitsPerPixel == 4)
    summary += ", backdrop " + (result.backdropTransparent ? std::string("transparent")
                                                           : WordText(result.backdrop));
  if (choice.cSource) {
    // The arrays' names as encode makes them from a file name, said when one had to change.
    const std::string id = NameForCode(base, choice.name, name);
    // The order must be that of `files`: FR file, raw tiles, palettes, then the maps, as CHeader
    // pairs the two by position.
    std::vector<std::string> names = {id + "_tileset", id + "_tiles", id + "_palettes"};
    // --name applies to the arrays that the pictures share. With several pictures each map array
    // is named after its own picture, hence the empty second argument.
    for (size_t i = 0; i < inputs.size(); ++i)
      names.push_back((inputs.size() == 1 ? id : NameForCode(StemOf(inputs[i], ""), "", inputs[i])) +
                      "_map");
    const std::string about = "WonderSwan screen (" + std::string(rules.name) + ") made by frconv: " + summary;
    // CHeader runs before the header joins `files`, so it describes the data files and not itself.
    files.push_back({base + ".h", CHeader(id, files, names, choice.farArrays, about)});
  }
  if (choice.verbose) {
    // paletteEnd is one past the last palette. These lines go through Fail to standard error, so
    // standard output carries the summary alone; they come before the writing and are seen even
    // when that fails.
    for (unsigned p = result.paletteFirst; p < result.paletteEnd; ++p) {
      std::string list;
      for (unsigned e = 0; e < screen::EntriesPerPalette(target); ++e) {
        list += rules.mono ? " shade " : " ";
        // A mono entry is found in two steps: the palette gives a place in the shade table, kept
        // to 0 to 7 by the mask, and the table gives the shade. In the colour targets the palette
        // holds the colour word itself.
        list += rules.mono ? std::to_string(result.shadeTable[result.shadeIndex[p][e] & 7])
                           : WordText(result.words[p][e]);
      }
      Fail(name, "palette " + std::to_string(p) + ":" + list);
    }
    if (rules.mono) {
      std::string list;
      for (uint8_t s : result.shadeTable) list += " " + std::to_string(s);
      Fail(name, "shade table:" + list);
    }
  }
  if (!WriteAll(name, files, readFrom, true, choice.outputDir)) return EXIT_FAILED;
  if (!choice.quiet) {
    std::string written;
    for (const Output& f : files) written += (written.empty() ? "" : ", ") + f.path;
    Print(stdout, Said(name + " -> " + written + ": " + summary) + "\n", true);
  }
  return 0;
}

// ---- render ----------------------------------------------------------------------------

struct RenderChoice {
  // Filled in two steps: RunRender's options set the target, sizes and bases, and RenderOf adds
  // the pointers to the files' bytes.
  screen::RenderInput input;
  std::string output;
  bool indexed = false;
  bool quiet = false;
  bool force = false;
};

bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string error;
  if (ReadWholeFile(path, PICTURE_FILE_LIMIT, bytes, error)) return true;
  Fail(path, error);
  return false;
}

// `inputs` must hold exactly three names, tiles, map and palettes in that order; RunRender sees to
// it. The picture is drawn by RenderScreen, given a palette here, encoded in memory and only then
// written.
int RenderOf(const std::vector<std::string>& inputs, RenderChoice& choice) {
  std::vector<uint8_t> tiles, map, palettes;
  if (!ReadAll(inputs[0], tiles) || !ReadAll(inputs[1], map) || !ReadAll(inputs[2], palettes))
    return EXIT_FAILED;
  size_t offset = 0;
  const FrMode mode = screen::RulesOf(choice.input.target).tileMode;
  FrHead head{};
  // A valid header means an FR file, whose mode must be the target's. Anything else is taken as
  // raw tiles from the first byte, also a file that begins with FR but has no valid header, which
  // ReadTileset refuses.
  if (tiles.size() >= FR_HEADER_SIZE && ParseFrHeader(tiles.data(), head) == FrHeaderCheck::Valid) {
    if (head.mode != mode) {
      Fail(inputs[0], "an FR file of mode " + std::to_string(int(head.mode)) + "; the " +
                          screen::RulesOf(choice.input.target).name + " target's tiles are mode " +
                          std::to_string(int(mode)));
      return EXIT_FAILED;
    }
    offset = FrDataOffset(mode);
  }
  screen::RenderInput& in = choice.input;
  // These point into the vectors above, so choice.input is good only until this function returns.
  in.tiles = tiles.data() + offset;
  in.tileBytes = tiles.size() - offset;
  in.map = map.data();
  in.mapBytes = map.size();
  in.palettes = palettes.data();
  in.paletteBytes = palettes.size();
  const screen::RenderResult render = screen::RenderScreen(in);
  if (!render.ok) {
    Fail(inputs[1], render.error);
    return EXIT_FAILED;
  }
  PalettePicture picture;
  picture.width = render.width;
  picture.height = render.height;
  // The colour has blue in its lowest byte, then green, red and alpha: 0xFF3366CC is blue CC,
  // green 66, red 33. Alpha is dropped here, as transparency is carried by the palette's entry 0.
  auto quad = [](uint32_t c) {
    return RgbQuad{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
  };
  if (choice.indexed) {
    for (uint32_t c : render.table) picture.palette.push_back(quad(c));
    picture.indices = render.indices;
  } else {
    std::unordered_map<uint32_t, uint8_t> index;
    // Only entry 0 can be marked transparent, so it has to be set aside before the first colour is
    // given a number; that takes a look through the whole picture first. Key 0 cannot meet an
    // opaque colour, whose top byte is not 0.
    bool transparent = false;
    for (uint32_t c : render.rgba) transparent = transparent || (c >> 24) == 0;
    if (transparent) {
      picture.palette.push_back(RgbQuad{0, 0, 0, 0});
      picture.indexZeroTransparent = true;
      index[0] = 0;
    }
    picture.indices.resize(render.rgba.size());
    for (size_t i = 0; i < render.rgba.size(); ++i) {
      // Transparent pixels become one key whatever colour they carry, so that they share entry 0.
      const uint32_t c = (render.rgba[i] >> 24) == 0 ? 0 : render.rgba[i];
      // Colours are numbered in the order they first appear, and one seen before keeps its number.
      // With 256 entries taken the cast would wrap to 0, but the check below returns before that
      // number reaches a pixel. A transparent entry counts towards the 256.
      auto [it, added] = index.try_emplace(c, uint8_t(picture.palette.size()));
      if (added) {
        if (picture.palette.size() == PICTURE_MAX_COLOURS) {
          Fail(inputs[1], "the picture shows more than 256 colours; give --indexed");
          return EXIT_FAILED;
        }
        picture.palette.push_back(quad(c));
      }
      picture.indices[i] = it->second;
    }
  }
  std::vector<uint8_t> png;
  std::string error;
  if (!WritePng(picture, 8, png, error)) {
    Fail(inputs[1], error);
    return EXIT_FAILED;
  }
  // The default can be the very picture that the map came from: title.png gives title.map, which
  // gives title.png again. That is why --force decides here, where screen replaces its outputs
  // without asking.
  const std::string output = choice.output.empty() ? StemOf(inputs[1], "") + ".png" : choice.output;
  if (!WriteAll(inputs[1], {{output, png}}, inputs, choice.force)) return EXIT_FAILED;
  if (!choice.quiet)
    Print(stdout,
          Said(inputs[1] + " -> " + output + ": " + std::to_string(render.width) + " x " +
               std::to_string(render.height) + " pixels" +
               (choice.indexed ? ", palette x entries + entry" : "")) +
              "\n",
          true);
  return 0;
}

// "mono, colour2, planar or packed".
std::string TargetNames() {
  std::string names;
  const size_t count = std::size(screen::ALL_TARGETS);
  for (size_t i = 0; i < count; ++i)
    names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") +
             std::string(screen::RulesOf(screen::ALL_TARGETS[i]).name);
  return names;
}

// --target, for either command.
Option TargetOption(const std::string& command, Target& target) {
  // `command` is captured by copy because callers pass a literal, and the string made from it is
  // gone before the option is read. `target` is held by reference and must outlive the table.
  return {"target", 't', true, [command, &target](const char* value) {
            return ParseTarget(value, target) ? std::string()
                                              : command + ": unknown target '" + value +
                                                    "' (" + TargetNames() + ")";
          }};
}

// Two banks of tiles numbered through from 0, which makes the 1023 of the help text; the palettes
// likewise end at 15.
constexpr long TILE_NUMBER_LAST = 2 * screen::TILES_PER_BANK - 1;
constexpr long PALETTE_NUMBER_LAST = screen::PALETTES - 1;

}  // namespace

int RunScreen(int argc, char** argv) {
  ScreenChoice choice;
  ScreenOptions& o = choice.options;
  // Each row writes straight into `choice` through a reference, so `choice` is declared first and
  // must not move while the table is in use. The two rows beginning with "no-" store false. The
  // rows check one value at a time; whatever depends on two options waits until the line has been
  // read.
  const std::vector<Option> options = {
      TargetOption("screen", o.target),
      Text("output", 'o', choice.base),
      Text("output-dir", 'd', choice.outputDir),
      Flag("c-source", 'C', choice.cSource),
      Flag("far", 0, choice.farArrays),
      {"name", 0, true, [&](const char* value) { return TakeCName("screen", value, choice.name); }},
      Flag("no-flip", 0, o.flips, false),
      Flag("no-dedupe", 0, o.dedupe, false),
      Number("screen", "tile-base", 0, 0, TILE_NUMBER_LAST, o.tileBase),
      Number("screen", "palette-base", 0, 0, PALETTE_NUMBER_LAST, o.paletteBase),
      Number("screen", "palettes", 0, 1, screen::PALETTES, o.paletteLimit),
      Flag("screens", 0, o.screens),
      {"backdrop", 0, true, [&o](const char* value) {
         RgbQuad colour;
         if (!ParseHexColour(value, std::strlen(value), colour))
           return std::string("screen: --backdrop takes a colour as #RRGGBB");
         o.backdrop = FrColourWord(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
         return std::string();
       }},
      Text("tileset", 0, choice.tileset),
      Text("why", 0, choice.why),
      Flag("quiet", 'q', choice.quiet),
      Flag("verbose", 'v', choice.verbose),
  };
  const std::string wrong = ParseOptions("screen", argc, argv, options);
  if (!wrong.empty()) return UsageError(wrong);
  // InputsOf starts at getopt's optind, so it is right only after ParseOptions has run.
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  if (inputs.empty()) return UsageError("screen: no picture given");
  // ReadPicture opens its inputs by name, and the outputs take their names from them, so standard
  // input is turned away here.
  for (const std::string& input : inputs)
    if (input == "-") return UsageError("screen: reads named pictures only");
  // A colour word is never negative, so a backdrop below 0 means that none was given. The test
  // cannot sit in the option's own row, as --target may follow --backdrop on the line.
  if (choice.options.backdrop >= 0 && screen::RulesOf(choice.options.target).bitsPerPixel != 4)
    return UsageError("screen: --backdrop is for the 4-bit targets (planar, packed)");
  return ScreenOf(inputs, choice);
}

int RunRender(int argc, char** argv) {
  RenderChoice choice;
  screen::RenderInput& input = choice.input;
  bool verbose = false;  // taken, as by every command; render has nothing more to say
  constexpr long CELLS_LAST = FR_MAX_TILES_EACH_WAY;
  const std::vector<Option> options = {
      TargetOption("render", input.target),
      Text("output", 'o', choice.output),
      Number("render", "width", 'w', 1, CELLS_LAST, input.cellsAcross, "cells"),
      Number("render", "height", 'H', 1, CELLS_LAST, input.cellsDown, "cells"),
      Number("render", "tile-base", 0, 0, TILE_NUMBER_LAST, input.tileBase),
      Number("render", "palette-base", 0, 0, PALETTE_NUMBER_LAST, input.paletteBase),
      Flag("screens", 0, input.screens),
      Flag("transparent", 0, input.showTransparent),
      Flag("indexed", 0, choice.indexed),
      Flag("force", 0, choice.force),
      Flag("quiet", 'q', choice.quiet),
      Flag("verbose", 'v', verbose),
  };
  const std::string wrong = ParseOptions("render", argc, argv, options);
  if (!wrong.empty()) return UsageError(wrong);
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  // No operand has a default, and their order alone tells the three files apart.
  if (inputs.size() != 3) return UsageError("render: takes TILES MAP PALETTES");
  return RenderOf(inputs, choice);
}

}  // namespace fr::tools
