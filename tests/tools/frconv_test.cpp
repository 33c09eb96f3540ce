// frconv end to end, run as a user runs it: the pictures and choices of encode_cases.txt to
// their exact bytes from every file format the picture is kept in, FR files back to pictures
// as the import builds them, the refusals, and `info` on sound and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "fr_version.h"
#include "bmp_codec.h"
#include "png_codec.h"
#include "test_support.h"
#include "tool_support.h"

namespace fr::tooltest {
namespace {

using tools::PalettePicture;

// A table row's name as a test name.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // The copy is edited because GoogleTest accepts only letters, digits and underscores in a
  // parameterised test's name, so "a-b.c" becomes "a_b_c". Names must also stay unique within a
  // suite: two rows that differ in punctuation alone would collide after the replacement. The cast
  // to unsigned char matters, since isalnum is undefined for negative char values.
  std::string name = info.param.name;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// Runs `check` for each file that the table's picture `stem` is kept in (PNG, BMP...), each in
// a fresh folder.
template <typename Check>
void ForEachFileOf(const std::string& stem, Check check) {
  const std::vector<std::string> pictures = PicturesOf(stem);
  // Without this check a misspelt stem would give an empty list, the loop would run zero times and
  // the test would pass without testing anything.
  ASSERT_FALSE(pictures.empty()) << stem;
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    // Made inside the loop, so that the output of one source file cannot satisfy the checks made
    // for the next.
    TempDir dir;
    // A failed ASSERT inside the lambda returns from the lambda alone. The loop therefore goes on
    // to the remaining files, and the trace above says which of them failed.
    check(picture, dir);
  }
}

// frconv encode `options` -o `output` `picture`, run in `dir`.
RunResult Encode(const std::vector<std::string>& options, const std::string& output,
                 const std::string& picture, const TempDir& dir) {
  // The arguments end up as the command, the caller's options, then -o with its value and the
  // picture last. Options that take a value must bring it along as the next element, or "-o" would
  // be taken for it.
  std::vector<std::string> arguments = {"encode"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"-o", output, picture});
  // The program runs with the temporary folder as its working folder, so a relative output name
  // lands there too.
  return RunFrconv(arguments, dir.path());
}

// An empty fixture: it exists to carry one table row as the test's parameter, and the folders are
// made per picture file instead.
class EncodeTable : public testing::TestWithParam<EncodeCase> {};

// The same expected bytes are asked of each file the picture is kept in, so a difference between
// the PNG and BMP readers shows up as a failure of one trace only.
TEST_P(EncodeTable, WritesTheExactBytesFromEveryPictureFile) {
  const EncodeCase& c = GetParam();
  ForEachFileOf(c.stem, [&](const std::string& picture, const TempDir& dir) {
    // C source is produced through a template called "format", which must lie in the folder the
    // output goes to. It has to be copied before the run, and it is counted among the folder's
    // entries at the end.
    if (c.text) std::filesystem::copy_file(PicturesDir() + "/format", dir.Path("format"));
    // The output is named .fr for both kinds of result. For C source the program replaces that
    // extension, so the file to look for afterwards is the .h one.
    const RunResult run =
        Encode(FrconvOptionsFor(c.choice), dir.Path(c.stem + ".fr"), picture, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // For a text case the stem "diag8" gives diag8.h although diag8.fr was passed to -o.
    const std::string written = dir.Path(c.stem + (c.text ? ".h" : ".fr"));
    ASSERT_TRUE(FileExists(written)) << run.out;
    // Compared as hex text, so that a failure prints the bytes readably.
    EXPECT_EQ(Hex(ReadFileBytes(written)), Hex(c.expected));
    // Nothing else is left behind: no temporary file, and no FR file beside a C header.
    EXPECT_EQ(dir.Entries().size(), c.text ? 2u : 1u);
  });
}

// GoogleTest asks for the rows when it registers the tests, before the first one runs, and makes
// one test from each row.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeTable, testing::ValuesIn(LoadEncodeCases()),
                         CaseName<EncodeCase>);

// ---- pictures as drawing programs export them ------------------------------------------

PalettePicture ReadBack(const std::string& path);

// Also an empty fixture; its rows hold a picture's options, palette line, index string and final
// bytes.
class ConvertTable : public testing::TestWithParam<ConvertCase> {};

// Checks each conversion from three sides: the FR bytes, the palette printed in verbose mode, and
// the indices after a trip back through decode. A wrong palette order with matching wrong indices
// would still look right on screen, so the parts are checked one by one.
TEST_P(ConvertTable, EveryFormGivesTheSameEntriesIndicesAndBytes) {
  const ConvertCase& c = GetParam();
  ForEachFileOf(c.stem, [&](const std::string& picture, const TempDir& dir) {
    // Verbose output is what puts the palette line on standard error, where it is looked for
    // below.
    std::vector<std::string> options = {"-v"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    RunResult run = Encode(options, dir.Path("out.fr"), picture, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Hex(ReadFileBytes(dir.Path("out.fr"))), Hex(c.expected));
    // The leading ": palette: " and the closing newline pin the whole list. Without the newline, a
    // palette with extra entries at its end would match as well.
    EXPECT_NE(run.err.find(": palette: " + c.palette + "\n"), std::string::npos) << run.err;

    // Relative names work here because the run's working folder is the temporary one.
    run = RunFrconv({"decode", "-q", "-o", "back.png", "out.fr"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const PalettePicture back = ReadBack(dir.Path("back.png"));
    // The index string holds one character per pixel. Fewer than 64 characters describe a single
    // row, so 5 characters mean 5 x 1 pixels; from 64 on, the rows are 8 pixels wide.
    const int32_t width = c.indices.size() < 8 * 8 ? int32_t(c.indices.size()) : 8;
    std::string indices;
    // Turns position i into column and row: with width 8, i = 10 is x = 2, y = 1. Only the listed
    // pixels are read, so the padding that decode adds to fill a tile plays no part. The mask
    // keeps the lookup within the 16 digits.
    for (size_t i = 0; i < c.indices.size(); ++i)
      indices += "0123456789ABCDEF"[back.At(int32_t(i) % width, int32_t(i) / width) & 15];
    EXPECT_EQ(indices, c.indices);
    // The row's palette text doubles as the flag: it begins with "transparent" exactly when entry
    // 0 is expected to be the transparent one.
    EXPECT_EQ(back.indexZeroTransparent, c.palette.starts_with("transparent"));
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertTable, testing::ValuesIn(LoadConvertCases()),
                         CaseName<ConvertCase>);

// The exact folder listing proves two things at once: each output takes its picture's name with
// .fr, whatever the source format was, and no temporary file stays behind.
TEST(FrconvEncode, SeveralPicturesInOneCallGoToTheOutputFolder) {
  TempDir dir;
  const RunResult run =
      RunFrconv({"encode", "-m", "4", "-d", dir.path(), PicturesDir() + "/colour16.png",
                 PicturesDir() + "/diag8.bmp", PicturesDir() + "/pad13x10.bmp"},
                dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"colour16.fr", "diag8.fr", "pad13x10.fr"}));
  // 13 x 10 pixels are padded to 16 x 16, which is 2 x 2 = 4 tiles of 32 bytes. In front of them
  // stand the 16-byte header and 16 palette entries of 2 bytes, 48 bytes together, so the file has
  // 176.
  EXPECT_EQ(ReadFileBytes(dir.Path("pad13x10.fr")).size(), 48u + 4 * 32);
  EXPECT_NE(run.out.find("pad13x10.fr: mode 4"), std::string::npos) << run.out;
}

// Grey modes only for pictures whose used entries are all grey; ramp4's entries are colours.
TEST(FrconvEncode, AutoModeIsTheSmallestThatKeepsEveryIndex) {
  struct Row {
    const char* picture;
    uint8_t mode;
  };
  // No -m is given, so the program picks the mode itself. The rows mix PNG and BMP sources.
  for (const Row& row :
       {Row{"mono8.bmp", 0}, Row{"diag8.png", 0}, Row{"ramp4.png", 4}, Row{"colour16.bmp", 4},
        Row{"index16.png", 4}}) {
    TempDir dir;
    const RunResult run =
        RunFrconv({"encode", "-o", "out.fr", PicturesDir() + "/" + row.picture}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Byte 10 of an FR header is the mode. Using at() makes a file shorter than 11 bytes fail the
    // test with an exception instead of reading past the end.
    EXPECT_EQ(ReadFileBytes(dir.Path("out.fr")).at(10), row.mode) << row.picture;
  }
}

// Each refusal: one line naming the file, exit status 1, and nothing written.
TEST(FrconvEncode, RefusalsNameTheFileAndWriteNothing) {
  // The message is a std::string, not a plain pointer, because one row builds its text from the
  // pictures folder at run time.
  struct Row {
    const char* picture;
    std::vector<std::string> options;
    std::string message;
  };
  // Messages are matched as substrings, so some rows stop in the middle of the closing advice and
  // leave the rest of its wording free. The size rows sit just beyond the limit of 255 x 8 = 2040
  // pixels: 2048 pixels are 256 tiles, and 2041 pixels would need a 256th tile for one row. The
  // "format" row uses the text template as a file that is no picture.
  const Row rows[] = {
      {"index17.bmp", {"-m", "4"}, "uses palette index 17; FR pictures use indices 0 to 16 only"},
      {"index17.png", {}, "uses palette index 17; FR pictures use indices 0 to 16 only"},
      {"wide2048.bmp",
       {"-m", "0"},
       "is 2048 x 8 pixels; FR pictures are at most 2040 pixels (255 tiles) each way"},
      {"tall2041.png",
       {"-m", "1"},
       "is 8 x 2041 pixels; FR pictures are at most 2040 pixels (255 tiles) each way"},
      {"rgb24.bmp",
       {},
       "the picture has 64 colours; FR pictures hold at most 16, and the first colour beyond "
       "them, #D0C9C2, first appears at (0, 2)"},
      {"grey8.png",
       {},
       "the picture has 64 colours; FR pictures hold at most 16, and the first colour beyond "
       "them, #404040, first appears at (0, 2)"},
      {"cut-short.bmp", {}, "the BMP file is cut short in its pixel rows"},
      {"format", {}, "not a PNG or BMP picture"},
      {"ramp4.bmp",
       {"-m", "0"},
       "mode 0 is not offered for a picture using palette indices up to 3"},
      {"colour16.bmp",
       {"-m", "2"},
       "mode 2 is not offered for a picture using palette indices up to 15"},
      {"diag8.bmp", {"-m", "0", "-C"}, "no \"format\" template in"},
      {"convpartly.png",
       {},
       "the pixel at (2, 1) is partly transparent (alpha 128); FR pixels are opaque or fully "
       "transparent (make every alpha 0 or 255"},
      {"convfive.png",
       {"-m", "1"},
       "the picture has 5 colours; mode 1 holds 4, and the first colour beyond them, #FFFFFF, "
       "first appears at (4, 0) (choose a mode of more colours with -m"},
      {"convgrey.png",
       {"-m", "2"},
       "the picture has 4 colours; mode 2 holds 3 and the transparent entry, and the first "
       "colour beyond them, #000000, first appears at (3, 0)"},
      {"convrgb.png",
       {"--palette", PicturesDir() + "/palette-short.txt"},
       "the colour #FF005A at (7, 4) is not in " + PicturesDir() +
           "/palette-short.txt (add it there, or leave --palette out)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.picture);
    // An empty folder serves as the output folder. That is also what makes the -C row fail, as no
    // template lies in it.
    TempDir dir;
    const std::string picture = PicturesDir() + "/" + row.picture;
    std::vector<std::string> arguments = {"encode", "-d", dir.path()};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(picture);
    const RunResult run = RunFrconv(arguments, dir.path());
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the start, so this is a test for a prefix: the
    // message must begin with the program's name and the picture's full path.
    EXPECT_EQ(run.err.rfind("frconv: " + picture + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // Exactly one newline means exactly one line, so a refusal cannot be followed by a second,
    // derived complaint.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Checked after the run for each row, including those refused late, such as the one whose
    // colours do not fit the given palette.
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(FrconvEncode, AFailedWriteLeavesNothingBehind) {
  // The destination is a folder that holds a file: the finished file cannot take its place.
  TempDir dir;
  // The folder is given the very name of the output file, so the picture is read and encoded
  // normally and the failure comes when the result is to be put in place.
  const std::string out = dir.Path("kept.fr");
  std::filesystem::create_directory(out);
  // The file inside matters: an empty folder is easier to replace or remove, while a folder with
  // contents must survive, and its bytes can be compared afterwards.
  WriteFileBytes(out + "/inside", {1, 2, 3});
  const RunResult run =
      RunFrconv({"encode", "-m", "0", "-o", out, PicturesDir() + "/diag8.bmp"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write " + out), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(out + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
  // The entry list has the blocking folder alone, which shows that a temporary file made on the
  // way was removed again.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.fr"});
}

// Index 16 does not fit in 4 bits: 16 & 15 is 0, so such a pixel is stored as index 0. With the
// mode named explicitly this is allowed, and the run ends with status 0 and a warning, not with a
// refusal.
TEST(FrconvEncode, AnIndexBeyondTheModeIsWarnedAbout) {
  TempDir dir;
  const RunResult run =
      RunFrconv({"encode", "-m", "4", "-o", "out.fr", PicturesDir() + "/index16.bmp"}, dir.path());
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("warning: mode 4 keeps the low 4 bits of each index"), std::string::npos)
      << run.err;
}

// ---- decode ----------------------------------------------------------------------------

PalettePicture ReadBack(const std::string& path) {
  // The reader is chosen by the extension: a name ending in .png goes to the PNG reader and
  // anything else to the BMP reader.
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  PalettePicture picture;
  std::string error;
  const bool ok = path.ends_with(".png")
                      ? tools::ReadPng(bytes.data(), bytes.size(), picture, error)
                      : tools::ReadBmp(bytes.data(), bytes.size(), picture, error);
  // GoogleTest's ASSERT macros return without a value and so cannot be used in a function that
  // returns one. After a failure here the caller goes on with whatever the reader left in the
  // picture.
  EXPECT_TRUE(ok) << error;
  return picture;
}

// Each picture is encoded and decoded again in both output formats, then compared with its source
// pixel by pixel and entry by entry. Pixels must come back unchanged, while the palette comes back
// reduced to what the mode can hold, so the expected entries are worked out from the source below.
TEST(FrconvDecode, EveryModeComesBackWithTheSameIndicesAsTheImportBuildsThem) {
  // The bits field is the mode's bits per pixel. It is used only to choose how the expected
  // palette is worked out.
  struct Row {
    const char* picture;
    int mode;
    uint8_t bits;
  };
  // Each of the seven modes appears once. The pictures are picked so that their indices fit the
  // mode, because indices that do not fit would be cut or refused and could not come back the
  // same.
  const Row rows[] = {{"pad13x10.bmp", 0, 1}, {"ramp4.bmp", 1, 2},    {"ramp4.png", 2, 2},
                      {"colour16.png", 4, 4}, {"colour16.bmp", 5, 4}, {"colour16.png", 6, 4},
                      {"pad13x10.bmp", 7, 4}};
  for (const Row& row : rows) {
    for (const char* format : {"png", "bmp"}) {
      SCOPED_TRACE(std::string(row.picture) + " mode " + std::to_string(row.mode) + " " + format);
      TempDir dir;
      const std::string source = PicturesDir() + "/" + row.picture;
      ASSERT_EQ(RunFrconv({"encode", "-q", "-m", std::to_string(row.mode), "-o", "x.fr", source},
                          dir.path())
                    .status,
                0);
      // No output name is given, so decode names the result after its input: x.fr becomes x.png or
      // x.bmp, according to -f.
      const RunResult run = RunFrconv({"decode", "-f", format, "x.fr"}, dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
      // The source goes through the same reader as the result, so both sides are compared in the
      // same form.
      const PalettePicture original = ReadBack(source);
      const PalettePicture loaded = ReadBack(dir.Path(std::string("x.") + format));
      // Whole tiles, the added pixels index 0; a 256-entry palette.
      ASSERT_EQ(loaded.width, (original.width + 7) / 8 * 8);
      // Rounds up to whole tiles: a height of 10 gives (10 + 7) / 8 * 8 = 16, while 8 stays 8.
      ASSERT_EQ(loaded.height, (original.height + 7) / 8 * 8);
      ASSERT_EQ(loaded.palette.size(), 256u);
      for (int y = 0; y < loaded.height; ++y)
        for (int x = 0; x < loaded.width; ++x) {
          // Pixels to the right of the source or below it are padding and must be index 0. The
          // bounds test comes first, so the source is not read outside its size.
          const uint8_t want = x < original.width && y < original.height ? original.At(x, y) : 0;
          ASSERT_EQ(loaded.At(x, y), want) << x << "," << y;
        }
      // Entries beyond what the mode covers must be black, and so must entries that the source
      // palette does not have.
      for (size_t i = 0; i < 256; ++i) {
        RgbQuad want{0, 0, 0, 0};
        const RgbQuad c = i < original.palette.size() ? original.palette[i] : RgbQuad{0, 0, 0, 0};
        if (row.bits == 4 && i < 16) {
          // An FR palette keeps the upper 4 bits of each component, and decode repeats them in the
          // lower half: 0x5A becomes 5, then 0x55, and 0xFF stays 0xFF. RgbQuad lists blue first,
          // so the order of the three lines matters.
          want = RgbQuad{uint8_t(c.rgbBlue >> 4 << 4 | c.rgbBlue >> 4),
                         uint8_t(c.rgbGreen >> 4 << 4 | c.rgbGreen >> 4),
                         uint8_t(c.rgbRed >> 4 << 4 | c.rgbRed >> 4), 0};
        } else if (row.bits < 4 && i < 4) {
          // The first four entries of modes 0 to 2 are greys made from the source entry's red
          // alone. A red of 0x55 gives 55 55 55, whatever the green and blue are.
          want = RgbQuad{c.rgbRed, c.rgbRed, c.rgbRed, 0};
        }
        // Must follow the grey rule above, since it replaces entry 0 after that rule has set it.
        if (row.mode == 2 && i == 0) want = RgbQuad{0, 255, 0, 0};  // the transparent entry, green
        // Only red, green and blue are compared; the fourth byte of the entry is left out.
        ASSERT_EQ(std::vector<uint8_t>({loaded.palette[i].rgbRed, loaded.palette[i].rgbGreen,
                                        loaded.palette[i].rgbBlue}),
                  std::vector<uint8_t>({want.rgbRed, want.rgbGreen, want.rgbBlue}))
            << "entry " << i;
      }
    }
  }
}

// Starts from one good file and damages it in steps, so each refusal has a single known cause. The
// whole error line is compared, which means that nothing else may be printed on standard error.
TEST(FrconvDecode, FilesTheImportRefusesAreNamedWithTheReason) {
  TempDir dir;
  ASSERT_EQ(RunFrconv({"encode", "-q", "-m", "1", "-o", "good.fr", PicturesDir() + "/ramp4.bmp"},
                      dir.path())
                .status,
            0);
  // The good file is one tile of mode 1: a 16-byte header and 8 rows of 2 bytes, 32 bytes in all.
  // One byte more makes the 33 that the message reports.
  std::vector<uint8_t> bytes = ReadFileBytes(dir.Path("good.fr"));
  bytes.push_back(0);
  WriteFileBytes(dir.Path("long.fr"), bytes);
  // This file still has the extra byte from the step before. The expected message speaks of the
  // mode alone, so the mode has to be judged before the length.
  bytes[10] = 3;
  WriteFileBytes(dir.Path("mode3.fr"), bytes);
  WriteFileBytes(dir.Path("other.fr"), {'B', 'M', 0, 0});
  struct Row {
    const char* file;
    const char* message;
  };
  // The last row names a file that is never made, to cover a failure to open.
  for (const Row& row :
       {Row{"long.fr",
            "mode 1 (four grey levels), 1 x 1 tiles, 33 bytes: damaged, the header needs 32"},
        Row{"mode3.fr", "not an FR file (mode 3)"},
        Row{"other.fr", "not an FR file (no \"FR\" signature)"},
        Row{"missing.fr", "cannot open the file"}}) {
    // Run without -o, so a wrongly accepted long.fr would leave a long.png, which is what the
    // checks after the loop look for.
    const RunResult run = RunFrconv({"decode", row.file}, dir.path());
    EXPECT_EQ(run.status, 1) << row.file;
    EXPECT_EQ(run.err, std::string("frconv: ") + row.file + ": " + row.message + "\n");
  }
  EXPECT_FALSE(FileExists(dir.Path("long.png")));
  EXPECT_FALSE(FileExists(dir.Path("mode3.png")));
}

// ---- info ------------------------------------------------------------------------------

TEST(FrconvInfo, ExplainsADamagedFileAndExitsWithOne) {
  // The parts run from a sound file to a shortened one, a broken header and an unknown mode. The
  // explanation goes to standard output even for damaged files; the exit status tells scripts the
  // verdict.
  TempDir dir;
  ASSERT_EQ(RunFrconv({"encode", "-q", "-m", "7", "-o", "pic.fr", PicturesDir() + "/pad13x10.bmp"},
                      dir.path())
                .status,
            0);
  RunResult run = RunFrconv({"info", "pic.fr"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // The figures follow from 13 x 10 pixels: padded to 2 x 2 tiles, 4 x 32 = 128 bytes of tiles
  // after 48 bytes of header and palette make 176, and 176 / 16 gives the 11 size units. The whole
  // text is compared, so a change to any line of the report has to be made here too.
  EXPECT_EQ(run.out,
            "pic.fr: valid FR file\n"
            "  signature     46 52 \"FR\"\n"
            "  type tag      42 4D \"BM\" (not read)\n"
            "  size units    11 (not read; the length modulo 65536, in 16-byte units)\n"
            "  reserved      0000, 00 (not read)\n"
            "  tiles         2 across x 2 down = 4 tiles (16 x 16 pixels)\n"
            "  mode          7: 15 colours and transparent, packed\n"
            "  layout        4 bits per pixel, two pixels per byte, 32 bytes per tile, palette "
            "index 0 transparent\n"
            "  palette       0FFF 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
            "0000 0000\n"
            "  tile data     at offset 48, 128 bytes\n"
            "  length        176 bytes expected, 176 bytes actual\n");

  std::vector<uint8_t> bytes = ReadFileBytes(dir.Path("pic.fr"));
  // Takes away exactly one 32-byte tile, 176 - 32 = 144, and leaves header and palette whole. The
  // report can thus still state the size it expected.
  bytes.resize(bytes.size() - 32);
  WriteFileBytes(dir.Path("short.fr"), bytes);
  run = RunFrconv({"info", "short.fr"}, dir.path());
  EXPECT_EQ(run.status, 1);
  // Compares the first line alone, which carries the verdict; the length line is looked up
  // separately.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "short.fr: damaged: 144 bytes, but its header needs 176 (32 bytes missing)");
  EXPECT_NE(
      run.out.find("  length        176 bytes expected, 144 bytes actual (32 bytes missing)\n"),
      std::string::npos);

  // Nine bytes end inside the 16-byte header, before the mode at byte 10, so only the missing
  // header bytes can be reported: 16 - 9 = 7.
  WriteFileBytes(dir.Path("cut.fr"), {'F', 'R', 'B', 'M', 0, 0, 0, 0, 2});
  run = RunFrconv({"info", "cut.fr", "pic.fr"}, dir.path());
  // One damaged file makes the status 1 for the whole call, even though the file after it is
  // sound.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "cut.fr: damaged: 9 bytes, but its header needs 16 (7 bytes missing)");
  // The file after the damaged one must still be reported. The leading newline ties the text to
  // the start of a line.
  EXPECT_NE(run.out.find("\npic.fr: valid FR file\n"), std::string::npos) << run.out;

  // A complete header whose mode byte is 8. The file has no tile data either, yet the mode is what
  // the first line must name, since no expected size exists for an unknown mode.
  WriteFileBytes(dir.Path("mode8.fr"), {'F', 'R', 'B', 'M', 0, 0, 0, 0, 1, 1, 8, 0, 0, 0, 0, 0});
  run = RunFrconv({"info", "mode8.fr"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "mode8.fr: not an FR file: mode 8 is not an FR mode (0, 1, 2, 4, 5, 6, 7)");
}

// ---- palette order, the palette for game code ------------------------------------------

std::string PaletteLineOf(const std::string& err) {
  // Returns the entries printed in verbose mode, or an empty string if there is no palette line.
  // The searched text is 11 characters long, hence the 11 added to the start and taken from the
  // length. Only the first such line is read, so it suits runs with one picture. Should the
  // newline be missing, the huge length is cut at the end of the text by substr.
  const size_t at = err.find(": palette: ");
  return at == std::string::npos ? "" : err.substr(at + 11, err.find('\n', at) - at - 11);
}

// Each row checks the order twice: as the entries printed in verbose mode, and as the index that
// the first pixel really received in the file. The second check catches a palette that is
// reordered without its pixels.
TEST(FrconvPalette, AGivenPaletteFixesTheOrderFromEveryKindOfFile) {
  TempDir dir;
  const std::string rgb = PicturesDir() + "/convrgb.png";
  // An FR file of mode 6 as a palette: entry 0 transparent, the rest matched on 4 bits.
  ASSERT_EQ(RunFrconv({"encode", "-q", "-m", "4", "-o", "pal.fr", rgb}, dir.path()).status, 0);
  // Sixteen colours in which red climbs and green falls by 0x11 per step, so each entry is
  // distinct and any swap shows. Blue stays at 5A, which is not a doubled digit and therefore
  // reveals where a colour was cut to 4 bits.
  const std::string forward =
      "#00FF5A #11EE5A #22DD5A #33CC5A #44BB5A #55AA5A #66995A #77885A #88775A #99665A #AA555A "
      "#BB445A #CC335A #DD225A #EE115A #FF005A";
  // The same sixteen colours from last to first: entry i here is entry 15 - i of the other list.
  const std::string reversed =
      "#FF005A #EE115A #DD225A #CC335A #BB445A #AA555A #99665A #88775A #77885A #66995A #55AA5A "
      "#44BB5A #33CC5A #22DD5A #11EE5A #00FF5A";
  struct Row {
    std::string picture, palette, entries;
    uint8_t firstPixel;  // the top-left pixel's index
  };
  // The top-left pixel has the colour #00FF5A. That is entry 0 in the forward order and entry 15
  // in the reversed one, which gives the values in the last column. In the FR row the blue 5A
  // turns into 55, but the colour is still matched to entry 0.
  const Row rows[] = {
      {rgb, "", forward, 0},
      {rgb, PicturesDir() + "/palette-reversed.txt", reversed, 15},
      {rgb, PicturesDir() + "/palette-reversed.gpl", reversed, 15},
      {rgb, PicturesDir() + "/colour16.png", forward, 0},
      // An FR file keeps 4 bits of each component: its entries are those colours.
      {rgb, dir.Path("pal.fr"),
       "#00FF55 #11EE55 #22DD55 #33CC55 #44BB55 #55AA55 #669955 #778855 #887755 #996655 "
       "#AA5555 #BB4455 #CC3355 #DD2255 #EE1155 #FF0055",
       0},
      // A palette picture takes a given order by its colours, not its indices.
      {PicturesDir() + "/colour16.bmp", PicturesDir() + "/palette-reversed.txt", reversed, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.palette);
    std::vector<std::string> arguments = {"encode", "-v", "-m", "4", "-o", "out.fr"};
    // An empty palette name stands for no --palette at all: that row shows the order the picture
    // gets by itself.
    if (!row.palette.empty()) arguments.insert(arguments.end(), {"--palette", row.palette});
    arguments.push_back(row.picture);
    const RunResult run = RunFrconv(arguments, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PaletteLineOf(run.err), row.entries);
    const std::vector<uint8_t> fr = ReadFileBytes(dir.Path("out.fr"));
    // Mode 4 bit planes: the top-left pixel is bit 7 of each plane's first byte.
    uint8_t first = 0;
    // The first tile begins at byte 48, and the first pixel row takes one byte of each of the four
    // planes, bytes 48 to 51. Plane n supplies bit n of the index: top bits of 1, 1, 1, 1 give 1 +
    // 2 + 4 + 8 = 15.
    for (int plane = 0; plane < 4; ++plane) first |= uint8_t((fr.at(48 + plane) >> 7) << plane);
    EXPECT_EQ(first, row.firstPixel);
  }
}

// A palette file that cannot give an order: named, exit 1, nothing written.
TEST(FrconvPalette, APaletteFileThatGivesNoOrderIsNamedWithTheReason) {
  TempDir dir;
  // A bare mode 1 header without its tile data. The mode is enough for the refusal, so the missing
  // data must not be what the message talks about.
  WriteFileBytes(dir.Path("mode1.fr"), {'F', 'R', 'B', 'M', 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0});
  struct Row {
    std::string palette;
    const char* message;
  };
  // One row each for a picture without a palette, an FR file of a grey mode, a text file whose
  // first line is no colour, and a file that does not exist.
  const Row rows[] = {
      {PicturesDir() + "/convgrey.png", "the PNG file has no palette (save it as an indexed picture)"},
      {dir.Path("mode1.fr"), "an FR file of mode 1 has no colour palette (modes 4 to 7 have one)"},
      {PicturesDir() + "/format", "line 1 is not a colour #RRGGBB"},
      {dir.Path("missing.txt"), "cannot open"},
  };
  for (const Row& row : rows) {
    const RunResult run = RunFrconv(
        {"encode", "--palette", row.palette, "-d", "out", PicturesDir() + "/convrgb.png"},
        dir.path());
    EXPECT_EQ(run.status, 1) << row.palette;
    // The message starts with the palette file and not with the picture, because the palette file
    // is the one to mend. Only the start is compared, so more may follow it.
    EXPECT_EQ(run.err.rfind("frconv: " + row.palette + ": " + row.message, 0), 0u) << run.err;
  }
  // The folder "out" is missing from this list: the palette is judged before the output folder is
  // made.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"mode1.fr"});
}

// The palette written during encode must equal the one that the palette command later takes from
// the FR file. That holds for C text, with its CRLF line ends, as well as for raw bytes.
TEST(FrconvPalette, ThePaletteForGameCodeIsWhatTheFrFileHolds) {
  struct Row {
    const char* picture;
    const char* mode;
    const char* out;
    // The binary rows pass an explicit length because their data contains zero bytes. Built from
    // the literal alone, "\x00\x55\xAA\xFF" would end at the first byte and be empty.
    std::string expected;
  };
  // Colours are words of the form 0x0RGB, made from the upper half of each component: #00FF5A
  // gives 0, F, 5 and so 0x00F5. In the .bin form each word has its low byte first, F5 00. Grey
  // modes give one byte per shade instead.
  const Row rows[] = {
      {"convrgb.png", "4", "pal.h",
       "/* out: mode 4, 16 colours 0x0RGB */\r\nconst unsigned short out_palette[16] = {\r\n"
       "\t0x00F5, 0x01E5, 0x02D5, 0x03C5, 0x04B5, 0x05A5, 0x0695, 0x0785,\r\n"
       "\t0x0875, 0x0965, 0x0A55, 0x0B45, 0x0C35, 0x0D25, 0x0E15, 0x0F05,\r\n};\r\n"},
      {"convrgb.png", "5", "pal.bin",
       std::string("\xF5\x00\xE5\x01\xD5\x02\xC5\x03\xB5\x04\xA5\x05\x95\x06\x85\x07"
                   "\x75\x08\x65\x09\x55\x0A\x45\x0B\x35\x0C\x25\x0D\x15\x0E\x05\x0F",
                   32)},
      {"convgrey.png", "1", "pal.h",
       "/* out: mode 1, 4 shades */\r\nconst unsigned char out_palette[4] = {\r\n"
       "\t0x00, 0x55, 0xAA, 0xFF,\r\n};\r\n"},
      {"convgrey.png", "auto", "pal.bin", std::string("\x00\x55\xAA\xFF", 4)},
      {"convgreysprite.png", "2", "pal.bin", std::string("\xFF\xFF\xFF\xFF", 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.picture) + " " + row.out);
    TempDir dir;
    RunResult run = RunFrconv({"encode", "-q", "-m", row.mode, "-o", "out.fr", "--palette-out",
                               row.out, PicturesDir() + "/" + row.picture},
                              dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> written = ReadFileBytes(dir.Path(row.out));
    EXPECT_EQ(std::string(written.begin(), written.end()), row.expected);
    // The palette command reads the same out of the FR file, to a file and to standard output.
    run = RunFrconv({"palette", "-q", "-o", std::string("again.") + (row.out + 4), "out.fr"},
                    dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Adding 4 to the name skips "pal.", so "pal.h" leads to "again.h"; a new row has to keep a
    // prefix of that length. Equal contents also show that the array is named after the input
    // out.fr, not after the file again.h.
    EXPECT_EQ(ReadFileBytes(dir.Path(std::string("again.") + (row.out + 4))), written);
    // Without -o the C text goes to standard output, so this last comparison is made for the rows
    // whose expected value is that text.
    if (std::string(row.out).ends_with(".h")) {
      run = RunFrconv({"palette", "out.fr"}, dir.path());
      EXPECT_EQ(run.out, row.expected);
    }
  }
}

// A file name that is no C name gives arrays that compile, and says so; --name gives its own.
TEST(FrconvPalette, ArraysAreNamedWithCNames) {
  TempDir dir;
  // The hyphen and the inner dot are both impossible in a C name, and the dot also tests that only
  // the last extension is taken off.
  WriteFileBytes(dir.Path("my-sprite.v2.png"), ReadFileBytes(PicturesDir() + "/convrgb.png"));
  // Needed by -C in the folder of the output, which is the working folder here.
  WriteFileBytes(dir.Path("format"), ReadFileBytes(PicturesDir() + "/format"));
  RunResult run = RunFrconv({"encode", "-q", "-C", "-m", "4", "--palette-out", "pal.h",
                             "my-sprite.v2.png"},
                            dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole of standard error is compared: the warning appears even under -q, and it appears
  // once although two arrays are named in this run.
  EXPECT_EQ(run.err, "frconv: my-sprite.v2.png: warning: \"my-sprite.v2\" is no C name; the "
                     "arrays are called my_sprite_v2 (--name gives another)\n");
  // The file keeps the picture's own name and only the array name is changed: my-sprite.v2.h holds
  // my_sprite_v2.
  const std::vector<uint8_t> header = ReadFileBytes(dir.Path("my-sprite.v2.h"));
  EXPECT_EQ(std::string(header.begin(), header.end()).rfind("my_sprite_v2 ", 0), 0u);
  const std::vector<uint8_t> palette = ReadFileBytes(dir.Path("pal.h"));
  EXPECT_NE(std::string(palette.begin(), palette.end()).find("my_sprite_v2_palette[16]"),
            std::string::npos);
  run = RunFrconv({"encode", "-q", "-C", "-m", "4", "--name", "hero", "-o", "x.fr",
                   "my-sprite.v2.png"},
                  dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // A name given by the user settles the matter, so no warning is left to print.
  EXPECT_EQ(run.err, "");
  // The arrays follow --name and not the output file: x.h begins with "hero".
  const std::vector<uint8_t> named = ReadFileBytes(dir.Path("x.h"));
  EXPECT_EQ(std::string(named.begin(), named.end()).rfind("hero ", 0), 0u);
  // The palette command names its array by --name too.
  ASSERT_EQ(RunFrconv({"encode", "-q", "-m", "4", "-o", "sprite.fr", "my-sprite.v2.png"},
                      dir.path()).status, 0);
  run = RunFrconv({"palette", "--name", "hero", "sprite.fr"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("const unsigned short hero_palette[16]"), std::string::npos) << run.out;
  run = RunFrconv({"encode", "--name", "9lives", "my-sprite.v2.png"}, dir.path());
  // A wrong argument ends with status 2, while a file that cannot be converted ends with 1. The
  // name is refused because it begins with a digit.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("frconv: encode: --name 9lives: a C name is letters, digits and _", 0),
            0u)
      << run.err;
}

// ---- standard streams, paths, output options -------------------------------------------

TEST(FrconvStreams, StandardInputAndOutputCarryTheSameBytesAsFiles) {
  TempDir dir;
  const std::string picture = PicturesDir() + "/convsprite.png";
  // The files made here by name are the reference for the rows below. They have to exist first, as
  // some rows read file.fr or send its bytes to standard input.
  ASSERT_EQ(RunFrconv({"encode", "-q", "-o", "file.fr", picture}, dir.path()).status, 0);
  const std::vector<uint8_t> fr = ReadFileBytes(dir.Path("file.fr"));
  ASSERT_EQ(RunFrconv({"decode", "-q", "-o", "file.png", "file.fr"}, dir.path()).status, 0);
  const std::vector<uint8_t> png = ReadFileBytes(dir.Path("file.png"));
  struct Row {
    // Each row needs at least four arguments, because the trace in the loop reads elements 2 and
    // 3.
    std::vector<std::string> arguments;
    std::vector<uint8_t> input;
    std::vector<uint8_t> out;  // standard output, or the file out.* when `file` is set
    const char* file;
  };
  // The rows put "-" in the place of the output, of the input and of both, for encode. For decode
  // they cover output and input one at a time.
  const Row rows[] = {
      {{"encode", "-o", "-", picture}, {}, fr, nullptr},
      {{"encode", "-q", "-o", "out.fr", "-"}, ReadFileBytes(picture), fr, "out.fr"},
      {{"encode", "-o", "-", "-"}, ReadFileBytes(picture), fr, nullptr},
      {{"decode", "-o", "-", "file.fr"}, {}, png, nullptr},
      {{"decode", "-q", "-o", "out.png", "-"}, fr, png, "out.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments[0] + " " + row.arguments[2] + " " + row.arguments[3] + " " +
                 row.arguments.back());
    // Both names are used by several rows. Removing them first makes sure that the file compared
    // below was written by this row and is no leftover.
    std::filesystem::remove(dir.Path("out.fr"));
    std::filesystem::remove(dir.Path("out.png"));
    const RunResult run = RunFrconv(row.arguments, dir.path(), row.input);
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard output must hold the file's bytes and nothing else, so the usual report line may
    // not be printed there even when -q is left out.
    if (row.file == nullptr) {
      EXPECT_EQ(Hex(std::vector<uint8_t>(run.out.begin(), run.out.end())), Hex(row.out));
    } else {
      EXPECT_EQ(Hex(ReadFileBytes(dir.Path(row.file))), Hex(row.out));
    }
  }
  // The last row leaves this file behind, and it would upset the folder listing at the end.
  std::filesystem::remove(dir.Path("out.png"));
  // info and palette read standard input too; nothing is left behind in the folder.
  RunResult run = RunFrconv({"info", "-"}, dir.path(), fr);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("(standard input): valid FR file\n", 0), 0u) << run.out;
  run = RunFrconv({"palette", "-o", "-", "-"}, dir.path(), fr);
  EXPECT_EQ(run.status, 0);
  // The array's name normally comes from the input file. Standard input has none, so "picture" is
  // used.
  EXPECT_NE(run.out.find("picture_palette[16]"), std::string::npos) << run.out;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"file.fr", "file.png"}));
}

// What is printed is what was written: native paths are bytes, split at '/' alone.
TEST(FrconvPaths, Utf8NamesAndDotNamesArePlacedAndReportedAsWritten) {
  // Four letters of two bytes each. The C name made from it has four underscores, not eight, so
  // letters are replaced as whole characters and not byte by byte.
  const std::string test = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";  // UTF-8 of a Cyrillic word
  struct Row {
    std::vector<std::string> arguments;  // after "encode -C -m 0"
    std::string written;                 // the header, in the working folder
    std::string names;                   // the name the template receives: a C name
  };
  // The rows show how the header's name comes about. Only the last extension is replaced, so
  // a.b.fr gives a.b.h; a leading dot begins no extension, so .fr stays whole and becomes .fr.h.
  // The name inside the header is then made from what is left, as in "a_b".
  const Row rows[] = {
      {{test + ".bmp"}, test + ".h", "____"},
      {{"-o", test + "/pic.fr", test + ".bmp"}, test + "/pic.h", "pic"},
      {{"-o", "dir/.fr", test + ".bmp"}, "dir/.fr.h", "_fr"},
      {{"-o", "dir/a.b.fr", test + ".bmp"}, "dir/a.b.h", "a_b"},
      {{"-d", test, test + ".bmp"}, test + "/" + test + ".h", "____"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written);
    TempDir dir;
    std::filesystem::copy_file(PicturesDir() + "/diag8.bmp", dir.Path(test + ".bmp"));
    std::filesystem::create_directories(dir.Path(test));
    std::filesystem::create_directories(dir.Path("dir"));
    // Only the folder that the header goes to has the template.
    const std::string folder = row.written.substr(0, row.written.find_last_of('/') + 1);
    // For a name without a slash find_last_of returns npos, and adding 1 wraps it to 0. The folder
    // is then empty and the template goes into the working folder.
    std::filesystem::copy_file(PicturesDir() + "/format", dir.Path(folder + "format"));
    std::vector<std::string> arguments = {"encode", "-C", "-m", "0"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const RunResult run = RunFrconv(arguments, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(FileExists(dir.Path(row.written)));
    const std::vector<uint8_t> header = ReadFileBytes(dir.Path(row.written));
    // Reads just enough of the header for the name and the three characters after it. The space
    // that follows the name keeps a longer name from passing.
    EXPECT_EQ(std::string(header.begin(), header.end()).substr(0, row.names.size() + 3),
              row.names + " 1 ");
    // The report must repeat both paths byte for byte as they were given or built, without escapes
    // or a changed separator. The size is taken from the file itself, so it does not depend on the
    // template's text.
    EXPECT_EQ(run.out, test + ".bmp -> " + row.written +
                           ": C source of mode 0 (two levels, black and white), 8 x 8 pixels, " +
                           std::to_string(header.size()) + " bytes\n");
  }
}

TEST(FrconvOutputs, OutputFolderIsMadeAndConflictsAreUsageErrors) {
  TempDir dir;
  const std::string picture = PicturesDir() + "/diag8.bmp";
  // Neither "new" nor "deeper" exists yet, so missing parent folders have to be made as well.
  RunResult run = RunFrconv({"encode", "-q", "-m", "0", "-d", "new/deeper", picture}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileExists(dir.Path("new/deeper/diag8.fr")));
  run = RunFrconv({"decode", "-q", "-d", "back", "new/deeper/diag8.fr"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileExists(dir.Path("back/diag8.png")));
  // A folder that cannot be made: named, with the reason.
  WriteFileBytes(dir.Path("plain"), {1});
  run = RunFrconv({"encode", "-q", "-m", "0", "-d", "plain/sub", picture}, dir.path());
  EXPECT_EQ(run.status, 1);
  // Only the part up to the colon is compared, since the reason behind it is worded by the system.
  EXPECT_EQ(run.err.rfind("frconv: " + picture + ": cannot make the output folder plain/sub: ", 0),
            0u)
      << run.err;

  // The .fr files named here do not exist. Since the expected messages speak only of the options,
  // these conflicts must be found before any input is opened.
  const std::vector<UsageErrorRow> rows = {
      {{"encode", "-o", "x.fr", "-d", "out", picture},
       "frconv: encode: --output and --output-dir exclude each other\n"},
      {{"decode", "-o", "x.png", "-d", "out", "a.fr"},
       "frconv: decode: --output and --output-dir exclude each other\n"},
      {{"decode", "-o", "x.png", "a.fr", "b.fr"}, "frconv: decode: --output takes one file only\n"},
      {{"decode", "-f", "bmp", "-o", "x.png", "a.fr"},
       "frconv: decode: --output x.png is no bmp file, as -f bmp asks\n"},
      {{"decode", "-o", "x.gif", "a.fr"},
       "frconv: decode: cannot tell the format from 'x.gif' (name it .png or .bmp, or give -f)\n"},
      {{"encode", picture, "-"}, "frconv: encode: standard input (-) can only be the one input\n"},
      {{"encode", "-"},
       "frconv: encode: reading standard input needs --output (a file, or - for standard "
       "output)\n"},
      {{"encode", "-C", "-o", "-", picture},
       "frconv: encode: C source needs a file for --output (its names and its \"format\" "
       "template come from there)\n"},
      {{"encode", "--palette-out", "pal.txt", picture},
       "frconv: encode: --palette-out pal.txt: name it .h (a C array) or .bin (raw bytes), or - "
       "for standard output\n"},
      {{"palette", "-o", "pal.txt", "a.fr"},
       "frconv: palette: --output pal.txt: name it .h (a C array) or .bin (raw bytes), or - for "
       "standard output\n"},
  };
  ExpectUsageErrors(rows, dir);
  // No "out" folder and none of the outputs named in the rows may appear, so a usage error has to
  // be reported before anything is created.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"back", "new", "plain"}));
}

TEST(FrconvOutputs, VerboseSaysWhatEachStepDidAndInfoQuietOnlySetsTheStatus) {
  TempDir dir;
  RunResult run = RunFrconv(
      {"encode", "-v", "-o", "x.fr", PicturesDir() + "/convsprite.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Each verbose line begins with the same prefix, which is put together once here.
  const std::string name = "frconv: " + PicturesDir() + "/convsprite.png: ";
  // Four lines in the order of the work: reading, ordering the palette, listing it, choosing the
  // mode. Entry 0 is transparent and the picture has a colour, which leads to mode 6.
  EXPECT_EQ(run.err,
            name + "read 8 x 8 pixels, a colour per pixel\n" + name +
                "2 palette entries used, entry 0 transparent; order: transparent first, then in "
                "order of first appearance\n" +
                name + "palette: transparent #FF0000\n" + name +
                "mode 6 (15 colours and transparent, bit planes): entry 0 is transparent and the "
                "picture has colours\n");
  // A signature and nothing more, so the file is recognised by its start but is too short for a
  // header.
  WriteFileBytes(dir.Path("bad.fr"), {'F', 'R'});
  // The first element spells out std::pair, which fixes the element type; the braced elements
  // after it are converted to that type.
  for (const auto& [file, status] : {std::pair{"x.fr", 0}, {"bad.fr", 1}, {"missing.fr", 1}}) {
    run = RunFrconv({"info", "-q", file}, dir.path());
    EXPECT_EQ(run.status, status) << file;
    // Both streams are joined, so the check fails if anything is printed on either of them, even
    // for a file that cannot be opened.
    EXPECT_EQ(run.out + run.err, "") << file;
  }
}

// Every option in --help is in the manual page and every option of the manual page in --help,
// in English and in Japanese; and the Japanese help leaves no paragraph in English.
TEST(FrconvManual, TheManualPagesAndHelpNameTheSameOptions) {
  // Collects the option names in a text by scanning for dashes. It is used on the manual pages and
  // on the help alike, so both are read by the same rules.
  const auto optionsOf = [](const std::string& text) {
    std::set<std::string> options;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      // A dash right after a letter or digit belongs to a word, as in "end-of-line", and starts no
      // option.
      const bool starts = text[i] == '-' && (i == 0 || !isalnum(static_cast<unsigned char>(text[i - 1])));
      if (!starts) continue;
      size_t end = i + 1;
      if (text[end] == '-') ++end;
      const size_t nameStart = end;
      // Inner dashes are part of the name, so --output-dir is read as one option.
      while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-'))
        ++end;
      // Nothing follows the dash or dashes: a lone "-" stands for a standard stream and is no
      // option.
      if (end == nameStart) continue;
      const std::string option = text.substr(i, end - i);
      // Short options are one letter; long ones a word.
      if ((end - nameStart == 1 && nameStart == i + 1) || (nameStart == i + 2 && end - nameStart > 1))
        options.insert(option);
      // Continues behind the option just read; the loop's own increment makes up for the 1.
      // Otherwise its second dash would be looked at again as the start of another option.
      i = end - 1;
    }
    return options;
  };
  struct Manual {
    const char* lang;  // as FRCONV_LANG takes it
    const char* file;
  };
  std::string helps[2];
  for (int i = 0; const Manual& language : {Manual{"en", "frconv.1"}, Manual{"ja", "frconv.ja.1"}}) {
    SCOPED_TRACE(language.file);
    const std::vector<uint8_t> page =
        ReadFileBytes(ToolsTestDir() + "/../../tools/frconv/" + language.file);
    // An unreadable or empty page is reported as such, before it turns into a long list of missing
    // options.
    ASSERT_FALSE(page.empty());
    // In roff a minus sign is written \-, and \fB, \fI, \fR switch the font.
    std::string manual(page.begin(), page.end());
    // Each replacement removes the backslash that was searched for, so the loop comes to an end.
    // Without this step "\-\-mode" would not be seen as --mode.
    for (size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.replace(at, 2, "-");
    // The three characters of a font switch become a space and not nothing. In "name\fB-v" the
    // dash would otherwise stand right after a letter and the option would be passed over.
    for (size_t at; (at = manual.find("\\f")) != std::string::npos;) manual.replace(at, 3, " ");
    setenv("FRCONV_LANG", language.lang, 1);
    const std::string help = helps[i++] = RunFrconv({"--help"}, ".").out;
    // Put back at once, before any assertion can leave the loop body, because the environment
    // belongs to the whole test process and the other tests expect English messages.
    setenv("FRCONV_LANG", "en", 1);
    // Comparing in both directions reports each missing option by name, which a plain comparison
    // of the two sets would not do.
    const std::set<std::string> inManual = optionsOf(manual), inHelp = optionsOf(help);
    for (const std::string& option : inHelp)
      EXPECT_TRUE(inManual.count(option)) << option << " is in --help but not in " << language.file;
    for (const std::string& option : inManual)
      EXPECT_TRUE(inHelp.count(option)) << option << " is in " << language.file << " but not in --help";
    // A guard for the collector itself: if it found nothing in either text, two empty sets would
    // agree and the loops above would pass.
    for (const char* option : {"--palette", "--palette-out", "--verbose", "-v", "--output-dir",
                               "--tileset", "--indexed"})
      EXPECT_TRUE(inHelp.count(option)) << option;
  }
  const std::string& english = helps[0];
  const std::string& japanese = helps[1];
  EXPECT_NE(japanese.find("使い方: frconv encode"), std::string::npos) << japanese;
  EXPECT_EQ(optionsOf(japanese), optionsOf(english));
  // A line of the English help with words in it (two or more beyond the options and names)
  // is not in the Japanese one.
  std::istringstream lines(english);
  // Lines are compared literally: a line of prose that turns up unchanged in the Japanese help has
  // not been translated.
  for (std::string line; std::getline(lines, line);) {
    int words = 0;
    for (size_t w = 0; w < line.size();) {
      // For the last word find returns npos, and the minimum turns that into the end of the line.
      const size_t stop = std::min(line.find(' ', w), line.size());
      const std::string word = line.substr(w, stop - w);
      // Counts plain lower-case words, with punctuation allowed. Options begin with a dash, and
      // names such as PNG or FILE with a capital, so they do not count, nor does the program's own
      // name. In "-o FILE write the result" the count is 3.
      words += word.size() >= 2 && islower(static_cast<unsigned char>(word[0])) &&
               word.find_first_not_of("abcdefghijklmnopqrstuvwxyz,.;:)") == std::string::npos &&
               word.rfind("frconv", 0) != 0;
      // Steps over one space. Several spaces in a row give empty words, which the length test
      // above does not count.
      w = stop + 1;
    }
    // Lines with fewer than two such words, such as a bare list of options, may well be the same
    // in both languages.
    if (words >= 2) {
      EXPECT_EQ(japanese.find(line), std::string::npos) << "in English only: " << line;
    }
  }
}

// ---- the command line ------------------------------------------------------------------

TEST(FrconvCommandLine, HelpVersionAndUsageErrors) {
  TempDir dir;
  RunResult run = RunFrconv({"--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: frconv encode"), std::string::npos);
  run = RunFrconv({"--version"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // The version text is joined to the literal by the preprocessor's neighbour, string
  // concatenation, so the macro has to be a string literal. Only the start of the output is
  // compared.
  EXPECT_EQ(run.out.rfind("frconv " FR_VERSION_TEXT, 0), 0u) << run.out;
  // Errors name an option by its long form even when the short one was typed, as the two -m and
  // --mode rows show. In "-qx" the known q is accepted and only x is complained about. The number
  // rows use values just outside the range: 65536 for a port, 0 for a width.
  const std::vector<UsageErrorRow> rows = {
      {{}, "frconv: no command given\n"},
      {{"paint"}, "frconv: unknown command 'paint'\n"},
      {{"encode"}, "frconv: encode: no picture given\n"},
      {{"encode", "-m", "3", "a.png"}, "frconv: unknown mode '3' (0, 1, 2, 4, 5, 6, 7 or auto)\n"},
      {{"encode", "-c", "Q", "a.png"}, "frconv: unknown channel 'Q' (R, G or B)\n"},
      {{"encode", "-o", "x.fr", "a.png", "b.png"},
       "frconv: encode: --output takes one picture only\n"},
      {{"decode", "-f", "gif", "a.fr"}, "frconv: unknown format 'gif' (png or bmp)\n"},
      {{"info", "--frobnicate", "a.fr"}, "frconv: info: unknown option: --frobnicate\n"},
      // What is wrong with an option, said for each way it can be wrong.
      {{"encode", "a.png", "--mode"}, "frconv: encode: --mode needs a value\n"},
      {{"encode", "a.png", "-m"}, "frconv: encode: --mode needs a value\n"},
      {{"encode", "--quiet=yes", "a.png"}, "frconv: encode: --quiet takes no value\n"},
      {{"encode", "-qx", "a.png"}, "frconv: encode: unknown option: -x\n"},
      {{"encode", "--pal", "p.txt", "a.png"},
       "frconv: encode: --pal could be --palette or --palette-out\n"},
      {{"decode", "--format=gif", "a.fr"}, "frconv: unknown format 'gif' (png or bmp)\n"},
      {{"listen", "--port", "65536"}, "frconv: listen: --port takes 1 to 65535\n"},
      {{"listen", "--count", "2x"}, "frconv: listen: --count takes 1 to 1000000000\n"},
      {{"render", "-w", "0", "t", "m", "p"}, "frconv: render: --width takes 1 to 255 cells\n"}};
  ExpectUsageErrors(rows, dir);
  // None of the input files named above exist in the folder, and no row may have created anything
  // in it.
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace fr::tooltest
