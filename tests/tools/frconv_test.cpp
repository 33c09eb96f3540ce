// frconv end to end, run as a user runs it: the pictures and choices of encode_cases.txt to
// their exact bytes from every file format the picture is kept in, FR files back to pictures
// as the import builds them, the refusals, and `info` on sound and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_codec.h"
#include "png_codec.h"
#include "test_support.h"
#include "tool_support.h"

namespace fr::tooltest {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
using tools::PalettePicture;

class EncodeTable : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, WritesTheExactBytesFromEveryPictureFile) {
  const EncodeCase& c = GetParam();
  const std::vector<std::string> pictures = PicturesOf(c.stem);
  ASSERT_FALSE(pictures.empty()) << c.stem;
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    TempDir dir;
    if (c.text) std::filesystem::copy_file(PicturesDir() + "/format", dir.Path("format"));
    std::vector<std::string> arguments = {"encode"};
    for (const std::string& option : FrconvOptionsFor(c.choice)) arguments.push_back(option);
    arguments.insert(arguments.end(), {"-o", dir.Path(c.stem + ".fr"), picture});
    const RunResult run = RunFrconv(arguments, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = dir.Path(c.stem + (c.text ? ".h" : ".fr"));
    ASSERT_TRUE(FileExists(written)) << run.out;
    EXPECT_EQ(Hex(ReadFileBytes(written)), Hex(c.expected));
    // Nothing else is left behind: no temporary file, and no FR file beside a C header.
    EXPECT_EQ(dir.Entries().size(), c.text ? 2u : 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTable, testing::ValuesIn(LoadEncodeCases()),
                         [](const testing::TestParamInfo<EncodeCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---- pictures as drawing programs export them ------------------------------------------

PalettePicture ReadBack(const std::string& path);

class ConvertTable : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTable, EveryFormGivesTheSameEntriesIndicesAndBytes) {
  const ConvertCase& c = GetParam();
  const std::vector<std::string> pictures = PicturesOf(c.stem);
  ASSERT_FALSE(pictures.empty()) << c.stem;
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    TempDir dir;
    std::vector<std::string> arguments = {"encode", "-v"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"-o", dir.Path("out.fr"), picture});
    RunResult run = RunFrconv(arguments, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Hex(ReadFileBytes(dir.Path("out.fr"))), Hex(c.expected));
    EXPECT_NE(run.err.find(": palette: " + c.palette + "\n"), std::string::npos) << run.err;

    run = RunFrconv({"decode", "-q", "-o", "back.png", "out.fr"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const PalettePicture back = ReadBack(dir.Path("back.png"));
    const int32_t width = c.indices.size() < 8 * 8 ? int32_t(c.indices.size()) : 8;
    std::string indices;
    for (size_t i = 0; i < c.indices.size(); ++i)
      indices += "0123456789ABCDEF"[back.At(int32_t(i) % width, int32_t(i) / width) & 15];
    EXPECT_EQ(indices, c.indices);
    EXPECT_EQ(back.indexZeroTransparent, c.palette.starts_with("transparent"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertTable, testing::ValuesIn(LoadConvertCases()),
                         [](const testing::TestParamInfo<ConvertCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(FrconvEncode, SeveralPicturesInOneCallGoToTheOutputFolder) {
  TempDir dir;
  const RunResult run =
      RunFrconv({"encode", "-m", "4", "-d", dir.path(), PicturesDir() + "/colour16.png",
                 PicturesDir() + "/diag8.bmp", PicturesDir() + "/pad13x10.bmp"},
                dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"colour16.fr", "diag8.fr", "pad13x10.fr"}));
  EXPECT_EQ(ReadFileBytes(dir.Path("pad13x10.fr")).size(), 48u + 4 * 32);
  EXPECT_NE(run.out.find("pad13x10.fr: mode 4"), std::string::npos) << run.out;
}

// Grey modes only for pictures whose used entries are all grey; ramp4's entries are colours.
TEST(FrconvEncode, AutoModeIsTheSmallestThatKeepsEveryIndex) {
  struct Row {
    const char* picture;
    uint8_t mode;
  };
  for (const Row& row :
       {Row{"mono8.bmp", 0}, Row{"diag8.png", 0}, Row{"ramp4.png", 4}, Row{"colour16.bmp", 4},
        Row{"index16.png", 4}}) {
    TempDir dir;
    const RunResult run =
        RunFrconv({"encode", "-o", "out.fr", PicturesDir() + "/" + row.picture}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.Path("out.fr")).at(10), row.mode) << row.picture;
  }
}

// Each refusal: one line naming the file, exit status 1, and nothing written.
TEST(FrconvEncode, RefusalsNameTheFileAndWriteNothing) {
  struct Row {
    const char* picture;
    std::vector<std::string> options;
    const char* message;
  };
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.picture);
    TempDir dir;
    const std::string picture = PicturesDir() + "/" + row.picture;
    std::vector<std::string> arguments = {"encode", "-d", dir.path()};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(picture);
    const RunResult run = RunFrconv(arguments, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("frconv: " + picture + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(FrconvEncode, AFailedWriteLeavesNothingBehind) {
  // The destination is a folder that holds a file: the finished file cannot take its place.
  TempDir dir;
  const std::string out = dir.Path("kept.fr");
  std::filesystem::create_directory(out);
  WriteFileBytes(out + "/inside", {1, 2, 3});
  const RunResult run =
      RunFrconv({"encode", "-m", "0", "-o", out, PicturesDir() + "/diag8.bmp"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write " + out), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(out + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.fr"});
}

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
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  PalettePicture picture;
  std::string error;
  const bool ok = path.ends_with(".png")
                      ? tools::ReadPng(bytes.data(), bytes.size(), picture, error)
                      : tools::ReadBmp(bytes.data(), bytes.size(), picture, error);
  EXPECT_TRUE(ok) << error;
  return picture;
}

TEST(FrconvDecode, EveryModeComesBackWithTheSameIndicesAsTheImportBuildsThem) {
  struct Row {
    const char* picture;
    int mode;
    uint8_t bits;
  };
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
      const RunResult run = RunFrconv({"decode", "-f", format, "x.fr"}, dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
      const PalettePicture original = ReadBack(source);
      const PalettePicture loaded = ReadBack(dir.Path(std::string("x.") + format));
      // Whole tiles, the added pixels index 0; a 256-entry palette.
      ASSERT_EQ(loaded.width, (original.width + 7) / 8 * 8);
      ASSERT_EQ(loaded.height, (original.height + 7) / 8 * 8);
      ASSERT_EQ(loaded.palette.size(), 256u);
      for (int y = 0; y < loaded.height; ++y)
        for (int x = 0; x < loaded.width; ++x) {
          const uint8_t want = x < original.width && y < original.height ? original.At(x, y) : 0;
          ASSERT_EQ(loaded.At(x, y), want) << x << "," << y;
        }
      for (size_t i = 0; i < 256; ++i) {
        RgbQuad want{0, 0, 0, 0};
        const RgbQuad c = i < original.palette.size() ? original.palette[i] : RgbQuad{0, 0, 0, 0};
        if (row.bits == 4 && i < 16) {
          want = RgbQuad{uint8_t(c.rgbBlue >> 4 << 4 | c.rgbBlue >> 4),
                         uint8_t(c.rgbGreen >> 4 << 4 | c.rgbGreen >> 4),
                         uint8_t(c.rgbRed >> 4 << 4 | c.rgbRed >> 4), 0};
        } else if (row.bits < 4 && i < 4) {
          want = RgbQuad{c.rgbRed, c.rgbRed, c.rgbRed, 0};
        }
        if (row.mode == 2 && i == 0) want = RgbQuad{0, 255, 0, 0};  // the transparent entry, green
        ASSERT_EQ(std::vector<uint8_t>({loaded.palette[i].rgbRed, loaded.palette[i].rgbGreen,
                                        loaded.palette[i].rgbBlue}),
                  std::vector<uint8_t>({want.rgbRed, want.rgbGreen, want.rgbBlue}))
            << "entry " << i;
      }
    }
  }
}

TEST(FrconvDecode, FilesTheImportRefusesAreNamedWithTheReason) {
  TempDir dir;
  ASSERT_EQ(RunFrconv({"encode", "-q", "-m", "1", "-o", "good.fr", PicturesDir() + "/ramp4.bmp"},
                      dir.path())
                .status,
            0);
  std::vector<uint8_t> bytes = ReadFileBytes(dir.Path("good.fr"));
  bytes.push_back(0);
  WriteFileBytes(dir.Path("long.fr"), bytes);
  bytes[10] = 3;
  WriteFileBytes(dir.Path("mode3.fr"), bytes);
  WriteFileBytes(dir.Path("other.fr"), {'B', 'M', 0, 0});
  struct Row {
    const char* file;
    const char* message;
  };
  for (const Row& row :
       {Row{"long.fr",
            "mode 1 (four grey levels), 1 x 1 tiles, 33 bytes: damaged, the header needs 32"},
        Row{"mode3.fr", "not an FR file (mode 3)"},
        Row{"other.fr", "not an FR file (no \"FR\" signature)"},
        Row{"missing.fr", "cannot open the file"}}) {
    const RunResult run = RunFrconv({"decode", row.file}, dir.path());
    EXPECT_EQ(run.status, 1) << row.file;
    EXPECT_EQ(run.err, std::string("frconv: ") + row.file + ": " + row.message + "\n");
  }
  EXPECT_FALSE(FileExists(dir.Path("long.png")));
  EXPECT_FALSE(FileExists(dir.Path("mode3.png")));
}

// ---- info ------------------------------------------------------------------------------

TEST(FrconvInfo, ExplainsADamagedFileAndExitsWithOne) {
  TempDir dir;
  ASSERT_EQ(RunFrconv({"encode", "-q", "-m", "7", "-o", "pic.fr", PicturesDir() + "/pad13x10.bmp"},
                      dir.path())
                .status,
            0);
  RunResult run = RunFrconv({"info", "pic.fr"}, dir.path());
  EXPECT_EQ(run.status, 0);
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
            "  length        176 bytes expected, 176 bytes actual\n");

  std::vector<uint8_t> bytes = ReadFileBytes(dir.Path("pic.fr"));
  bytes.resize(bytes.size() - 32);
  WriteFileBytes(dir.Path("short.fr"), bytes);
  run = RunFrconv({"info", "short.fr"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "short.fr: damaged: 144 bytes, but its header needs 176 (32 bytes missing)");
  EXPECT_NE(
      run.out.find("  length        176 bytes expected, 144 bytes actual (32 bytes missing)\n"),
      std::string::npos);

  WriteFileBytes(dir.Path("cut.fr"), {'F', 'R', 'B', 'M', 0, 0, 0, 0, 2});
  run = RunFrconv({"info", "cut.fr", "pic.fr"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "cut.fr: damaged: 9 bytes, but its header needs 16 (7 bytes missing)");
  EXPECT_NE(run.out.find("\npic.fr: valid FR file\n"), std::string::npos) << run.out;

  WriteFileBytes(dir.Path("mode8.fr"), {'F', 'R', 'B', 'M', 0, 0, 0, 0, 1, 1, 8, 0, 0, 0, 0, 0});
  run = RunFrconv({"info", "mode8.fr"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "mode8.fr: not an FR file: mode 8 is not an FR mode (0, 1, 2, 4, 5, 6, 7)");
}

// ---- the command line ------------------------------------------------------------------

TEST(FrconvCommandLine, HelpVersionAndUsageErrors) {
  TempDir dir;
  RunResult run = RunFrconv({"--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: frconv encode"), std::string::npos);
  run = RunFrconv({"--version"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("frconv 2.11", 0), 0u) << run.out;
  struct Row {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Row rows[] = {
      {{}, "frconv: no command given\n"},
      {{"paint"}, "frconv: unknown command 'paint'\n"},
      {{"encode"}, "frconv: encode: no picture given\n"},
      {{"encode", "-m", "3", "a.png"}, "frconv: unknown mode '3' (0, 1, 2, 4, 5, 6, 7 or auto)\n"},
      {{"encode", "-c", "Q", "a.png"}, "frconv: unknown channel 'Q' (R, G or B)\n"},
      {{"encode", "-o", "x.fr", "a.png", "b.png"},
       "frconv: encode: --output takes one picture only\n"},
      {{"decode", "-f", "gif", "a.fr"}, "frconv: unknown format 'gif' (png or bmp)\n"},
      {{"info", "--frobnicate", "a.fr"}, "frconv: info: unknown option: --frobnicate\n"}};
  for (const Row& row : rows) {
    run = RunFrconv(row.arguments, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.message);
  }
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace fr::tooltest
