// The import's remarks: the load remark for every size and mode, the broken-file remark for
// every kind of path, and both on their way to a listening mascot.
#include "load_remarks.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode.h"
#include "expected_remarks.h"
#include "mascot_checks.h"
#include "platform_posix.h"
#include "sstp.h"
#include "sstp_test_listener.h"
#include "test_support.h"

namespace fr {
namespace {

using test::Mascot;
using test::OpenDescriptors;
using test::SstpConnection;
using test::SstpListener;
using test::kBrokenAfterPathSjis;
using test::kBrokenBeforePathSjis;
using test::kFrloadNameSjis;
using test::kGedIconGrey3Sjis;
using test::kGedIconSjis;
using test::kHugeSjis;
using test::kMode7Sjis;
using test::kReadableSjis;
using test::kTallSjis;
using test::kWideSjis;

const char* ModeText(int mode) {
  switch (mode) {
    case 0: return test::kMode0Sjis;
    case 1: return test::kMode1Sjis;
    case 2: return test::kMode2Sjis;
    case 4: return test::kMode4Sjis;
    case 5: return test::kMode5Sjis;
    case 6: return test::kMode6Sjis;
    case 7: return test::kMode7TextSjis;
  }
  return nullptr;
}
std::string Expected(const char* sizeRemark, int mode) {
  if (sizeRemark == nullptr) return std::string("\\s0") + ModeText(mode);
  return std::string("\\s0\\u") + sizeRemark + "\\n\\n\\h\\w7" + ModeText(mode);
}

// A remark buffer with guard bytes behind it, to see that nothing is written past its end.
struct GuardedRemark {
  RemarkBuffer text;
  char guard[64];
  GuardedRemark() {
    std::memset(text, 0x7E, sizeof text);
    std::memset(guard, 0x7E, sizeof guard);
  }
  bool GuardIntact() const {
    for (char c : guard)
      if (c != 0x7E) return false;
    return true;
  }
};

std::string LoadRemark(int across, int down, int mode) {
  GuardedRemark remark;
  EXPECT_TRUE(ComposeLoadRemark(static_cast<uint8_t>(across), static_cast<uint8_t>(down),
                                static_cast<FrMode>(mode), remark.text));
  EXPECT_TRUE(remark.GuardIntact());
  return remark.text;
}

TEST(LoadRemarkTest, WholeBytesOfTheTwoShapes) {
  EXPECT_EQ(LoadRemark(2, 2, 2), kGedIconGrey3Sjis);
  EXPECT_EQ(LoadRemark(2, 2, 7), kMode7Sjis);
  EXPECT_EQ(LoadRemark(200, 1, 7), kMode7Sjis);
}

TEST(LoadRemarkTest, SizeRemarkBySizeAndMode) {
  struct Case {
    int across, down, mode;
    const char* sizeRemark;
  };
  const Case cases[] = {
      {2, 2, 2, kGedIconSjis},    {2, 2, 0, kReadableSjis},    {2, 2, 1, kReadableSjis},
      {2, 2, 4, kReadableSjis},   {2, 2, 5, kReadableSjis},    {2, 2, 6, kReadableSjis},
      {2, 2, 7, nullptr},         {2, 3, 2, kReadableSjis},    {3, 2, 2, kReadableSjis},
      {19, 18, 0, kWideSjis},     {18, 19, 0, kTallSjis},      {18, 18, 0, kReadableSjis},
      {19, 0, 4, kWideSjis},      {0, 19, 4, kTallSjis},       {28, 18, 5, kWideSjis},
      {29, 29, 1, kHugeSjis},     {29, 28, 1, kReadableSjis},  {28, 29, 1, kReadableSjis},
      {28, 28, 1, kReadableSjis}, {255, 19, 5, kReadableSjis}, {19, 255, 5, kReadableSjis},
      {255, 255, 6, kHugeSjis},   {29, 29, 2, kHugeSjis},      {255, 18, 2, kWideSjis},
      {0, 0, 0, kReadableSjis},   {0, 0, 2, kReadableSjis},    {255, 255, 7, nullptr},
      {0, 0, 7, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadRemark(c.across, c.down, c.mode), Expected(c.sizeRemark, c.mode))
        << c.across << " x " << c.down << " mode " << c.mode;
}

TEST(LoadRemarkTest, EverySizeInEveryModeFitsAndTheLongestAreAsKnown) {
  size_t longestWithSize = 0, longestMode7 = 0;
  for (int mode : FR_ALL_MODES) {
    for (int across = 0; across <= 255; ++across) {
      for (int down = 0; down <= 255; ++down) {
        const size_t length = LoadRemark(across, down, mode).size();
        size_t& longest = mode == 7 ? longestMode7 : longestWithSize;
        longest = std::max(longest, length);
      }
    }
  }
  // Half-width dots are one byte each, full-width characters two.
  EXPECT_EQ(longestWithSize, 180u);
  EXPECT_EQ(longestMode7, 186u);
}

TEST(LoadRemarkTest, NoRemarkForCodesThatAreNoMode) {
  for (int code : {3, 8, 9, 128, 255}) {
    GuardedRemark remark;
    EXPECT_FALSE(ComposeLoadRemark(2, 2, static_cast<FrMode>(code), remark.text)) << code;
    EXPECT_STREQ(remark.text, "") << code;
    EXPECT_TRUE(remark.GuardIntact());
  }
}

std::string BrokenFileRemark(const char* path) {
  GuardedRemark remark;
  ComposeBrokenFileRemark(path, remark.text);
  EXPECT_TRUE(remark.GuardIntact()) << path;
  return remark.text;
}

std::string WithPath(const std::string& inserted) {
  return kBrokenBeforePathSjis + inserted + kBrokenAfterPathSjis;
}

TEST(BrokenFileRemarkTest, BackslashesOfThePathAreDoubled) {
  struct Case {
    const char* path;
    const char* inserted;
  };
  const Case cases[] = {
      {"C:\\tiles\\work\\pic.fr", "C:\\\\tiles\\\\work\\\\pic.fr"},
      {"pic.fr", "pic.fr"},
      {"", ""},
      {"\\\\server\\share\\x.fr", "\\\\\\\\server\\\\share\\\\x.fr"},
      {"d:/work/pic.fr", "d:/work/pic.fr"},
      {"C:pic.fr", "C:pic.fr"},
      // "ソフト": the 0x5C second byte of "ソ" stays single; the separators are doubled.
      {"C:\\\x83\x5C\x83\x74\x83\x67\\pic.fr", "C:\\\\\x83\x5C\x83\x74\x83\x67\\\\pic.fr"},
      // "表" (0x95 0x5C) right before a separator, and "ソ" ending the path.
      {"C:\\\x95\x5C\\\x83\x5C", "C:\\\\\x95\x5C\\\\\x83\x5C"},
      // Half-width katakana are single bytes: the backslash after one is a separator.
      {"C:\\\xB1\\x", "C:\\\\\xB1\\\\x"},
      // Tags in a folder name come out as text, not as tags.
      {"C:\\s0\\e\\n", "C:\\\\s0\\\\e\\\\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(BrokenFileRemark(c.path), WithPath(c.inserted)) << c.path;
  // The fixed part of the remark is 107 bytes.
  EXPECT_EQ(BrokenFileRemark("").size(), 107u);
  EXPECT_EQ(BrokenFileRemark(nullptr), WithPath(""));
}

// Paths far beyond the host's 260 bytes: cut after the last whole character that fits, so
// the remark ends as it should and nothing is written past the buffer.
TEST(BrokenFileRemarkTest, OverlongPathsAreCutAtAWholeCharacter) {
  constexpr size_t room = REMARK_BUFFER_SIZE - 1 - 107;  // 916 bytes of inserted path
  struct Case {
    std::string path, inserted;
  };
  const std::string soft = "\x83\x5C";  // "ソ"
  std::string softs, softsCut;
  for (int i = 0; i < 1000; ++i) softs += soft;
  for (size_t i = 0; i < room / 2; ++i) softsCut += soft;
  const Case cases[] = {
      {std::string(room, 'a'), std::string(room, 'a')},
      {std::string(room + 1, 'a'), std::string(room, 'a')},
      {std::string(5000, 'a'), std::string(room, 'a')},
      // A doubled backslash is never split.
      {std::string(room - 1, 'a') + "\\", std::string(room - 1, 'a')},
      {std::string(room - 2, 'a') + "\\b", std::string(room - 2, 'a') + "\\\\"},
      {std::string(2000, '\\'), std::string(room, '\\')},
      // Nor a double-byte character.
      {"x" + softs, "x" + softsCut.substr(0, room - 2)},
      {softs, softsCut},
  };
  for (const Case& c : cases) {
    const std::string remark = BrokenFileRemark(c.path.c_str());
    EXPECT_EQ(remark, WithPath(c.inserted)) << c.path.size() << " bytes";
    EXPECT_LE(remark.size(), REMARK_BUFFER_SIZE - 1);
  }
}

TEST(SstpLoadRemarksTest, RemarksGoToTheMascotInTheImportsName) {
  SstpListener listener;
  ASSERT_TRUE(listener.listening()) << listener.error();
  SstpLoadRemarks remarks;
  LoadRemarks& asImport = remarks;
  asImport.SendLoadRemark(2, 2, FR_GREY3_TRANSPARENT);
  asImport.SendLoadRemark(2, 2, static_cast<FrMode>(3));  // no remark, no connection
  asImport.SendBrokenFileRemark("C:\\\x83\x5C\\a.fr");
  asImport.SendLoadRemark(1, 1, FR_COLOUR15_TRANSPARENT_PACKED);
  const std::vector<SstpConnection> seen = listener.WaitForEnded(3);
  ASSERT_EQ(seen.size(), 3u);
  const auto request = [](const std::string& script) {
    return test::RequestFor(kFrloadNameSjis, script);
  };
  EXPECT_EQ(seen[0].received, request(kGedIconGrey3Sjis));
  EXPECT_EQ(seen[1].received, request(WithPath("C:\\\\\x83\x5C\\\\a.fr")));
  EXPECT_EQ(seen[2].received, request(kMode7Sjis));
}

// No harm without a mascot: each remark returns within the remark's budget and leaves no
// socket open, and an import comes out as it does without remarks.
TEST(SstpLoadRemarksTest, NoMascotNoHarm) {
  const int descriptors = OpenDescriptors();
  SstpLoadRemarks remarks;
  // <chrono> does not build with the tests' Shift-JIS execution charset.
  const auto nowMs = [] {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
  };
  const auto returnsWithinTheBudget = [&](auto&& send) {
    const int64_t start = nowMs();
    send();
    return nowMs() - start < SSTP_REMARK_BUDGET_MS;
  };
  EXPECT_TRUE(returnsWithinTheBudget([&] { remarks.SendLoadRemark(2, 2, FR_MONO2); }));
  EXPECT_TRUE(returnsWithinTheBudget([&] { remarks.SendBrokenFileRemark("C:\\a.fr"); }));
  EXPECT_EQ(OpenDescriptors(), descriptors);

  test::TempDir dir;
  const FrHead head{1, 1, FR_GREY4, {0, 85, 170, 255}, {}};
  std::vector<uint8_t> file(FrFileLength(FR_GREY4, 1, 1));
  WriteFrHeader(head, file.data());
  for (size_t i = FR_HEADER_SIZE; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 37);
  test::WriteFileBytes(dir.Path("good.fr"), file);
  file.pop_back();
  test::WriteFileBytes(dir.Path("short.fr"), file);
  for (const char* name : {"good.fr", "short.fr"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Path(name);
    DPImage silent{}, told{};
    silent.recordSize = told.recordSize = DP_IMAGE_RECORD_SIZE;
    PosixPlatform platform;
    LoadRemarks none;
    const DecodeStatus expected = DecodeImage(path.c_str(), &silent, none, platform);
    EXPECT_EQ(DecodeImage(path.c_str(), &told, remarks, platform), expected);
    if (expected == DecodeStatus::Loaded) {
      const size_t bytes = DECODE_PIXEL_OFFSET + 8 * 8;
      EXPECT_EQ(std::memcmp(*told.bitmapCell, *silent.bitmapCell, bytes), 0);
      ReleaseLoadedImage(silent, platform);
      ReleaseLoadedImage(told, platform);
    }
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace fr
