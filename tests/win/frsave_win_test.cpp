// The real frsave.dll under Wine, called the way D-Pixed calls it.
#include <gtest/gtest.h>

#include <cstring>

#include "fr_version.h"
#include "expected_messages.h"
#include "test_picture.h"
#include "win_support.h"

namespace fr::wintest {
namespace {

using test::kCannotWriteSjis;
using test::TestPicture;
using Bytes = std::vector<uint8_t>;

// Code page 932 bytes, written out so that the test does not share the build's conversion.
constexpr char kFilterSjis[] =
    "\x57\x6F\x6E\x64\x65\x72\x57\x69\x74\x63\x68\x20\x46\x72\x65\x79\x61\x20\xB2\xD2\xB0\xBC\xDE"
    "\xD8\xBF\xB0\xBD\xCC\xA7\xB2\xD9\x20\x28\x2A\x2E\x46\x52\x29";

// Presses OK on whatever options dialog opens, taking the preselected format.
void PressOk(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); }

class FrsaveTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { plugin = LoadPlugin("frsave.dll"); }
  // Asks the DLL for its own name, which its message boxes carry as caption. The text is copied
  // into the string before the local record goes.
  std::string Name() {
    DPInfo info{};
    plugin.getInfo(&info);
    return info.name;
  }
  static Plugin plugin;
  TempDir dir;
  // Has to stay below dir, as members are initialised in the order of their declaration.
  std::string dest = dir.Path("pic.fr");
};
Plugin FrsaveTest::plugin;

TEST_F(FrsaveTest, GetInfoDescribesAnEncoder) {
  ASSERT_NO_FATAL_FAILURE(ExpectExportsOf(plugin, DP_ENCODER));
  DPInfo info;
  std::memset(&info, 0xA5, sizeof info);
  // The record is filled with the pattern once only, so the second and third calls meet the
  // answers of the call before and must give the same ones.
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(testing::Message() << "call " << call);
    ExpectGetInfo(plugin, info, DP_ENCODER);
    EXPECT_STREQ(info.filterText, kFilterSjis);
    EXPECT_STREQ(info.version, FR_VERSION_TEXT);
    EXPECT_GT(std::strlen(info.name), 0u);
    EXPECT_GT(std::strlen(info.notice), 0u);
    EXPECT_GT(std::strlen(info.longName), 0u);
  }
  // The two plug-ins must agree on file type, version and notice, and differ in kind and name, so
  // that the host can tell them apart.
  Plugin frload = LoadPlugin("frload.dll");
  DPInfo other{};
  frload.getInfo(&other);
  EXPECT_EQ(other.pluginKind, DP_DECODER);
  EXPECT_STREQ(other.filterText, info.filterText);
  EXPECT_STREQ(other.extension, info.extension);
  EXPECT_STREQ(other.version, info.version);
  EXPECT_STREQ(other.notice, info.notice);
  EXPECT_STRNE(other.name, info.name);
}

TEST_F(FrsaveTest, WrongRecordSizeIsRefusedWithTheMessageOwnedByTheHost) {
  HostWindow host;
  // 28 is the size accepted; 27 and 32 lie just below and above it. The watcher is made anew for
  // each size, so it holds the boxes of that call alone.
  for (uint32_t size : {0u, 27u, 32u}) {
    TestPicture picture(8, 8);
    picture.image.recordSize = size;
    const DPImage before = picture.image;
    DialogWatcher watcher;
    EXPECT_EQ(plugin.encode(dest.c_str(), &picture.image), 0);
    const auto boxes = watcher.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, test::kSaveRecordSizeSjis);
    EXPECT_EQ(boxes[0].caption, Name());
    EXPECT_EQ(boxes[0].owner, host.hwnd());
    EXPECT_EQ(std::memcmp(&before, &picture.image, sizeof before), 0);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST_F(FrsaveTest, WithoutAHostWindowMessagesHaveNoOwner) {
  TestPicture picture(8, 8);
  // A wrong record size is a simple way to get a message. No HostWindow is made here, which is the
  // one difference that matters from the test before.
  picture.image.recordSize = 27;
  DialogWatcher watcher;
  EXPECT_EQ(plugin.encode(dest.c_str(), &picture.image), 0);
  const auto boxes = watcher.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(FrsaveTest, RefusalsBeforeTheDialogWriteNothing) {
  struct Case {
    int width, height;
    int x, y;
    uint8_t index;
  };
  // Index 17 is refused outright, while 16 would only be asked about. 2041 pixels need 256 tiles,
  // one more than a byte can hold; 2040 would still fit.
  const Case cases[] = {
      {20, 20, 19, 0, 17},   // the index message
      {2041, 8, 0, 0, 1},    // too wide for one-byte tile counts
      {8, 2041, 0, 0, 1},    // too tall
  };
  for (const Case& c : cases) {
    TestPicture picture(c.width, c.height);
    picture.Set(c.x, c.y, c.index);
    int dialogs = 0;
    // No dialog is expected. Should one open, it is cancelled, so that encode returns and the
    // count reports the failure instead of the test hanging.
    DialogWatcher watcher([&](HWND dialog) { ++dialogs; PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(plugin.encode(dest.c_str(), &picture.image), 0);
    EXPECT_EQ(watcher.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST_F(FrsaveTest, DiagonalTileIsWrittenAsTheExampleFile) {
  TestPicture picture(8, 8);
  // Row y has only pixel y set, and the leftmost pixel is the highest bit, so the tile rows come
  // out as 80, 40, 20 and so on down to 01.
  for (int i = 0; i < 8; ++i) picture.Set(i, i, 1);
  // The levels stand in red alone, so the result also shows which component is read. They are
  // stored inverted: 255, 170, 85, 0 become 00, 55, AA, FF.
  const uint8_t levels[4] = {255, 170, 85, 0};
  for (int i = 0; i < 4; ++i) picture.colours()[i] = RgbQuad{0, 0, levels[i], 0};
  DialogWatcher watcher(PressOk);
  ASSERT_EQ(plugin.encode(dest.c_str(), &picture.image), 1);
  EXPECT_TRUE(watcher.messageBoxes().empty());
  EXPECT_EQ(ReadFileBytes(dest), (Bytes{0x46, 0x52, 0x42, 0x4D, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                    0x00, 0x55, 0xAA, 0xFF, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.fr"});
}

TEST_F(FrsaveTest, AnUnwritableDestinationIsReportedAndTheEarlierFileKept) {
  TestPicture picture(16, 8);
  picture.Set(3, 3, 1);
  {
    DialogWatcher watcher(PressOk);
    // The folder is absent, so the failure comes after the dialog has been answered with OK, and
    // one box reports it.
    EXPECT_EQ(plugin.encode(dir.Path("missing\\pic.fr").c_str(), &picture.image), 0);
    const auto boxes = watcher.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kCannotWriteSjis);
  }
  // A destination that is a folder cannot be replaced; what stands there is left alone.
  const std::string folder = dir.Path("taken.fr");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  {
    DialogWatcher watcher(PressOk);
    EXPECT_EQ(plugin.encode(folder.c_str(), &picture.image), 0);
    ASSERT_EQ(watcher.messageBoxes().size(), 1u);
    EXPECT_EQ(watcher.messageBoxes()[0].text, kCannotWriteSjis);
  }
  // Only the folder itself is left: neither failed save leaves an unfinished file behind.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken.fr"});
  RemoveDirectoryA(folder.c_str());
}

TEST_F(FrsaveTest, ASecondSaveReplacesTheFirstWhole) {
  TestPicture big(64, 64);
  TestPicture small(8, 8);
  {
    // One watcher answers the dialogs of both saves.
    DialogWatcher watcher(PressOk);
    ASSERT_EQ(plugin.encode(dest.c_str(), &big.image), 1);
    ASSERT_EQ(plugin.encode(dest.c_str(), &small.image), 1);
  }
  // One tile takes 16 + 8 = 24 bytes, where the first picture's 64 tiles took 16 + 512 = 528. Any
  // remainder of the first file would make this one longer.
  EXPECT_EQ(ReadFileBytes(dest).size(), 24u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.fr"});
}

}  // namespace
}  // namespace fr::wintest
