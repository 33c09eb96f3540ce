// Files for the tests, the same for the native tests (over POSIX, in test_support.cpp) and the
// Wine tests (over Win32, in win_support.cpp): a private folder and whole-file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fr::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // `name` in the folder, joined with the system's separator.
  std::string Path(const std::string& name) const;
  const std::string& path() const { return path_; }
  // The names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

}  // namespace fr::test
