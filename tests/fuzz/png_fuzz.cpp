// The tools' PNG reader on arbitrary files (held in a block of exactly their size). A picture
// it accepts is well formed and survives the host's record; one of at most a million pixels
// whose indices lie within its colour table also reads back the same after the tools' PNG
// writer. A refusal says why and leaves the
// picture empty. Chunk checksums are put right before the reader sees the file, so that
// mutations reach the chunks' contents instead of stopping at their checksums.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture_check.h"
#include "png_codec.h"

namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Each whole chunk after the signature gets the CRC of its type and data.
void RepairChecksums(uint8_t* bytes, size_t size) {
  size_t at = sizeof fr::tools::PNG_SIGNATURE;
  while (at + 12 <= size) {
    const uint32_t length = Be32(bytes + at);
    if (length > size - at - 12) return;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes + at + 4, length + 4));
    uint8_t* stored = bytes + at + 8 + length;
    for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += size_t{length} + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  RepairChecksums(bytes.get(), size);
  fr::tools::PalettePicture picture;
  std::string error;
  if (!fr::tools::ReadPng(bytes.get(), size, picture, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(picture.indices.empty() && picture.palette.empty());
    return 0;
  }
  fr::fuzz::CheckAcceptedPicture(picture);
  if (size_t(picture.width) * size_t(picture.height) > (size_t{1} << 20)) return 0;
  // The reader lets indices beyond the colour table through (the host's table has 256 entries
  // whatever the file held); the writer refuses them, as PNG does.
  if (picture.HighestIndex() >= picture.palette.size()) return 0;
  std::vector<uint8_t> written;
  FUZZ_CHECK(fr::tools::WritePng(picture, 8, written, error));
  fr::tools::PalettePicture back;
  FUZZ_CHECK(fr::tools::ReadPng(written.data(), written.size(), back, error));
  FUZZ_CHECK(fr::fuzz::SamePicture(picture, back));
  return 0;
}
