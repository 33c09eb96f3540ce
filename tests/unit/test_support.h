// What the native tests share: a private folder for the files a test writes, file helpers, and
// the check that a call gave back everything it took from the platform side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dp_records.h"
#include "platform_posix.h"
#include "temp_dir.h"
#include "test_picture.h"

namespace fr::test {

// The descriptors this process holds open now (files and sockets).
int OpenDescriptors();

// Bytes as hex pairs ("0A FF "), for comparisons whose failures show where bytes differ.
std::string Hex(const std::vector<uint8_t>& bytes);

// Every host block and scratch block freed, every file closed.
inline void ExpectNothingLeft(const PosixPlatform& platform) {
  EXPECT_EQ(platform.LiveHostBlocks(), 0);
  EXPECT_EQ(platform.LiveScratch(), 0);
  EXPECT_EQ(platform.OpenFiles(), 0);
}

}  // namespace fr::test
