// Fault injection into the import: a clean load of each kind of file is counted call by call,
// then every platform call that load made (the open, each read, the length, each of the three
// host blocks, the tile buffer) is made to fail in turn. Each failure must end as the import's
// failure table says: its status and message, result 0, the record as the table leaves it,
// the right remarks, and nothing allocated or open afterwards (LeakSanitizer watches too in
// the sanitize build).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode.h"
#include "frload_texts.h"
#include "platform_posix.h"
#include "test_support.h"

namespace fr {
namespace {

using Bytes = std::vector<uint8_t>;

class RecordingRemarks : public LoadRemarks {
 public:
  void SendLoadRemark(uint8_t, uint8_t, FrMode) override { ++loads; }
  void SendBrokenFileRemark(const char* path) override { broken.push_back(path); }
  int loads = 0;
  std::vector<std::string> broken;
};

Bytes ValidFile(FrMode mode, uint8_t across, uint8_t down, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes file(FrFileLength(mode, across, down));
  for (uint8_t& b : file) b = static_cast<uint8_t>(random());
  file[0] = 'F';
  file[1] = 'R';
  file[FR_OFFSET_TILES_ACROSS] = across;
  file[FR_OFFSET_TILES_DOWN] = down;
  file[FR_OFFSET_MODE] = mode;
  return file;
}

// How the import ends when one call fails.
struct Outcome {
  DecodeStatus status;
  const char* message;      // null: no message box
  bool recordUntouched;     // every field as the host passed it
  bool loadCodeSet;         // loadCode 48 and loadFlag 1 (the rest as the table says)
  bool loadRemark;
  bool brokenRemark;
};

const PlatformCall kReadCalls[] = {PlatformCall::OpenRead, PlatformCall::Read, PlatformCall::Length,
                                   PlatformCall::AllocHostBlock, PlatformCall::AllocScratch};

const char* NameOf(PlatformCall call) {
  switch (call) {
    case PlatformCall::OpenRead: return "open";
    case PlatformCall::Read: return "read";
    case PlatformCall::Length: return "length";
    case PlatformCall::AllocHostBlock: return "host block";
    case PlatformCall::AllocScratch: return "tile buffer";
    default: return "other";
  }
}

// The failure table of the import, by the call that fails. Reads come in file order: the
// header, the colour palette (modes 4-7), the tile data.
Outcome Expected(PlatformCall call, int nth, FrMode mode) {
  const bool colour = TraitsOf(mode).hasColourPalette;
  switch (call) {
    case PlatformCall::OpenRead:
      return {DecodeStatus::CannotOpen, FRLOAD_CANNOT_OPEN_MESSAGE, true, false, false, false};
    case PlatformCall::Read:
      // A header that does not arrive reads as zeros: no "FR", refused without a word.
      if (nth == 1) return {DecodeStatus::NotFr, nullptr, true, false, false, false};
      if (colour && nth == 2) return {DecodeStatus::ShortRead, nullptr, true, false, false, true};
      return {DecodeStatus::ShortRead, nullptr, false, true, true, true};
    case PlatformCall::Length:
      return {DecodeStatus::WrongLength, nullptr, true, false, false, true};
    case PlatformCall::AllocHostBlock:
      return {DecodeStatus::NoMemory, FRLOAD_NO_MEMORY_MESSAGE, false, false, false, false};
    case PlatformCall::AllocScratch:
      return {DecodeStatus::NoTileMemory, FRLOAD_NO_MEMORY_MESSAGE, false, true, true, false};
    default: break;
  }
  ADD_FAILURE() << "the import makes no " << NameOf(call) << " call";
  return {};
}

class DecodeFaultTest : public testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    const std::string path = dir.Path("pic.fr");
    test::WriteFileBytes(path, bytes);
    return path;
  }
  test::TempDir dir;
};

TEST_F(DecodeFaultTest, EveryCallOfALoadFailsInTurn) {
  struct Scenario {
    FrMode mode;
    uint8_t across, down;
  };
  const Scenario scenarios[] = {
      {FR_MONO2, 3, 2},           {FR_GREY4, 1, 1},
      {FR_GREY3_TRANSPARENT, 2, 2}, {FR_COLOUR16_PLANAR, 4, 3},
      {FR_COLOUR16_PACKED, 1, 5}, {FR_COLOUR15_TRANSPARENT_PLANAR, 2, 1},
      {FR_COLOUR15_TRANSPARENT_PACKED, 5, 5},
  };
  for (const Scenario& s : scenarios) {
    const std::string path = Write(ValidFile(s.mode, s.across, s.down, s.mode * 7 + s.across));
    PosixPlatform counting;
    RecordingRemarks countingRemarks;
    BitmapCell cellA = nullptr;
    PixelCell cellB = nullptr;
    DPImage clean{DP_IMAGE_RECORD_SIZE, -7, -8, -9, -10, &cellA, &cellB};
    ASSERT_EQ(DecodeImage(path.c_str(), &clean, countingRemarks, counting), DecodeStatus::Loaded);
    const int32_t transparent = clean.transparentIndex;
    ReleaseLoadedImage(clean, counting);
    // The calls a load makes: one open, the reads in file order, one length, three host blocks
    // and the tile buffer.
    EXPECT_EQ(counting.CallCount(PlatformCall::OpenRead), 1);
    EXPECT_EQ(counting.CallCount(PlatformCall::Read), TraitsOf(s.mode).hasColourPalette ? 3 : 2);
    EXPECT_EQ(counting.CallCount(PlatformCall::Length), 1);
    EXPECT_EQ(counting.CallCount(PlatformCall::AllocHostBlock), 3);
    EXPECT_EQ(counting.CallCount(PlatformCall::AllocScratch), 1);

    for (PlatformCall call : kReadCalls) {
      for (int nth = 1; nth <= counting.CallCount(call); ++nth) {
        SCOPED_TRACE(testing::Message() << "mode " << int{s.mode} << ", " << NameOf(call) << " " << nth);
        const Outcome want = Expected(call, nth, s.mode);
        PosixPlatform platform;
        platform.FailNth(call, nth);
        RecordingRemarks remarks;
        BitmapCell hostBitmapCell = nullptr;
        PixelCell hostPixelCell = nullptr;
        const DPImage before{DP_IMAGE_RECORD_SIZE, -7, -8, -9, -10, &hostBitmapCell, &hostPixelCell};
        DPImage image = before;
        const DecodeStatus status = DecodeImage(path.c_str(), &image, remarks, platform);

        EXPECT_EQ(status, want.status);
        if (want.message == nullptr)
          EXPECT_EQ(MessageFor(status), nullptr);
        else
          EXPECT_STREQ(MessageFor(status), want.message);
        test::ExpectNothingLeft(platform);
        if (want.recordUntouched) {
          EXPECT_EQ(std::memcmp(&before, &image, sizeof image), 0);
        } else {
          EXPECT_EQ(image.recordSize, DP_IMAGE_RECORD_SIZE);
          EXPECT_EQ(image.bitmapCell, nullptr);
          EXPECT_EQ(image.pixelCell, nullptr);
          EXPECT_EQ(image.transparentIndex, transparent);
          EXPECT_EQ(image.transparentIndex2, transparent);
          EXPECT_EQ(image.loadCode, want.loadCodeSet ? DECODE_LOAD_CODE : -7);
          EXPECT_EQ(image.loadFlag, want.loadCodeSet ? DECODE_LOAD_FLAG : -10);
        }
        EXPECT_EQ(remarks.loads, want.loadRemark ? 1 : 0);
        EXPECT_EQ(remarks.broken, want.brokenRemark ? std::vector<std::string>{path}
                                                    : std::vector<std::string>{});
        // The host cells were never written through.
        EXPECT_EQ(hostBitmapCell, nullptr);
        EXPECT_EQ(hostPixelCell, nullptr);
      }
    }
  }
}

// A picture without tiles makes no tile buffer and reads no tile data; its other calls fail
// as in every load.
TEST_F(DecodeFaultTest, APictureWithoutTilesHasNoTileCallsToFail) {
  for (FrMode mode : {FR_GREY4, FR_COLOUR16_PLANAR}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    const std::string path = Write(ValidFile(mode, 0, 7, 3));
    PosixPlatform counting;
    LoadRemarks quiet;
    DPImage clean{DP_IMAGE_RECORD_SIZE, 0, 0, 0, 0, nullptr, nullptr};
    ASSERT_EQ(DecodeImage(path.c_str(), &clean, quiet, counting), DecodeStatus::Loaded);
    ReleaseLoadedImage(clean, counting);
    EXPECT_EQ(counting.CallCount(PlatformCall::AllocScratch), 0);
    EXPECT_EQ(counting.CallCount(PlatformCall::Read), TraitsOf(mode).hasColourPalette ? 2 : 1);
    for (int nth = 1; nth <= 3; ++nth) {
      PosixPlatform platform;
      platform.FailNth(PlatformCall::AllocHostBlock, nth);
      DPImage image{DP_IMAGE_RECORD_SIZE, 0, 0, 0, 0, nullptr, nullptr};
      EXPECT_EQ(DecodeImage(path.c_str(), &image, quiet, platform), DecodeStatus::NoMemory);
      test::ExpectNothingLeft(platform);
    }
  }
}

}  // namespace
}  // namespace fr
