// The conversion from what a picture file holds to palette entries and an FR mode, and the
// palettes around it (palette files that fix the order, the palette written for game code).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette_files.h"
#include "palette_mapping.h"
#include "palette_out.h"

namespace fr::tools {
namespace {

// "#RRGGBB" an opaque pixel or entry, "t" a transparent one, "#RRGGBB@AA" any alpha.
void ParsePixel(const std::string& text, uint8_t rgba[4]) {
  // This test must come first: "t" has no digits, so std::stoul below would throw on the empty
  // text that substr leaves. The result is black with alpha 0.
  if (text == "t") {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return;
  }
  // The six digits after '#' become one number that the shifts take apart: "#123456" gives
  // 0x123456, so red 0x12, green 0x34 and blue 0x56.
  const unsigned value = unsigned(std::stoul(text.substr(1, 6), nullptr, 16));
  rgba[0] = uint8_t(value >> 16), rgba[1] = uint8_t(value >> 8), rgba[2] = uint8_t(value);
  // Longer than seven characters means that '@' stands at position 7 and the alpha digits start at
  // 8. "#00FF00@80" gives 0x80, the alpha 128 that the expected message names. Without the suffix
  // the pixel is opaque.
  rgba[3] = text.size() > 7 ? uint8_t(std::stoul(text.substr(8), nullptr, 16)) : 255;
}

// Builds a picture without a palette, row 0 first. The height follows from the number of pixels,
// so that number has to be a multiple of `width`, which must not be 0: six pixels at width 3 make
// two rows.
SourcePicture Rgba(int32_t width, const std::vector<std::string>& pixels) {
  SourcePicture picture;
  picture.width = width;
  picture.height = int32_t(pixels.size()) / width;
  for (const std::string& pixel : pixels) {
    uint8_t rgba[4];
    ParsePixel(pixel, rgba);
    picture.rgba.insert(picture.rgba.end(), rgba, rgba + 4);
  }
  return picture;
}

// `indices`: one hexadecimal digit per pixel.
SourcePicture Indexed(int32_t width, const std::vector<std::string>& palette,
                      const std::string& indices) {
  // Nothing here compares the indices with the size of the palette. The case of an index beyond
  // the file's palette needs that: it passes "0102" with two entries and expects the mapping to
  // refuse the 2.
  SourcePicture picture;
  picture.width = width;
  picture.height = int32_t(indices.size()) / width;
  picture.hasPalette = true;
  for (const std::string& entry : palette) {
    uint8_t rgba[4];
    ParsePixel(entry, rgba);
    // RgbQuad takes blue first, so the parsed bytes go in reversed. Its fourth byte stays 0, and
    // the alpha goes into `paletteAlpha`, which must keep one element per palette entry.
    picture.palette.push_back(RgbQuad{rgba[2], rgba[1], rgba[0], 0});
    picture.paletteAlpha.push_back(rgba[3]);
  }
  for (char digit : indices) picture.indices.push_back(uint8_t(std::stoul(std::string(1, digit), nullptr, 16)));
  return picture;
}

// Stands in for a palette that has already been read. The name is quoted in the expected messages
// ("is not in pal.txt"), so the two change together. Any alpha in a colour's text is dropped here.
PaletteOrder Order(const std::vector<std::string>& colours, bool fourBit = false) {
  PaletteOrder order;
  order.name = "pal.txt";
  // With this flag colours are matched by four bits per channel: in the last mapping case #F5F5F5
  // finds #FFFFFF and #0A0B0C finds #000000, because the upper halves of their channels agree.
  order.fourBitColours = fourBit;
  for (const std::string& colour : colours) {
    uint8_t rgba[4];
    ParsePixel(colour, rgba);
    order.colours.push_back(RgbQuad{rgba[2], rgba[1], rgba[0], 0});
  }
  return order;
}

// One row of the table, filled by position, so the order of the fields matters. The fields from
// `error` on have defaults: a row that expects a failure ends at its message, and the result
// fields after it are then not looked at.
struct MappingCase {
  const char* name;
  SourcePicture source;
  std::vector<std::string> order;  // empty: no --palette
  // MODE_AUTO, or the number of the FR mode asked for.
  int requested;
  // Expected: either `error`, or the entries, indices, mode and a warning.
  std::string error = {};
  std::vector<std::string> palette = {};  // "t" for the transparent entry
  std::string indices = {};
  int mode = -1;
  // A part of the expected warning text. Left empty, it demands that there be no warning at all.
  std::string warning = {};
  bool fourBit = false;
};

// When the picture is transparent, entry 0 reads "t" whatever colour is stored in it, so the cases
// do not pin that colour down.
std::string EntryText(const MappedPicture& mapped, size_t i) {
  return i == 0 && mapped.transparent ? "t" : ColourText(mapped.picture.palette[i]);
}

// A row expects success (`expected` empty) or a failure whose message holds `expected`. True
// when the row goes on to check the result: success was expected, and came.
bool SucceededAsExpected(bool ok, const std::string& error, const std::string& expected) {
  // A part of the message is enough, so a row can name just the piece that matters to it, such as
  // "mode 0 holds 2, and the first colour beyond them".
  if (!expected.empty()) {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    return false;
  }
  // EXPECT rather than ASSERT: the failure is recorded, and the returned `ok` lets the caller skip
  // the result and go on with its next row.
  EXPECT_TRUE(ok) << error;
  return ok;
}

TEST(PaletteMappingTest, Cases) {
  const std::string r = "#FF0000", g = "#00FF00", b = "#0000FF", y = "#FFFF00";
  const std::string k = "#000000", w = "#FFFFFF", l = "#AAAAAA", d = "#555555";
  std::vector<std::string> seventeen;
  // Gives #000000, #000010 and so on up to #0000F0, sixteen different colours. The seventeenth
  // text holds a 'G', which is no hexadecimal digit: std::stoul would stop there and yield 0, a
  // second #000000. The next statement therefore replaces it before it is parsed.
  for (int i = 0; i < 17; ++i) seventeen.push_back("#0000" + std::string(1, "0123456789ABCDEFG"[i]) + "0");
  seventeen[16] = "#123456";
  const MappingCase cases[] = {
      {"colours in order of first appearance", Rgba(2, {r, g, r, b}), {}, MODE_AUTO, "",
       {r, g, b}, "0102", 4},
      {"four colours stay colours", Rgba(4, {r, g, b, y}), {}, MODE_AUTO, "", {r, g, b, y},
       "0123", 4},
      {"two greys: mode 0", Rgba(2, {w, k, k, w}), {}, MODE_AUTO, "", {w, k}, "0110", 0},
      {"four greys: mode 1", Rgba(2, {l, w, k, d}), {}, MODE_AUTO, "", {l, w, k, d}, "0123", 1},
      {"five greys: mode 4", Rgba(5, {l, w, k, d, "#121212"}), {}, MODE_AUTO, "",
       {l, w, k, d, "#121212"}, "01234", 4},
      {"transparent first", Rgba(2, {r, "t", g, r}), {}, MODE_AUTO, "", {"t", r, g}, "1021", 6},
      {"transparent grey: mode 2", Rgba(2, {w, "t", k, l}), {}, MODE_AUTO, "", {"t", w, k, l},
       "1023", 2},
      {"transparent and four greys: mode 6", Rgba(5, {w, "t", k, l, d}), {}, MODE_AUTO, "",
       {"t", w, k, l, d}, "10234", 6},
      {"a transparent pixel's colour does not count", Rgba(2, {"#123456@00", w, "t", k}), {},
       MODE_AUTO, "", {"t", w, k}, "0102", 2},
      {"partly transparent", Rgba(2, {r, "#00FF00@80"}), {}, MODE_AUTO,
       "the pixel at (1, 0) is partly transparent (alpha 128)"},
      {"seventeen colours", Rgba(17, seventeen), {}, MODE_AUTO,
       "the picture has 17 colours; FR pictures hold at most 16, and the first colour beyond "
       "them, #123456, first appears at (16, 0)"},
      // A transparent mode keeps entry 0 for transparency: the refusal counts the colours and
      // what the mode holds, 15 (or 3) and that entry.
      {"sixteen opaque colours for mode 6",
       Rgba(16, std::vector<std::string>(seventeen.begin(), seventeen.begin() + 16)), {}, 6,
       "the picture has 16 colours; FR pictures hold at most 15 and the transparent entry, and "
       "the first colour beyond them, #0000F0, first appears at (15, 0)"},
      {"sixteen colours and transparent pixels",
       Rgba(17, [&] {
         // Sixteen colours and one transparent pixel put in at position 3 make 17 pixels, which
         // fills the one row of width 17.
         std::vector<std::string> pixels(seventeen.begin(), seventeen.begin() + 16);
         pixels.insert(pixels.begin() + 3, "t");
         return pixels;
       }()),
       {}, MODE_AUTO,
       "the picture has 16 colours and transparent pixels; FR pictures hold at most 15 and the "
       "transparent entry"},
      {"four opaque colours for mode 2", Rgba(4, {w, l, d, k}), {}, 2,
       "the picture has 4 colours; mode 2 holds 3 and the transparent entry, and the first "
       "colour beyond them, #000000, first appears at (3, 0)"},
      {"four colours and transparent pixels for mode 2", Rgba(5, {w, "t", l, d, k}), {}, 2,
       "the picture has 4 colours and transparent pixels; mode 2 holds 3 and the transparent "
       "entry"},
      {"five colours and transparent pixels for mode 1", Rgba(5, {"t", w, l, d, k}), {}, 1,
       "the picture has 4 colours and transparent pixels; mode 1 holds 4, entry 0 for the "
       "transparent pixels among them"},
      {"five colours for mode 1", Rgba(5, {r, g, b, y, w}), {}, 1,
       "the picture has 5 colours; mode 1 holds 4, and the first colour beyond them, #FFFFFF, "
       "first appears at (4, 0)"},
      {"three colours for mode 0", Rgba(3, {r, g, r, b, b, b}), {}, 0,
       "mode 0 holds 2, and the first colour beyond them, #0000FF, first appears at (0, 1)"},
      {"colours in a grey mode", Rgba(2, {r, g}), {}, 1, "", {r, g}, "01", 1,
       "the grey levels are the red channel"},
      {"transparency in an opaque mode", Rgba(2, {r, "t"}), {}, 4, "", {"t", r}, "10", 4,
       "mode 4 has no transparency"},
      {"a transparent mode keeps entry 0 free", Rgba(2, {w, k}), {}, 2, "", {"t", w, k}, "12",
       2},
      {"palette picture keeps its indices", Indexed(2, {w, k, r}, "0120"), {}, MODE_AUTO, "",
       {w, k, r}, "0120", 4},
      {"grey palette picture", Indexed(2, {w, l, d, k}, "3210"), {}, MODE_AUTO, "",
       {w, l, d, k}, "3210", 1},
      {"entry 0 transparent, kept", Indexed(2, {"t", w, k}, "0121"), {}, MODE_AUTO, "",
       {"t", w, k}, "0121", 2},
      {"another entry transparent: mapped", Indexed(2, {r, g, "t"}, "1200"), {}, MODE_AUTO, "",
       {"t", g, r}, "1022", 6},
      {"a used entry partly transparent", Indexed(2, {r, "#00FF00@10"}, "0001"), {}, MODE_AUTO,
       "the pixel at (1, 1) is partly transparent (alpha 16)"},
      {"an unused entry partly transparent", Indexed(2, {r, g, "#00FF00@10"}, "0101"), {},
       MODE_AUTO, "", {r, g, "#00FF00"}, "0101", 4},
      {"index beyond the file's palette", Indexed(2, {r, g}, "0102"), {}, MODE_AUTO,
       "the pixel at (1, 1) uses palette index 2, beyond the file's 2 colours"},
      {"--palette fixes the order", Rgba(2, {r, g, r, b}), {k, b, g, r}, MODE_AUTO, "",
       {k, b, g, r}, "3231", 4},
      {"--palette for a palette picture", Indexed(2, {w, r}, "0110"), {r, w}, MODE_AUTO, "",
       {r, w}, "1001", 4},
      {"--palette lacks a colour", Rgba(2, {r, g, r, y}), {r, g}, MODE_AUTO,
       "the colour #FFFF00 at (1, 1) is not in pal.txt"},
      {"--palette entry beyond the mode", Rgba(2, {r, g}), {r, b, y, w, g}, 1,
       "mode 1 holds 4, and the first colour beyond them, #00FF00, first appears at (1, 0)"},
      {"--palette: transparency takes entry 0", Rgba(2, {"t", r, g, "t"}), {k, r, g}, MODE_AUTO,
       "", {"t", r, g}, "0120", 6},
      {"--palette: entry 0 is not for opaque pixels then", Rgba(2, {"t", k, r, r}), {k, r},
       MODE_AUTO, "the colour #000000 at (1, 0) is not in pal.txt but as its entry 0, which the "
       "transparent pixels take"},
      {"--palette of an FR file matches 4 bits", Rgba(2, {"#F5F5F5", "#0A0B0C"}), {k, w},
       MODE_AUTO, "", {k, w}, "10", 0, "", true},
  };
  // Each row runs through the two steps in turn: MapColours makes entries and indices from the
  // source, then ChooseMode settles the mode for them.
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteOrder order = Order(c.order, c.fourBit);
    MappedPicture mapped;
    std::string error;
    // Has to be known before the mapping, since a reserved entry 0 shifts the indices: white and
    // black asked for in mode 2 become entries 1 and 2, indices "12". MODE_AUTO is tested first so
    // that TraitsOf is asked only about a requested mode.
    const bool transparentMode =
        c.requested != MODE_AUTO && TraitsOf(FrMode(c.requested)).transparentIndex0;
    // An empty `order` in the row means no palette was given, which is passed as a null pointer
    // and not as an order without colours.
    bool ok = MapColours(c.source, c.order.empty() ? nullptr : &order, transparentMode, mapped,
                         error);
    ModeChoice choice;
    // Runs only on a mapping that succeeded. Both steps write to the same `error`, so a row's
    // expected message may come from either. The highest index matters as well as the number of
    // colours: with the palette r, b, y, w, g a picture of just red and green uses index 4, too
    // high for mode 1.
    if (ok)
      ok = ChooseMode(c.requested, mapped, mapped.picture.HighestIndex(), GreyChannel::Red,
                      choice, error);
    if (!SucceededAsExpected(ok, error, c.error)) continue;
    std::vector<std::string> palette;
    // The whole list is compared, so the number and order of entries count too. Entries that no
    // pixel uses stay when the palette was given: k remains in {k, b, g, r}.
    for (size_t i = 0; i < mapped.picture.palette.size(); ++i) palette.push_back(EntryText(mapped, i));
    EXPECT_EQ(palette, c.palette);
    std::string indices;
    // Writes the indices in the notation of the table; the mask keeps the lookup inside the
    // sixteen digits.
    for (uint8_t index : mapped.picture.indices) indices += "0123456789ABCDEF"[index & 15];
    EXPECT_EQ(indices, c.indices);
    // The flag follows the mapping and not the chosen mode: the row with a transparent pixel in
    // opaque mode 4 still expects "t" as entry 0, and so expects both flags set.
    EXPECT_EQ(mapped.picture.indexZeroTransparent, mapped.transparent);
    EXPECT_EQ(int(choice.mode), c.mode);
    std::string warnings;
    // Joined into one text, so that the expected part may stand in whichever warning holds it.
    for (const std::string& warning : choice.warnings) warnings += warning + "\n";
    if (c.warning.empty())
      EXPECT_EQ(warnings, "");
    else
      EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
  }
}

// ---- palette files ---------------------------------------------------------------------

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Makes an FR file of 48 bytes: a 16-byte header with the mode at offset 10, then sixteen palette
// words. There are no picture data after them.
std::vector<uint8_t> FrWithPalette(uint8_t mode, const std::vector<uint16_t>& words) {
  std::vector<uint8_t> fr = {'F', 'R', 'B', 'M', 0, 0, 0, 0, 0, 0, mode, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < 16; ++i) {
    // Words not given become 0, which reads as #000000. The mode 6 row gives three words and so
    // expects thirteen black entries after its three colours.
    const uint16_t word = i < words.size() ? words[i] : 0;
    // Low byte first: 0x0ABC is stored as BC 0A. Each of its four-bit channels is doubled on
    // reading, which makes it #AABBCC.
    fr.push_back(uint8_t(word));
    fr.push_back(uint8_t(word >> 8));
  }
  return fr;
}

TEST(PaletteFilesTest, EachKind) {
  // As in the mapping table, a row has either an `error` or the results after it, and the fields
  // left out keep their defaults: no transparency, and colours of full depth.
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error = {};  // or:
    std::vector<std::string> colours = {};
    bool transparent = false;
    bool fourBit = false;
  };
  const Row rows[] = {
      {"hex lines", Bytes("#FF0000\n#00ff00\r\n\n  #0000FF  \n"), "",
       {"#FF0000", "#00FF00", "#0000FF"}},
      {"GIMP palette",
       Bytes("GIMP Palette\nName: game\nColumns: 4\n# a comment\n255   0   0\tRed\n  0 128 "
             "255 Sky\n"),
       "", {"#FF0000", "#0080FF"}},
      {"FR file of mode 6", FrWithPalette(6, {0x0F00, 0x00F0, 0x0ABC}), "",
       {"#FF0000", "#00FF00", "#AABBCC", "#000000", "#000000", "#000000", "#000000", "#000000",
        "#000000", "#000000", "#000000", "#000000", "#000000", "#000000", "#000000", "#000000"},
       true, true},
      {"FR file of mode 1", FrWithPalette(1, {}),
       "an FR file of mode 1 has no colour palette (modes 4 to 7 have one)"},
      {"FR file cut short", std::vector<uint8_t>{'F', 'R', 'B', 'M', 0, 0, 0, 0, 0, 0, 4, 0, 0,
                                                 0, 0, 0, 1},
       "the FR file is cut short in its palette"},
      {"bad text line", Bytes("#FF0000\nred\n"), "line 2 is not a colour #RRGGBB"},
      {"bad GIMP line", Bytes("GIMP Palette\n300 0 0\n"), "line 2 is not a colour of a GIMP palette"},
      {"empty", Bytes("\n\n"), "the palette holds no colours"},
      {"more than 256 colours", [] {
         // 257 lines are one more than the limit. They repeat one colour, so the row shows that
         // entries are counted, not different colours.
         std::string text;
         for (int i = 0; i < 257; ++i) text += "#000000\n";
         return Bytes(text);
       }(),
       "the palette holds more than 256 colours; at most 256 are read"},
      {"a PNG that ends after its signature",
       std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
       "the PNG file is cut short"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, so that neither colours nor flags carry over from the row before.
    PaletteOrder order;
    std::string error;
    const bool ok = ReadPaletteFile("p", row.bytes.data(), row.bytes.size(), order, error);
    if (!SucceededAsExpected(ok, error, row.error)) continue;
    std::vector<std::string> colours;
    // Comparing as text brings the colours to one spelling: "#00ff00" in the file is expected back
    // as "#00FF00".
    for (const RgbQuad& c : order.colours) colours.push_back(ColourText(c));
    EXPECT_EQ(colours, row.colours);
    EXPECT_EQ(order.entryZeroTransparent, row.transparent);
    EXPECT_EQ(order.fourBitColours, row.fourBit);
  }
}

// ---- the palette for game code ---------------------------------------------------------

TEST(GamePaletteTest, ColourAndGreyInBothForms) {
  // The entries are red and #123456, written blue first. As game colours they keep the upper four
  // bits of each channel: 0x0F00, and 0x0135 from 0x12, 0x34 and 0x56.
  PalettePicture colour;
  colour.palette = {RgbQuad{0x00, 0x00, 0xFF, 0}, RgbQuad{0x56, 0x34, 0x12, 0}};
  PalettePicture grey;
  // The last entry has green 85 but red 0, so the channel chosen shows in the output. Shades are
  // expected as 255 minus the channel: green 255, 170, 85 gives 0x00, 0x55, 0xAA, while red 255,
  // 170, 0 gives 0x00, 0x55, 0xFF. The absent fourth entry comes out as 0xFF.
  grey.palette = {RgbQuad{255, 255, 255, 0}, RgbQuad{170, 170, 170, 0}, RgbQuad{0, 85, 0, 0}};
  struct Row {
    // A reference, so the pictures must outlive the rows; they are locals declared before the
    // table.
    const PalettePicture& picture;
    FrMode mode;
    GreyChannel channel;
    GamePaletteForm form;
    std::string expected;
  };
  // Six words: with the two written before them they fill a line of eight, and two such lines make
  // the sixteen entries.
  const std::string zeros = "0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,";
  // The expected bytes are given with their length, because they begin with a zero byte at which a
  // plain C string would end. In the last row the words are stored low byte first, 0x0135 as 35
  // 01, and the 28 zeros complete 32 bytes.
  const Row rows[] = {
      {colour, FR_COLOUR16_PACKED, GreyChannel::Red, GamePaletteForm::CArray,
       "/* pic: mode 5, 16 colours 0x0RGB */\r\nconst unsigned short pic_palette[16] = {\r\n"
       "\t0x0F00, 0x0135, " + zeros + "\r\n\t0x0000, 0x0000, " + zeros + "\r\n};\r\n"},
      {grey, FR_GREY4, GreyChannel::Green, GamePaletteForm::CArray,
       "/* pic: mode 1, 4 shades */\r\nconst unsigned char pic_palette[4] = {\r\n"
       "\t0x00, 0x55, 0xAA, 0xFF,\r\n};\r\n"},
      {grey, FR_MONO2, GreyChannel::Red, GamePaletteForm::Bytes,
       std::string("\x00\x55\xFF\xFF", 4)},
      {colour, FR_COLOUR15_TRANSPARENT_PLANAR, GreyChannel::Red, GamePaletteForm::Bytes,
       std::string("\x00\x0F\x35\x01", 4) + std::string(28, '\0')},
  };
  // No trace names the row here, so the mode is printed with a mismatch instead.
  for (const Row& row : rows) {
    const std::vector<uint8_t> out =
        FormatGamePalette(GamePaletteOf(row.picture, row.mode, row.channel), row.form, "pic");
    EXPECT_EQ(std::string(out.begin(), out.end()), row.expected) << int(row.mode);
  }
}

}  // namespace
}  // namespace fr::tools
