// A destination that changes between its plan and its write: a pipe, a link or a folder put in
// its place is refused and left as it is, and what a link would lead to is never touched;
// another regular file is replaced as the planned one would have been. And how much of an
// input file is read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "needed_bytes.h"
#include "run_files.h"
#include "test_support.h"

namespace fr::tools {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

const std::vector<uint8_t> NEW = {'F', 'R', 'n', 'e', 'w'};
const std::vector<uint8_t> OLD = {'o', 'l', 'd'};

struct ChangeCase {
  const char* name;
  bool existedAtPlan;
  std::function<void(const TempDir&)> change;  // what happens at the destination meanwhile
  bool written;
  std::function<void(const TempDir&)> check;   // what must hold afterwards
};

TEST(RunFiles, ADestinationThatChangesKindAfterItsPlanIsNeverReplaced) {
  const auto input = [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.Path("input")), OLD); };
  const ChangeCase cases[] = {
      {"a pipe where nothing was", false,
       [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.Path("out.fr").c_str(), 0644), 0); }, false,
       [](const TempDir& dir) {
         struct stat info {};
         ASSERT_EQ(lstat(dir.Path("out.fr").c_str(), &info), 0);
         EXPECT_TRUE(S_ISFIFO(info.st_mode));
       }},
      {"a link to the input where a file was", true,
       [](const TempDir& dir) {
         std::filesystem::remove(dir.Path("out.fr"));
         std::filesystem::create_symlink("input", dir.Path("out.fr"));
       },
       false,
       [input](const TempDir& dir) {
         input(dir);
         EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("out.fr")));
       }},
      {"a folder where nothing was", false,
       [](const TempDir& dir) { std::filesystem::create_directory(dir.Path("out.fr")); }, false,
       [](const TempDir& dir) { EXPECT_TRUE(std::filesystem::is_directory(dir.Path("out.fr"))); }},
      {"another writer's file where nothing was", false,
       [](const TempDir& dir) { WriteFileBytes(dir.Path("out.fr"), OLD); }, true,
       [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.Path("out.fr")), NEW); }},
      {"another writer's file where a file was", true,
       [](const TempDir& dir) {
         std::filesystem::remove(dir.Path("out.fr"));
         WriteFileBytes(dir.Path("out.fr"), OLD);
       },
       true, [](const TempDir& dir) { EXPECT_EQ(ReadFileBytes(dir.Path("out.fr")), NEW); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir.Path("input"), OLD);
    if (c.existedAtPlan) WriteFileBytes(dir.Path("out.fr"), OLD);
    RunFiles files;
    files.AddInput("the picture", dir.Path("input"));
    std::string error, warning;
    ASSERT_TRUE(files.Plan("the FR output", dir.Path("out.fr"), "", true, false, error, warning))
        << error;
    c.change(dir);
    if (HasFatalFailure()) return;
    const bool written = files.Write(dir.Path("out.fr"), NEW, error);
    EXPECT_EQ(written, c.written) << error;
    if (!c.written) {
      EXPECT_NE(error.find("changed while frconv ran"), std::string::npos) << error;
    }
    c.check(dir);
    // Nothing else is left in the folder: no temporary file of the write.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "input" || name == "out.fr") << "left: " << name;
    }
  }
}

// A PNG file is read through its IEND chunk, whatever follows it; anything else whole.
TEST(NeededBytes, APngFileEndsWithItsIendChunk) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&png](const char* type, size_t length) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(length >> shift));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), length + 4, 0);  // the data and a CRC, which is not looked at
  };
  chunk("IHDR", 13);
  chunk("IDAT", 100);
  chunk("IEND", 0);
  const size_t end = png.size();
  png.insert(png.end(), 5000, 0xEE);  // what some programs leave after it

  size_t walked = 0;
  EXPECT_EQ(NeededBytes(png.data(), png.size(), walked), end);
  // Bytes that arrive a little at a time: unknown until IEND's header is in, then its end.
  walked = 0;
  for (size_t got = 1; got < end - 12; got += 7)
    EXPECT_EQ(NeededBytes(png.data(), got, walked), NEEDED_UNKNOWN) << got;
  EXPECT_EQ(NeededBytes(png.data(), end - 4, walked), end);
  // Chunks that do not add up, and files that are no PNG, are read whole.
  std::vector<uint8_t> damaged(png.begin(), png.begin() + 40);
  damaged[8] = 0xFF;  // IHDR's length beyond any file
  walked = 0;
  EXPECT_EQ(NeededBytes(damaged.data(), damaged.size(), walked), NEEDED_UNKNOWN);
  const std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
  walked = 0;
  EXPECT_EQ(NeededBytes(bmp.data(), bmp.size(), walked), NEEDED_UNKNOWN);
}

}  // namespace
}  // namespace fr::tools
