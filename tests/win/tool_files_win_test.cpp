// frconv.exe's file side under Wine: the reasons of failed calls, as frconv prints them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_files.h"

namespace {

// Whether `text` is well-formed UTF-8: what frconv prints is, whatever the ANSI code page.
bool IsUtf8(const std::string& text) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                             nullptr, 0) > 0;
}

TEST(SystemText, TheUsualFailuresInThePosixWordsTheOthersInTheSystemsOwn) {
  EXPECT_EQ(fr::tools::SystemText(ERROR_FILE_NOT_FOUND), "No such file or directory");
  EXPECT_EQ(fr::tools::SystemText(ERROR_ACCESS_DENIED), "Permission denied");
  EXPECT_EQ(fr::tools::SystemText(ERROR_DISK_FULL), "No space left on device");
  // The system's words, in UTF-8 even where they are Japanese (the tests run in a Japanese
  // locale, code page 932), with no line break or full stop at the end.
  for (const DWORD code : {ERROR_BAD_NETPATH, ERROR_WRITE_PROTECT, ERROR_NOT_READY}) {
    const std::string text = fr::tools::SystemText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_TRUE(IsUtf8(text)) << code;
    EXPECT_NE(text.back(), '\n') << code;
    EXPECT_NE(text.back(), '.') << code;
  }
  if (GetACP() == 932) {
    // "ネットワーク パスが不正です" in the Japanese Wine: more than ASCII.
    const std::string text = fr::tools::SystemText(ERROR_BAD_NETPATH);
    bool beyondAscii = false;
    for (unsigned char c : text) beyondAscii = beyondAscii || c >= 0x80;
    EXPECT_TRUE(beyondAscii) << text;
  }
  // A code the system has no words for.
  EXPECT_EQ(fr::tools::SystemText(0x2FFFFFFF), "error 805306367");
}

// A PNG file is read only through its IEND chunk, as on POSIX: padding after it never reaches
// memory.
TEST(ReadWholeFile, APngFileThroughItsIendChunk) {
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                    0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::vector<uint8_t> file(png.size() + 100000, 0xEE);
  std::copy(png.begin(), png.end(), file.begin());
  char folder[MAX_PATH], path[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "png", 0, path), 0u);
  FILE* out = std::fopen(path, "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(fr::tools::ReadWholeFile(path, fr::tools::PICTURE_FILE_LIMIT, bytes, error)) << error;
  EXPECT_EQ(bytes, png);
  // Over the limit: refused from its length, with the same words as on POSIX.
  EXPECT_FALSE(fr::tools::ReadWholeFile(path, 1000, bytes, error));
  EXPECT_EQ(error, "the file is too large (100020 bytes; at most 1000 bytes)");
  DeleteFileA(path);
}

}  // namespace
