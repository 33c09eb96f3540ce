// The C header through the real frsave.dll under Wine: C source chosen in the save dialog, the
// "format" template beside the destination.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "csource_cases.h"
#include "expected_messages.h"
#include "save_mode_choices.h"
#include "test_picture.h"
#include "win_support.h"

namespace fr::wintest {
namespace {

using test::kCannotWriteSjis;
using test::TestPicture;

// Code page 932 bytes, written out so that the test does not share the build's conversion.
constexpr char kTemplateMissingSjis[] =
    "\x66\x6f\x72\x6d\x61\x74\x20\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x95\xdb\x91\xb6\x90\xe6"
    "\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xc9\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82"
    "\xf1";
constexpr char kSoftSjis[] = "\x83\x5C\x83\x74\x83\x67";  // "ソフト": 0x5C as a second byte

using test::CSourceTileCase;
using test::CSourceTileCases;
using test::kSixConversions;
using test::kZeroLine;
using test::TileLine;

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
void WriteText(const std::string& path, const std::string& text) {
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class CSourceWinTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { plugin = LoadPlugin("frsave.dll"); }

  // Saves through the dialog as a user would: the mode, the packed box when asked for, the
  // C-source box, OK. Returns the result of _DPEncode; `dialogSeen` tells whether a dialog
  // was there to drive.
  int SaveAsCSource(TestPicture& picture, int modeId, bool packed, const std::string& path) {
    std::atomic<bool> seen{false};
    int result;
    {
      DialogWatcher watcher([&](HWND dialog) {
        seen = true;
        SendMessageA(GetDlgItem(dialog, modeId), BM_CLICK, 0, 0);
        if (packed) SendMessageA(GetDlgItem(dialog, IDC_PACKED), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, IDC_CSOURCE), BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      });
      result = plugin.encode(path.c_str(), &picture.image);
      boxes = watcher.messageBoxes();
    }
    dialogSeen = seen;
    return result;
  }

  // The save was refused with one message box, saying `text`.
  void ExpectRefusedWithOneBox(int result, const char* text) {
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
  }

  static Plugin plugin;
  HostWindow host;
  TempDir dir;
  std::string dest = dir.Path("pic.fr");
  std::vector<SeenMessageBox> boxes;
  bool dialogSeen = false;
};
Plugin CSourceWinTest::plugin;

// The plug-in's dialog is where C source is chosen: without it, nothing here was tested.
#define REQUIRE_DIALOG() \
  ASSERT_TRUE(dialogSeen) << "no save dialog opened, so C source could not be chosen"

TEST_F(CSourceWinTest, ThirteenByTenPictureWithTheSixConversions) {
  WriteText(dir.Path("format"), kSixConversions);
  TestPicture picture(13, 10);
  for (int i = 0; i < 10; ++i) picture.Set(i, i, 1);
  const int result = SaveAsCSource(picture, IDC_MONO2, false, dest);
  REQUIRE_DIALOG();
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))), test::ThirteenByTenDiagonalHeader());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
}

TEST_F(CSourceWinTest, TileValuesOfEveryFormat) {
  WriteText(dir.Path("format"), kSixConversions);
  for (const CSourceTileCase& c : CSourceTileCases()) {
    TestPicture picture(8, 8);
    picture.Fill(c.pixel);
    const int result =
        SaveAsCSource(picture, ModeChoiceFor(c.mode)->controlId, TraitsOf(c.mode).packed, dest);
    REQUIRE_DIALOG();
    ASSERT_EQ(result, 1) << int{c.mode};
    EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))),
              "pic 1 pic 1 " + c.typeName + " pic\r\n" + c.line + "\r\n};\r\n")
        << int{c.mode};
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
}

TEST_F(CSourceWinTest, WideAndTallPictures) {
  WriteText(dir.Path("format"), kSixConversions);
  TestPicture wide(16, 8);
  const int wideResult = SaveAsCSource(wide, IDC_MONO2, false, dest);
  REQUIRE_DIALOG();
  ASSERT_EQ(wideResult, 1);
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))),
            "pic 2 pic 1 char pic\r\n" + kZeroLine + kZeroLine + "\r\n};\r\n");
  TestPicture tall(8, 16);
  ASSERT_EQ(SaveAsCSource(tall, IDC_MONO2, false, dest), 1);
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))),
            "pic 1 pic 2 char pic\r\n" + kZeroLine + "\r\n" + kZeroLine + "\r\n};\r\n");
}

// A folder whose name has 0x5C as the second byte of a character: the template is found in
// it and the header written there.
TEST_F(CSourceWinTest, DoubleByteFolder) {
  const std::string folder = dir.Path(kSoftSjis);
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  WriteText(folder + "\\format", "%s %d\r\n");
  TestPicture picture(8, 8);
  const int result = SaveAsCSource(picture, IDC_MONO2, false, folder + "\\a.b.FR");
  REQUIRE_DIALOG();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(AsText(ReadFileBytes(folder + "\\a.b.h")), "a.b 1\r\n" + kZeroLine + "\r\n};\r\n");
  DeleteFileA((folder + "\\a.b.h").c_str());
  DeleteFileA((folder + "\\format").c_str());
  RemoveDirectoryA(folder.c_str());
}

// Conversions that printf would misuse are written as they stand, in the real DLL too.
TEST_F(CSourceWinTest, HostileTemplateIsCopied) {
  WriteText(dir.Path("format"), "%n%n%s%n%p%lld%I64x%*d%f%s%s%s\r\n");
  TestPicture picture(8, 8);
  const int result = SaveAsCSource(picture, IDC_MONO2, false, dest);
  REQUIRE_DIALOG();
  ASSERT_EQ(result, 1);
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))),
            "%n%npic%n%p%lld%I64x%*d%f%s%s%s\r\n" + kZeroLine + "\r\n};\r\n");
}

TEST_F(CSourceWinTest, NoTemplateCreatesNoHeader) {
  TestPicture picture(8, 8);
  const int result = SaveAsCSource(picture, IDC_MONO2, false, dest);
  REQUIRE_DIALOG();
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWithOneBox(result, kTemplateMissingSjis));
  EXPECT_EQ(boxes[0].owner, host.hwnd());
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(CSourceWinTest, AnUnwritableHeaderIsReportedAndTheEarlierOneKept) {
  WriteText(dir.Path("format"), kSixConversions);
  // A folder where the header goes cannot be replaced.
  ASSERT_TRUE(CreateDirectoryA(dir.Path("pic.h").c_str(), nullptr));
  TestPicture picture(8, 8);
  const int result = SaveAsCSource(picture, IDC_MONO2, false, dest);
  REQUIRE_DIALOG();
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWithOneBox(result, kCannotWriteSjis));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
  RemoveDirectoryA(dir.Path("pic.h").c_str());

  // A header that another program holds open without sharing is left as it was.
  WriteText(dir.Path("pic.h"), "earlier");
  HANDLE held = CreateFileA(dir.Path("pic.h").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const int heldResult = SaveAsCSource(picture, IDC_MONO2, false, dest);
  CloseHandle(held);
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWithOneBox(heldResult, kCannotWriteSjis));
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))), "earlier");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
}

TEST_F(CSourceWinTest, ASecondHeaderReplacesTheFirstWhole) {
  WriteText(dir.Path("format"), kSixConversions);
  TestPicture big(64, 64);
  TestPicture small(8, 8);
  const int first = SaveAsCSource(big, IDC_MONO2, false, dest);
  REQUIRE_DIALOG();
  ASSERT_EQ(first, 1);
  ASSERT_EQ(SaveAsCSource(small, IDC_MONO2, false, dest), 1);
  EXPECT_EQ(AsText(ReadFileBytes(dir.Path("pic.h"))),
            "pic 1 pic 1 char pic\r\n" + kZeroLine + "\r\n};\r\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));
}

}  // namespace
}  // namespace fr::wintest
