// The tools' BMP reader on arbitrary files (held in a block of exactly their size). A picture
// it accepts is well formed, survives the host's record, and reads back the same after the
// tools' BMP writer; a refusal says why.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  fr::tools::PalettePicture picture;
  std::string error;
  if (!fr::tools::ReadBmp(bytes.get(), size, picture, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  fr::fuzz::CheckAcceptedPicture(picture);
  const std::vector<uint8_t> written = fr::tools::WriteBmp(picture);
  fr::tools::PalettePicture back;
  FUZZ_CHECK(fr::tools::ReadBmp(written.data(), written.size(), back, error));
  FUZZ_CHECK(fr::fuzz::SamePicture(picture, back));
  return 0;
}
