#include "test_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fr::test {

TestPicture::TestPicture(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      bitmap_(sizeof(BitmapInfoHeader) + 256 * sizeof(RgbQuad)),
      pixels_(size_t{DibStride(width < 0 ? 0 : static_cast<uint32_t>(width))} *
                  static_cast<size_t>(height < 0 ? 0 : height) +
              1) {
  BitmapInfoHeader* h = header();
  h->biSize = sizeof(BitmapInfoHeader);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  for (int i = 0; i < 256; ++i) {
    const uint8_t level = static_cast<uint8_t>(255 - i);
    colours()[i] = RgbQuad{level, level, level, 0};
  }
  bitmapCell_ = h;
  pixelCell_ = pixels_.data();
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  image.transparentIndex = 255;
  image.transparentIndex2 = 255;
  image.bitmapCell = &bitmapCell_;
  image.pixelCell = &pixelCell_;
}

void TestPicture::Set(int x, int y, uint8_t index) {
  pixels_[size_t{stride()} * static_cast<size_t>(height_ - 1 - y) + static_cast<size_t>(x)] = index;
}

uint8_t TestPicture::Get(int x, int y) const {
  return pixels_[size_t{DibStride(static_cast<uint32_t>(width_))} * static_cast<size_t>(height_ - 1 - y) +
                 static_cast<size_t>(x)];
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "frtest-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace fr::test
