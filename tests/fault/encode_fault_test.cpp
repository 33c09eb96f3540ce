// Fault injection into the export, FR file and C header. A clean export of each kind is counted
// call by call; then every platform call that export made (the work buffer, the template's
// open, read and length, the new file's creation, each write, the final replace) is made to
// fail in turn. Each failure must give its status and message, result 0, leave the folder
// exactly as it was (earlier FR file, earlier header and template intact, no temporary file),
// and leave nothing allocated or open. Real disks run full too: /dev/full, a file-size limit
// at every interesting length, a small tmpfs, and a destination that cannot be replaced.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "encode.h"
#include "expected_messages.h"
#include "frsave_texts.h"
#include "platform_posix.h"
#include "test_support.h"

namespace fr {
namespace {

using Bytes = std::vector<uint8_t>;
using Folder = std::map<std::string, Bytes>;

constexpr char SIX_CONVERSIONS[] = "%s %d %s %d %s %s\r\n";

const PlatformCall kAllCalls[] = {PlatformCall::AllocHostBlock, PlatformCall::AllocScratch,
                                  PlatformCall::OpenRead,       PlatformCall::Read,
                                  PlatformCall::Length,         PlatformCall::CreateBeside,
                                  PlatformCall::Write,          PlatformCall::Commit};

const char* NameOf(PlatformCall call) {
  switch (call) {
    case PlatformCall::AllocHostBlock: return "host block";
    case PlatformCall::AllocScratch: return "scratch";
    case PlatformCall::OpenRead: return "template open";
    case PlatformCall::Read: return "template read";
    case PlatformCall::Length: return "template length";
    case PlatformCall::CreateBeside: return "create";
    case PlatformCall::Write: return "write";
    case PlatformCall::Commit: return "close and replace";
    case PlatformCall::Count_: break;
  }
  return "?";
}

// How the export refuses: the status and the message box, stated as the user reads it.
struct Refusal {
  EncodeStatus status;
  const char* message;
};
const Refusal kNoWorkMemory = {
    EncodeStatus::NoWorkMemory,
    // "作業用のメモリが確保できませんでし\n保存を中断しました"
    "\x8D\xEC\x8B\xC6\x97\x70\x82\xCC\x83\x81\x83\x82\x83\x8A\x82\xAA\x8A\x6D\x95\xDB\x82\xC5\x82"
    "\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\n\x95\xDB\x91\xB6\x82\xF0\x92\x86\x92\x66\x82\xB5"
    "\x82\xDC\x82\xB5\x82\xBD"};
const Refusal kTemplateMissing = {
    EncodeStatus::TemplateMissing,
    // "format ファイルが保存先フォルダに見つかりません"
    "format "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x95\xDB\x91\xB6\x90\xE6\x83\x74\x83\x48\x83\x8B\x83"
    "\x5F\x82\xC9\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
const Refusal kCannotWrite = {EncodeStatus::CannotWrite, test::kCannotWriteSjis};

// The export's failure tables (FR file and C header), by the call that fails.
Refusal ExpectedRefusal(PlatformCall call) {
  switch (call) {
    case PlatformCall::AllocHostBlock: return kNoWorkMemory;
    case PlatformCall::OpenRead:
    case PlatformCall::Read:
    case PlatformCall::Length: return kTemplateMissing;
    default: return kCannotWrite;
  }
}

struct Export {
  const char* what;
  FrMode mode;
  bool cSource;
  int32_t width, height;
};

const Export kExports[] = {
    {"FR, two levels", FR_MONO2, false, 24, 16},
    {"FR, four greys", FR_GREY4, false, 24, 16},
    {"FR, three greys and transparent", FR_GREY3_TRANSPARENT, false, 9, 9},
    {"FR, 16 colours planar", FR_COLOUR16_PLANAR, false, 24, 16},
    {"FR, 16 colours packed", FR_COLOUR16_PACKED, false, 24, 16},
    {"FR, 15 colours planar", FR_COLOUR15_TRANSPARENT_PLANAR, false, 1, 1},
    {"FR, 15 colours packed", FR_COLOUR15_TRANSPARENT_PACKED, false, 40, 8},
    {"C header, char", FR_MONO2, true, 13, 10},
    {"C header, short", FR_GREY4, true, 64, 64},
    // Large enough for several writes.
    {"C header, long", FR_COLOUR16_PACKED, true, 160, 120},
};

class EncodeFaultTest : public testing::Test {
 protected:
  void SetUp() override { Prepare(dir.path()); }

  // The folder before the export: an earlier FR file and header, and the template.
  void Prepare(const std::string& folder) {
    base = folder;
    before = {{"pic.fr", Bytes{'o', 'l', 'd', ' ', 'F', 'R'}},
              {"pic.h", Bytes{'o', 'l', 'd', ' ', 'h'}},
              {"format", Bytes(SIX_CONVERSIONS, SIX_CONVERSIONS + sizeof SIX_CONVERSIONS - 1)}};
    Restore();
  }
  void Restore() {
    for (const auto& entry : Contents()) std::filesystem::remove_all(base + "/" + entry.first);
    for (const auto& [name, bytes] : before) test::WriteFileBytes(base + "/" + name, bytes);
  }
  // Every file in the folder with its bytes (a temporary file left behind shows here too).
  Folder Contents() const {
    Folder folder;
    for (const auto& entry : std::filesystem::directory_iterator(base))
      folder[entry.path().filename().string()] =
          entry.is_regular_file() ? test::ReadFileBytes(entry.path().string()) : Bytes{'<', 'd', '>'};
    return folder;
  }

  EncodeStatus Run(const Export& e, PosixPlatform& platform) {
    test::TestPicture picture(e.width, e.height);
    picture.Fill([](int x, int y) { return (x * 3 + y * 5) % 17; });
    FixedSaveOptions source(OptionsFor(e.mode, GreyChannel::Green, e.cSource));
    SaveOptions options{};
    const std::string path = base + "/pic.fr";
    return EncodeImage(path.c_str(), &picture.image, source, options, platform);
  }

  // Runs `check` for each export after a run of it with nothing failing, from the restored
  // folder: `counting` holds the calls of that run, `written` the folder it left.
  template <typename Check>
  void AfterEachCleanExport(Check check) {
    for (const Export& e : kExports) {
      SCOPED_TRACE(e.what);
      Restore();
      PosixPlatform counting;
      ASSERT_EQ(Run(e, counting), EncodeStatus::Written);
      const Folder written = Contents();
      test::ExpectNothingLeft(counting);
      check(e, counting, written);
    }
  }

  void ExpectRefused(EncodeStatus status, const Refusal& expected) {
    EXPECT_EQ(status, expected.status);
    EXPECT_STREQ(MessageFor(status), expected.message);
    EXPECT_EQ(Contents(), before);
  }

  test::TempDir dir;
  std::string base;
  Folder before;
};

TEST_F(EncodeFaultTest, EveryCallOfAnExportFailsInTurn) {
  AfterEachCleanExport([&](const Export& e, const PosixPlatform& counting, const Folder& written) {
    // What each kind of export does: one work buffer, the template opened, read and measured
    // for a header only, one new file, its writes, one replace.
    EXPECT_EQ(counting.CallCount(PlatformCall::AllocHostBlock), 1);
    EXPECT_EQ(counting.CallCount(PlatformCall::AllocScratch), 0);
    EXPECT_EQ(counting.CallCount(PlatformCall::OpenRead), e.cSource ? 1 : 0);
    EXPECT_EQ(counting.CallCount(PlatformCall::Read), e.cSource ? 1 : 0);
    EXPECT_EQ(counting.CallCount(PlatformCall::Length), e.cSource ? 1 : 0);
    EXPECT_EQ(counting.CallCount(PlatformCall::CreateBeside), 1);
    EXPECT_GE(counting.CallCount(PlatformCall::Write), 1);
    EXPECT_EQ(counting.CallCount(PlatformCall::Commit), 1);
    if (!e.cSource) {
      EXPECT_EQ(counting.CallCount(PlatformCall::Write), TraitsOf(e.mode).hasColourPalette ? 3 : 2);
    }

    for (PlatformCall call : kAllCalls) {
      for (int nth = 1; nth <= counting.CallCount(call); ++nth) {
        SCOPED_TRACE(testing::Message() << NameOf(call) << " " << nth << " of " << counting.CallCount(call));
        Restore();
        PosixPlatform platform;
        platform.FailNth(call, nth);
        ExpectRefused(Run(e, platform), ExpectedRefusal(call));
        test::ExpectNothingLeft(platform);
      }
    }
    // Once nothing fails, the same export writes the same file.
    Restore();
    PosixPlatform again;
    EXPECT_EQ(Run(e, again), EncodeStatus::Written);
    EXPECT_EQ(Contents(), written);
  });
}

TEST_F(EncodeFaultTest, AFullDeviceRefusesEveryExport) {
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.what);
    Restore();
    PosixPlatform platform;
    // The new file takes the open, then every write fails with ENOSPC as on a full disk.
    platform.writesGoTo = "/dev/full";
    ExpectRefused(Run(e, platform), kCannotWrite);
    test::ExpectNothingLeft(platform);
  }
}

// RLIMIT_FSIZE makes the disk run out at an exact length: the writes get as far as the limit,
// then fail (EFBIG), as a disk that fills during the export.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

TEST_F(EncodeFaultTest, ADiskThatFillsAtAnyLengthLeavesTheEarlierFiles) {
  AfterEachCleanExport([&](const Export& e, const PosixPlatform&, const Folder& written) {
    const size_t length = written.at(e.cSource ? "pic.h" : "pic.fr").size();
    // Inside the header, at its end, inside and at the end of the palette, in the tile data
    // or the text, and one byte short of the whole file.
    for (size_t limit : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{47},
                         size_t{48}, size_t{49}, length / 2, length - 1}) {
      if (limit >= length) continue;
      SCOPED_TRACE(testing::Message() << "disk full after " << limit << " of " << length << " bytes");
      Restore();
      PosixPlatform platform;
      EncodeStatus status;
      {
        FileSizeLimit full(limit);
        ASSERT_TRUE(full.ok());
        status = Run(e, platform);
      }
      ExpectRefused(status, kCannotWrite);
      test::ExpectNothingLeft(platform);
    }
    Restore();
    PosixPlatform platform;
    {
      FileSizeLimit exact(length);
      ASSERT_TRUE(exact.ok());
      EXPECT_EQ(Run(e, platform), EncodeStatus::Written);
    }
    EXPECT_EQ(Contents(), written);
  });
}

// A real file system that runs full: a tmpfs of 64 KiB, filled to the last page.
TEST_F(EncodeFaultTest, ASmallFileSystemRunsFull) {
  const std::string mountPoint = dir.Path("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { umount(at.c_str()); }
  } unmount{mountPoint};

  Prepare(mountPoint);
  const std::string filler = mountPoint + "/filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string page(4096, 'f');
    while (out.write(page.data(), static_cast<std::streamsize>(page.size())) && out.flush()) {
    }
  }
  before["filler"] = test::ReadFileBytes(filler);
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.what);
    Restore();
    PosixPlatform platform;
    ExpectRefused(Run(e, platform), kCannotWrite);
    test::ExpectNothingLeft(platform);
  }
  // With room again, the export goes through.
  std::remove(filler.c_str());
  before.erase("filler");
  Restore();
  PosixPlatform platform;
  EXPECT_EQ(Run(kExports[3], platform), EncodeStatus::Written);
}

// The final replace fails for real: the destination is a folder that holds a file.
TEST_F(EncodeFaultTest, ADestinationThatCannotBeReplacedIsLeftAlone) {
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.what);
    const std::string name = e.cSource ? "pic.h" : "pic.fr";
    before.erase(name);
    Restore();
    const std::string folder = base + "/" + name;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    test::WriteFileBytes(folder + "/inside", Bytes{'k', 'e', 'p', 't'});
    Folder withFolder = Contents();
    PosixPlatform platform;
    const EncodeStatus status = Run(e, platform);
    EXPECT_EQ(status, EncodeStatus::CannotWrite);
    EXPECT_STREQ(MessageFor(status), TEXT_CANNOT_WRITE);
    EXPECT_EQ(Contents(), withFolder);
    EXPECT_EQ(test::ReadFileBytes(folder + "/inside"), (Bytes{'k', 'e', 'p', 't'}));
    test::ExpectNothingLeft(platform);
    std::filesystem::remove_all(folder);
    Prepare(base);
  }
}

}  // namespace
}  // namespace fr
