/*
 * Saves small pictures as C source and compares the resulting header text and the folder's
 * contents exactly. Most tests go through the fixture: a template named "format" is written into a
 * temporary folder, Save runs EncodeImage on a destination there, and the header is read back from
 * the same folder. The destination itself only supplies the folder and the base name; what appears
 * on disk is the .h file. One PosixPlatform serves all saves of a test, so its call counts add up,
 * and it can be told to fail a chosen call. Tests that save usually end by checking that the
 * platform holds nothing, after failures as well as successes.
 */
#include "csource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "encode.h"
#include "expected_messages.h"
#include "frsave_texts.h"
#include "platform_posix.h"
#include "csource_cases.h"
#include "test_support.h"

namespace fr {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::TestPicture;
using Bytes = std::vector<uint8_t>;

using test::CSourceTileCase;
using test::CSourceTileCases;
using test::kSixConversions;
using test::kZeroLine;
using test::TileLine;

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Copies by length, not up to a NUL, so a template with a zero byte inside reaches the disk whole.
void WriteText(const std::string& path, const std::string& text) {
  test::WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

// The folder part ends at the last backslash, slash or drive colon, and the extension starts at
// the last dot after it. So the dot in "C:\dir.d\pic" cuts nothing, and "a.b.FR" keeps "a.b" as
// its base name.
TEST(CSourcePathsTest, DerivedFromTheDestination) {
  const struct {
    std::string path, templatePath, outputPath, baseName;
  } cases[] = {
      {"C:\\dir\\sub\\pic.FR", "C:\\dir\\sub\\format", "C:\\dir\\sub\\pic.h", "pic"},
      {"C:\\dir\\pic", "C:\\dir\\format", "C:\\dir\\pic.h", "pic"},
      {"C:\\dir\\a.b.FR", "C:\\dir\\format", "C:\\dir\\a.b.h", "a.b"},
      {"pic.FR", "format", "pic.h", "pic"},
      {"C:pic.fr", "C:format", "C:pic.h", "pic"},
      {"d:/work/tiles/pic.fr", "d:/work/tiles/format", "d:/work/tiles/pic.h", "pic"},
      {"C:\\dir.d\\pic", "C:\\dir.d\\format", "C:\\dir.d\\pic.h", "pic"},
      {"C:\\dir\\pic.h", "C:\\dir\\format", "C:\\dir\\pic.h", "pic"},
      // "ソ" and "表" end in the byte 0x5C, which is no backslash here.
      // "C:\ソフト\pic.fr", "C:\ソフト\format", "C:\ソフト\pic.h"
      {"C:\\\x83\x5C\x83\x74\x83\x67\\pic.fr", "C:\\\x83\x5C\x83\x74\x83\x67\\format",
       "C:\\\x83\x5C\x83\x74\x83\x67\\pic.h", "pic"},
      // "C:\dir\表.fr", "C:\dir\表.h", "表"
      {"C:\\dir\\\x95\x5C.fr", "C:\\dir\\format", "C:\\dir\\\x95\x5C.h", "\x95\x5C"},
      // "C:\dir\ソ", "C:\dir\ソ.h", "ソ"
      {"C:\\dir\\\x83\x5C", "C:\\dir\\format", "C:\\dir\\\x83\x5C.h", "\x83\x5C"},
      {"/tmp/x/pic.fr", "/tmp/x/format", "/tmp/x/pic.h", "pic"},
  };
  for (const auto& c : cases) {
    CSourcePaths paths;
    ASSERT_TRUE(ComposeCSourcePaths(c.path.c_str(), paths)) << c.path;
    EXPECT_EQ(paths.templatePath, c.templatePath) << c.path;
    EXPECT_EQ(paths.outputPath, c.outputPath) << c.path;
    EXPECT_EQ(paths.baseName, c.baseName) << c.path;
  }
}

// The limit is 259 bytes for each derived path, and either one can break it alone.
TEST(CSourcePathsTest, RefusedWhenAPathWouldNotFit) {
  const std::string folder = "C:\\" + std::string(249, 'd') + "\\";  // 253 bytes
  CSourcePaths paths;
  EXPECT_TRUE(ComposeCSourcePaths((folder + "a.fr").c_str(), paths));  // "format": 259 bytes
  EXPECT_EQ(std::string(paths.templatePath).size(), 259u);
  // 254 bytes of folder: with "format" that makes 260, while "a.h" would end at 257.
  const std::string longer = "C:\\" + std::string(250, 'd') + "\\";
  EXPECT_FALSE(ComposeCSourcePaths((longer + "a.fr").c_str(), paths));  // only "format" is too long
  // With no extension to replace, ".h" is added: 253 + 7 + 2 = 262 bytes, though the template path
  // still fits at 259.
  EXPECT_FALSE(ComposeCSourcePaths((folder + "abcdefg").c_str(), paths));  // only the header
  EXPECT_FALSE(ComposeCSourcePaths(("C:\\" + std::string(300, 'p') + ".fr").c_str(), paths));
}

class CSourceTest : public testing::Test {
 protected:
  // Goes through EncodeImage rather than WriteCSource, so the picture's conversion into tiles is
  // tested along with the text.
  EncodeStatus Save(TestPicture& picture, FrMode mode, const std::string& destination) {
    FixedSaveOptions source(OptionsFor(mode, GreyChannel::Red, true));
    SaveOptions options{};
    return EncodeImage(destination.c_str(), &picture.image, source, options, platform);
  }
  EncodeStatus Save(TestPicture& picture, FrMode mode) { return Save(picture, mode, dest); }
  // Reads pic.h whatever was saved last, so it suits only destinations in this folder whose base
  // name is "pic"; other tests read their file themselves.
  std::string Header() { return AsText(ReadFileBytes(dir.Path("pic.h"))); }

  // Must stay declared before dest, whose initialiser calls dir.Path: members are initialised in
  // the order of declaration.
  TempDir dir;
  std::string dest = dir.Path("pic.fr");
  PosixPlatform platform;
};

TEST_F(CSourceTest, ThirteenByTenMonoPictureWithTheSixConversions) {
  WriteText(dir.Path("format"), kSixConversions);
  // Neither side is a multiple of 8, so the picture needs 2 by 2 tiles. Pixels (0,0) to (7,7) of
  // the diagonal fall in the first tile, (8,8) and (9,9) in the fourth.
  TestPicture picture(13, 10);
  for (int i = 0; i < 10; ++i) picture.Set(i, i, 1);  // crosses into the bottom right tile
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
  EXPECT_EQ(Header(), test::ThirteenByTenDiagonalHeader());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, TileValuesForEveryElementKind) {
  WriteText(dir.Path("format"), kSixConversions);
  // Each round overwrites the same pic.h, so the loop also relies on a save replacing an earlier
  // header completely.
  for (const CSourceTileCase& c : CSourceTileCases()) {
    TestPicture picture(8, 8);
    picture.Fill(c.pixel);
    ASSERT_EQ(Save(picture, c.mode), EncodeStatus::Written) << int{c.mode};
    EXPECT_EQ(Header(), "pic 1 pic 1 " + c.typeName + " pic\r\n" + c.line + "\r\n};\r\n")
        << int{c.mode};
  }
  test::ExpectNothingLeft(platform);
}

// The first number in the opening line is the count of tiles across, the second the count down.
// The extra line ending follows each row of tiles, the last one included.
TEST_F(CSourceTest, TileRowsAreSeparatedByAnEmptyLine) {
  WriteText(dir.Path("format"), kSixConversions);
  TestPicture wide(16, 8);
  ASSERT_EQ(Save(wide, FR_MONO2), EncodeStatus::Written);
  EXPECT_EQ(Header(), "pic 2 pic 1 char pic\r\n" + kZeroLine + kZeroLine + "\r\n};\r\n");
  TestPicture tall(8, 16);
  ASSERT_EQ(Save(tall, FR_MONO2), EncodeStatus::Written);
  EXPECT_EQ(Header(), "pic 1 pic 2 char pic\r\n" + kZeroLine + "\r\n" + kZeroLine + "\r\n};\r\n");
  // Tiles in walk order: the marked pixel of each tile tells it apart.
  TestPicture grid(24, 16);
  // Tile t gets its mark in its top row at column t. For t = 4 that is x = 1 * 8 + 4 = 12, y = 8,
  // and since the leftmost pixel is the highest bit, the tile's first byte is 0x80 >> 4 = 0x08.
  for (int t = 0; t < 6; ++t) grid.Set((t % 3) * 8 + t, (t / 3) * 8, 1);
  ASSERT_EQ(Save(grid, FR_MONO2), EncodeStatus::Written);
  std::string expected = "pic 3 pic 2 char pic\r\n";
  for (int t = 0; t < 6; ++t) {
    char first[8];
    std::snprintf(first, sizeof first, "0x%.2X", 0x80 >> t);
    expected += TileLine({first, "0x00", "0x00", "0x00", "0x00", "0x00", "0x00", "0x00"});
    // True after t = 2 and t = 5, the ends of the two rows of tiles.
    if (t % 3 == 2) expected += "\r\n";
  }
  EXPECT_EQ(Header(), expected + "};\r\n");
  test::ExpectNothingLeft(platform);
}

// The values are filled in a fixed order: name, tiles across, name, tiles down, type, name. In the
// last case the second %s stands where a number is due, so it is copied as it is, like the
// conversions that are not plain %s or %d.
TEST_F(CSourceTest, TemplateTextLimits) {
  TestPicture picture(8, 8);
  // The template supplies only the opening text; the tile values and the closing brace follow even
  // when it is empty.
  const std::string tail = kZeroLine + "\r\n};\r\n";
  const std::string a997(997, 'a');
  // A zero byte ends the template, and the length 12 is passed so that std::string keeps what
  // follows it. At most 998 bytes are used: 997 letters leave room for the "%" alone, which is
  // then plain text, while 996 letters leave room for a whole "%s".
  const struct {
    std::string templateText, opening;
  } cases[] = {
      {"", ""},
      {std::string("%s\0%d rest\r\n", 12), "pic"},
      {a997 + "%s", a997 + "%"},                        // cut at 998, inside a conversion
      {a997 + "%s" + std::string(5000, 'z'), a997 + "%"},
      {std::string(996, 'a') + "%s", std::string(996, 'a') + "pic"},
      // "表示\r\n%s\t%d\n", "表示\r\npic\t1\n"
      {"\x95\x5C\x8E\xA6\r\n%s\t%d\n", "\x95\x5C\x8E\xA6\r\npic\t1\n"},
      {"%n%p%lld%*d%f%s%s%s", "%n%p%lld%*d%fpic%s%s"},
  };
  for (const auto& c : cases) {
    WriteText(dir.Path("format"), c.templateText);
    ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
    EXPECT_EQ(Header(), c.opening + tail) << c.templateText.substr(0, 40);
  }
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, DestinationsWithoutExtensionOrWithSeveralDots) {
  WriteText(dir.Path("format"), "%s\r\n");
  TestPicture picture(8, 8);
  ASSERT_EQ(Save(picture, FR_MONO2, dir.Path("noext")), EncodeStatus::Written);
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("noext.h"))), "noext\r\n" + kZeroLine + "\r\n};\r\n");
  ASSERT_EQ(Save(picture, FR_MONO2, dir.Path("a.b.FR")), EncodeStatus::Written);
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("a.b.h"))), "a.b\r\n" + kZeroLine + "\r\n};\r\n");
  // Both saves share one template, and no file is made under the destination names "noext" and
  // "a.b.FR".
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.b.h", "format", "noext.h"}));
  test::ExpectNothingLeft(platform);
}

// Were the 0x5C in the base name taken for a backslash, the base name would be empty and the
// template would be sought under a name starting with the bytes 0x95 0x5C.
TEST_F(CSourceTest, DoubleByteFolderAndBaseName) {
  // "ソフト" (0x83 0x5C ...) as a folder, and "表" (0x95 0x5C) as a base name.
  // "ソフト"
  const std::string folder = dir.Path("\x83\x5C\x83\x74\x83\x67");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteText(folder + "/format", "%s\r\n");
  TestPicture picture(8, 8);
  // "/表.fr"
  ASSERT_EQ(Save(picture, FR_MONO2, folder + "/\x95\x5C.fr"), EncodeStatus::Written);
  // "/表.h", "表\r\n"
  EXPECT_EQ(AsText(ReadFileBytes(folder + "/\x95\x5C.h")),
            "\x95\x5C\r\n" + kZeroLine + "\r\n};\r\n");
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, NoFolderPartUsesTheCurrentFolder) {
  WriteText(dir.Path("format"), "%s %d\r\n");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  TestPicture picture(8, 8);
  const EncodeStatus status = Save(picture, FR_MONO2, "pic.FR");
  // The current folder belongs to the whole process, so it is restored before the status is
  // asserted; a failed assertion ahead of this would leave later tests in the temporary folder.
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_EQ(status, EncodeStatus::Written);
  EXPECT_EQ(Header(), "pic 1\r\n" + kZeroLine + "\r\n};\r\n");
  test::ExpectNothingLeft(platform);
}

// POSIX lets a folder be opened for reading, so a successful open alone does not prove that there
// is a template; the second half of the test covers that.
TEST_F(CSourceTest, NoTemplateCreatesNothing) {
  TestPicture picture(8, 8);
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::TemplateMissing);
  EXPECT_STREQ(MessageFor(EncodeStatus::TemplateMissing), FRSAVE_TEMPLATE_MISSING_MESSAGE);
  EXPECT_TRUE(dir.Entries().empty());
  // A folder named format is no template either, and an earlier header stays as it was.
  ASSERT_EQ(mkdir(dir.Path("format").c_str(), 0755), 0);
  WriteText(dir.Path("pic.h"), "earlier");
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::TemplateMissing);
  EXPECT_EQ(Header(), "earlier");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, TooLongADestinationIsRefusedBeforeAnyFileIsOpened) {
  WriteText(dir.Path("format"), kSixConversions);
  TestPicture picture(8, 8);
  // A destination just within the limit is written; one beyond it is refused before any file
  // is opened.
  const std::string base(PATH_LIMIT - dir.path().size() - 1 - 4, 'p');
  ASSERT_EQ(Save(picture, FR_MONO2, dir.Path(base + ".fr")), EncodeStatus::Written);
  ASSERT_EQ(Save(picture, FR_MONO2, dir.Path(std::string(PATH_LIMIT, 'p') + ".fr")),
            EncodeStatus::PathTooLong);
  // The one open belongs to the first save; the refused save added none.
  EXPECT_EQ(platform.CallCount(PlatformCall::OpenRead), 1);
  EXPECT_STREQ(MessageFor(EncodeStatus::PathTooLong), FRSAVE_PATH_TOO_LONG_MESSAGE);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", base + ".h"}));
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, TemplateNearThePathLimit) {
  // A folder so long that folder + "/format" is 260 bytes, one more than fits, while the
  // destination folder + "/a.fr" and the header folder + "/a.h" still fit.
  const size_t folderLength = PATH_LIMIT - 7;
  // With a limit of 260 the folder is 253 bytes, so "/format" makes 260, "/a.fr" 258 and "/a.h"
  // 257.
  const std::string folder =
      dir.path() + "/" + std::string(folderLength - dir.path().size() - 1, 'f');
  ASSERT_EQ(folder.size(), folderLength);
  // The folder really exists but holds no template, so a save that got as far as looking for one
  // would report TemplateMissing instead.
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  TestPicture picture(8, 8);
  EXPECT_EQ(Save(picture, FR_MONO2, folder + "/a.fr"), EncodeStatus::PathTooLong);
  EXPECT_EQ(platform.CallCount(PlatformCall::OpenRead), 0);
  EXPECT_EQ(platform.CallCount(PlatformCall::CreateBeside), 0);
  test::ExpectNothingLeft(platform);
}

// Every way the header can fail to reach the disk: the earlier header stays whole, no
// temporary file is left behind, and nothing leaks.
TEST_F(CSourceTest, FailedWritesKeepTheEarlierHeader) {
  WriteText(dir.Path("format"), kSixConversions);
  TestPicture picture(256, 256);  // 1024 tiles: many pieces to write
  for (int i = 0; i < 256; ++i) picture.Set(i, i, 1);
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
  const std::string complete = Header();
  // Must be read after exactly one save, because the count runs over the platform's whole life.
  const int writesPerHeader = platform.CallCount(PlatformCall::Write);
  // More than two writes make the first, second and last write three different calls in the table
  // below.
  ASSERT_GT(writesPerHeader, 2);

  const struct {
    const char* what;
    PlatformCall call;
    int nth;
  } cases[] = {
      {"create", PlatformCall::CreateBeside, 1},
      {"first write", PlatformCall::Write, 1},
      {"second write", PlatformCall::Write, 2},
      {"last write", PlatformCall::Write, writesPerHeader},
      {"commit", PlatformCall::Commit, 1},
  };
  for (const auto& c : cases) {
    WriteText(dir.Path("pic.h"), "earlier");
    // The nth call is counted from here, not from the platform's start: the save above has already
    // written many times, yet 1 means the next write.
    platform.FailNth(c.call, c.nth);
    EXPECT_EQ(Save(picture, FR_MONO2), EncodeStatus::CannotWrite) << c.what;
    platform.FailNth(c.call, 0);
    EXPECT_EQ(Header(), "earlier") << c.what;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"})) << c.what;
    test::ExpectNothingLeft(platform);
  }
  EXPECT_STREQ(MessageFor(EncodeStatus::CannotWrite), test::kCannotWriteSjis);

  // On Linux this device opens normally and fails writes with "no space left", so here the error
  // comes from the system instead of being injected.
  platform.writesGoTo = "/dev/full";
  EXPECT_EQ(Save(picture, FR_MONO2), EncodeStatus::CannotWrite);
  platform.writesGoTo.clear();
  EXPECT_EQ(Header(), "earlier");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));

  // The whole header still replaces the earlier one once the disk takes it.
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
  EXPECT_EQ(Header(), complete);
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, AnUnreplaceableHeaderIsReported) {
  WriteText(dir.Path("format"), kSixConversions);
  ASSERT_EQ(mkdir(dir.Path("pic.h").c_str(), 0755), 0);  // a folder where the header goes
  TestPicture picture(8, 8);
  EXPECT_EQ(Save(picture, FR_MONO2), EncodeStatus::CannotWrite);
  // Both entries were there before the save, so the listing shows that no temporary file stayed
  // behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
  test::ExpectNothingLeft(platform);
  // A destination folder that does not exist.
  EXPECT_EQ(Save(picture, FR_MONO2, dir.Path("missing/pic.fr")), EncodeStatus::TemplateMissing);
  test::ExpectNothingLeft(platform);
}

TEST_F(CSourceTest, UnwritableFolderWithATemplate) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  WriteText(dir.Path("format"), kSixConversions);
  // Reading and searching stay allowed, so the template is still found and only creating a file
  // fails.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  TestPicture picture(8, 8);
  const EncodeStatus status = Save(picture, FR_MONO2);
  // Write permission comes back before anything is checked, since files cannot be removed from a
  // folder without it.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(status, EncodeStatus::CannotWrite);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"format"});
  test::ExpectNothingLeft(platform);
}

// WriteCSource on its own leaves the work buffer to its caller on every path, and reads it only.
TEST_F(CSourceTest, TheWorkBufferStaysTheCallersOnEveryPath) {
  // EXPECT is used inside because gtest's ASSERT macros return without a value, which a lambda
  // returning a status does not allow.
  auto run = [&](const std::string& destination) {
    // One 8 by 8 tile of Long elements: 8 rows of 4 bytes. Nothing fills the block, so the check
    // for zeros below relies on it arriving zeroed.
    auto* work = static_cast<uint8_t*>(platform.AllocHostBlock(32));
    EXPECT_EQ(platform.LiveHostBlocks(), 1);
    const EncodeStatus status =
        WriteCSource(destination.c_str(), work, 8, 8, ElementKind::Long, platform);
    EXPECT_EQ(platform.LiveHostBlocks(), 1);
    EXPECT_TRUE(std::all_of(work, work + 32, [](uint8_t byte) { return byte == 0; }));
    platform.FreeHostBlock(work);
    return status;
  };
  // The runs go from the earliest exit to success, and their order matters: the template is
  // missing until it is written after the second run, and the armed failure is used up by the
  // third, so the fourth succeeds.
  EXPECT_EQ(run(dir.Path(std::string(300, 'p'))), EncodeStatus::PathTooLong);
  EXPECT_EQ(run(dest), EncodeStatus::TemplateMissing);
  WriteText(dir.Path("format"), "%5$s %s %d %s %d %s %s\r\n");
  platform.FailNth(PlatformCall::CreateBeside, 1);
  EXPECT_EQ(run(dest), EncodeStatus::CannotWrite);
  EXPECT_EQ(run(dest), EncodeStatus::Written);
  // The positional "%5$s" is copied unchanged and uses up no value, so the plain %s after it still
  // receives the name.
  EXPECT_EQ(Header(), "%5$s pic 1 pic 1 long pic\r\n" +
                          TileLine(std::vector<std::string>(8, "0x00000000")) + "\r\n};\r\n");
  test::ExpectNothingLeft(platform);
}

}  // namespace
}  // namespace fr
