// What the native tests share: a private folder for the files a test writes, file helpers, and
// the check that a call gave back everything it took from the platform side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dp_records.h"
#include "platform_posix.h"
#include "test_picture.h"

namespace fr::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// The descriptors this process holds open now (files and sockets).
int OpenDescriptors();

// Every host block and scratch block freed, every file closed.
inline void ExpectNothingLeft(const PosixPlatform& platform) {
  EXPECT_EQ(platform.LiveHostBlocks(), 0);
  EXPECT_EQ(platform.LiveScratch(), 0);
  EXPECT_EQ(platform.OpenFiles(), 0);
}

}  // namespace fr::test
