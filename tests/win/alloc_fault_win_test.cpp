// The plug-ins' own allocations on the Windows side (the record of an open file, the socket
// side) failing in turn: each ends as the failure it stands for, and no exception leaves.
// This program replaces the global operator new, so that any `new` of the code under test can
// be made to fail; a throwing one then escapes the call and the test fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "csource.h"
#include "decode.h"
#include "encode.h"
#include "frload_texts.h"
#include "frsave_texts.h"
#include "platform_win32.h"
#include "sstp.h"
#include "test_picture.h"
#include "win_support.h"

namespace {

// Allocations still to go before the one that fails; 0: none fails.
int allocationsBeforeFailure = 0;

bool NextAllocationFails() {
  if (allocationsBeforeFailure == 0) return false;
  return --allocationsBeforeFailure == 0;
}

}  // namespace

void* operator new(std::size_t bytes) {
  if (NextAllocationFails()) throw std::bad_alloc();
  if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  if (NextAllocationFails()) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace fr::wintest {
namespace {

using test::TestPicture;
using Bytes = std::vector<uint8_t>;

// Fails the `nth` allocation from now on, for the life of the object.
class FailingAllocation {
 public:
  explicit FailingAllocation(int nth) { allocationsBeforeFailure = nth; }
  ~FailingAllocation() { allocationsBeforeFailure = 0; }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  bool Spent() const { return allocationsBeforeFailure == 0; }
};

TEST(AllocFaultWinTest, AFileWhoseRecordCannotBeHadIsNotOpenAndLeftFree) {
  TempDir dir;
  const std::string path = dir.Path("in.fr");
  WriteFileBytes(path, {'F', 'R'});
  Win32Platform platform(nullptr);
  {
    FailingAllocation failing(1);
    EXPECT_EQ(platform.OpenRead(path.c_str()), nullptr);
    EXPECT_TRUE(failing.Spent());
  }
  // The stream was closed: a file still open could not be deleted.
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  const std::string destination = dir.Path("out.fr");
  {
    FailingAllocation failing(1);
    EXPECT_EQ(platform.CreateBeside(destination.c_str()), nullptr);
    EXPECT_TRUE(failing.Spent());
  }
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(AllocFaultWinTest, TheImportEndsAsAFileThatCannotBeOpened) {
  TempDir dir;
  const std::string path = dir.Path("in.fr");
  Bytes file(FrFileLength(FR_MONO2, 1, 1), 0);
  file[0] = 'F', file[1] = 'R', file[FR_OFFSET_TILES_ACROSS] = 1, file[FR_OFFSET_TILES_DOWN] = 1;
  WriteFileBytes(path, file);
  Win32Platform platform(nullptr);
  LoadRemarks remarks;  // says nothing
  TestPicture picture(1, 1);
  const DPImage before = picture.image;
  FailingAllocation failing(1);
  EXPECT_EQ(DecodeImage(path.c_str(), &picture.image, remarks, platform), DecodeStatus::CannotOpen);
  EXPECT_TRUE(failing.Spent());
  EXPECT_STREQ(MessageFor(DecodeStatus::CannotOpen), FRLOAD_CANNOT_OPEN_MESSAGE);
  EXPECT_EQ(std::memcmp(&picture.image, &before, sizeof before), 0);
}

// Each allocation of a save in turn: the FR file's pending replacement, the C header's
// template and its pending replacement.
struct SaveCase {
  const char* name;
  bool cSource;
  int nth;
  EncodeStatus status;
  const char* message;
};

TEST(AllocFaultWinTest, TheExportEndsAsTheFailureOfWhatCouldNotBeHad) {
  const SaveCase cases[] = {
      {"FR file", false, 1, EncodeStatus::CannotWrite, TEXT_CANNOT_WRITE},
      {"template", true, 1, EncodeStatus::TemplateMissing, FRSAVE_TEMPLATE_MISSING_MESSAGE},
      {"C header", true, 2, EncodeStatus::CannotWrite, TEXT_CANNOT_WRITE},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes earlier = {'o', 'l', 'd'};
    const std::string destination = dir.Path("pic.fr");
    const std::string written = c.cSource ? dir.Path("pic.h") : destination;
    WriteFileBytes(written, earlier);
    WriteFileBytes(dir.Path("format"), {'x'});
    TestPicture picture(8, 8);
    Win32Platform platform(nullptr);
    SaveOptions options{};
    FixedSaveOptions source(OptionsFor(FR_MONO2, GreyChannel::Red, c.cSource));
    FailingAllocation failing(c.nth);
    EXPECT_EQ(EncodeImage(destination.c_str(), &picture.image, source, options, platform),
              c.status);
    EXPECT_TRUE(failing.Spent());
    EXPECT_STREQ(MessageFor(c.status), c.message);
    EXPECT_EQ(ReadFileBytes(written), earlier);
    EXPECT_EQ(dir.Entries().size(), 2u);  // the earlier file and the template, nothing beside
  }
}

TEST(AllocFaultWinTest, ASocketSideThatCannotBeHadIsNull) {
  FailingAllocation failing(1);
  EXPECT_EQ(NewSystemSstpSocket(), nullptr);
  EXPECT_TRUE(failing.Spent());
}

}  // namespace
}  // namespace fr::wintest
