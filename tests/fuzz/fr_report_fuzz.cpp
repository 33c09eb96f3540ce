// frconv's description of FR files on arbitrary files: its verdict agrees with what the import
// itself does with the same bytes, and the texts are made for every file.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decode.h"
#include "fr_report.h"
#include "fuzz_input.h"
#include "memory_platform.h"

// Only the head of the input goes to the description, together with the full size, so the verdict
// has to come from those two alone. The import then reads the whole input from memory with no call
// set to fail, and its status must match the verdict.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t headBytes = size < fr::tools::FR_REPORT_HEAD_BYTES ? size : fr::tools::FR_REPORT_HEAD_BYTES;
  const fr::fuzz::OwnedInput head(data, headBytes);
  const fr::tools::FrReport report = fr::tools::DescribeFr(head.data(), headBytes, size);
  FUZZ_CHECK(report.actualLength == size);
  FUZZ_CHECK(report.paletteBytes <= fr::FR_PALETTE_SIZE);
  FUZZ_CHECK(!fr::tools::FormatFrReport(report, "fuzz.fr").empty());
  FUZZ_CHECK(!fr::tools::SummariseFrReport(report).empty());
  FUZZ_CHECK(fr::tools::FrModeName(report.mode()) != nullptr);

  fr::fuzz::MemoryPlatform platform;
  platform.files["fuzz.fr"] = std::vector<uint8_t>(data, data + size);
  // The import accepts only a record size of 28; 27 or 29 would end in BadRecordSize before the
  // file is opened.
  fr::DPImage image{28, 0, 0, 0, 0, nullptr, nullptr};
  fr::LoadRemarks remarks;
  const fr::DecodeStatus status = fr::DecodeImage("fuzz.fr", &image, remarks, platform);
  switch (report.verdict) {
    case fr::tools::FrVerdict::Valid: FUZZ_CHECK(status == fr::DecodeStatus::Loaded); break;
    case fr::tools::FrVerdict::NotFr: FUZZ_CHECK(status == fr::DecodeStatus::NotFr); break;
    case fr::tools::FrVerdict::BadMode: FUZZ_CHECK(status == fr::DecodeStatus::BadMode); break;
    // A colour file cut inside its palette belongs here too: mode 4 with 20 bytes is below the
    // minimum of 48, and the length is judged before the short palette read.
    case fr::tools::FrVerdict::WrongLength: FUZZ_CHECK(status == fr::DecodeStatus::WrongLength); break;
  }
  // Only a loaded picture leaves blocks for the caller to free, and this must happen before the
  // count below.
  if (status == fr::DecodeStatus::Loaded) {
    fr::ReleaseLoadedImage(image, platform);
  }
  FUZZ_CHECK(platform.LiveHostBlocks() == 0);
  return 0;
}
