// The import on whole files served from memory, optionally with one platform call failing.
// After every result the record, the remarks and the blocks are checked against a model of
// the import written here from the file layout alone: on success the bitmap block, both cells
// and every pixel (decoded again bit by bit, and by every tile walk the processor runs); on failure the record as the import leaves it and
// nothing allocated or open.
//
// Input: one control byte, then the file. Control bits 0-2 choose what fails (0 and 7:
// nothing; 1 the open; 2 a read; 3 the length; 4 a host block; 5 the tile buffer; 6 the
// record size is wrong), bits 3-4 which call of that kind (1 to 4).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decode.h"
#include "frload_texts.h"
#include "fuzz_input.h"
#include "memory_platform.h"

namespace {

using fr::DecodeStatus;
using fr::fuzz::MemoryCall;

constexpr char PATH[] = "C:\\pictures\\fuzz.fr";

class RecordingRemarks : public fr::LoadRemarks {
 public:
  void SendLoadRemark(uint8_t across, uint8_t down, fr::FrMode mode) override {
    loads.push_back({across, down, static_cast<uint8_t>(mode)});
  }
  void SendBrokenFileRemark(const char* path) override { broken.push_back(path); }
  struct Load {
    uint8_t across, down, mode;
  };
  std::vector<Load> loads;
  std::vector<std::string> broken;
};

enum class Fault { None, Open, Read, Length, HostBlock, TileBuffer, RecordSize };

// What the import must do with this file and this fault.
struct Expected {
  DecodeStatus status;
  bool transparencySet = false;  // transparentIndex(2) written
  bool loadCodeSet = false;      // loadCode 48 and loadFlag 1
  bool loadRemark = false;
  bool brokenRemark = false;
};

bool IsColour(unsigned mode) { return mode >= 4; }
size_t BytesPerTile(unsigned mode) { return mode == 0 ? 8 : mode <= 2 ? 16 : 32; }

Expected Model(const std::vector<uint8_t>& file, Fault fault, int nth) {
  auto fails = [&](Fault kind, int call) { return fault == kind && nth == call; };
  if (fault == Fault::RecordSize) return {DecodeStatus::BadRecordSize};
  if (fails(Fault::Open, 1)) return {DecodeStatus::CannotOpen};
  uint8_t header[16] = {};
  if (!fails(Fault::Read, 1))
    for (size_t i = 0; i < file.size() && i < 16; ++i) header[i] = file[i];
  if (header[0] != 'F' || header[1] != 'R') return {DecodeStatus::NotFr};
  const unsigned mode = header[10];
  if (mode == 3 || mode > 7) return {DecodeStatus::BadMode};
  const bool paletteRead = !IsColour(mode) || (!fails(Fault::Read, 2) && file.size() >= 48);
  const size_t tiles = size_t{header[8]} * header[9];
  const size_t expectedLength = (IsColour(mode) ? 48 : 16) + tiles * BytesPerTile(mode);
  if (fails(Fault::Length, 1) || file.size() != expectedLength)
    return {DecodeStatus::WrongLength, false, false, false, true};
  if (!paletteRead) return {DecodeStatus::ShortRead, false, false, false, true};
  for (int block = 1; block <= 3; ++block)
    if (fails(Fault::HostBlock, block)) return {DecodeStatus::NoMemory, true};
  if (tiles > 0 && fails(Fault::TileBuffer, 1))
    return {DecodeStatus::NoTileMemory, true, true, true};
  if (tiles > 0 && fails(Fault::Read, IsColour(mode) ? 3 : 2))
    return {DecodeStatus::ShortRead, true, true, true, true};
  return {DecodeStatus::Loaded, true, true, true};
}

// Pixel x of one tile row, straight from the bit layout of each mode.
uint8_t PixelOf(unsigned mode, const uint8_t* row, int x) {
  auto bit = [&](int byte) { return (row[byte] >> (7 - x)) & 1; };
  switch (mode) {
    case 0: return static_cast<uint8_t>(bit(0));
    case 1:
    case 2: return static_cast<uint8_t>(bit(0) | bit(1) << 1);
    case 4:
    case 6: return static_cast<uint8_t>(bit(0) | bit(1) << 1 | bit(2) << 2 | bit(3) << 3);
    default: return static_cast<uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
  }
}

void CheckLoadedPicture(const std::vector<uint8_t>& file, const fr::DPImage& image,
                        fr::fuzz::MemoryPlatform& platform) {
  const unsigned mode = file[10];
  const uint32_t across = file[8], down = file[9];
  const uint32_t w = 8 * across, h = 8 * down;
  FUZZ_CHECK(platform.LiveHostBlocks() == 3);
  FUZZ_CHECK(platform.HostBlockSize(image.bitmapCell) == sizeof(fr::BitmapCell));
  FUZZ_CHECK(platform.HostBlockSize(image.pixelCell) == sizeof(fr::PixelCell));
  const auto* block = reinterpret_cast<const uint8_t*>(*image.bitmapCell);
  FUZZ_CHECK(platform.HostBlockSize(block) == int64_t{1068} + int64_t{w} * h);
  FUZZ_CHECK(*image.pixelCell == block + 1068);

  const fr::BitmapInfoHeader expectedHeader{40, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                            1, 8, 0, w * h, 0, 0, 0, 0};
  FUZZ_CHECK(std::memcmp(block, &expectedHeader, sizeof expectedHeader) == 0);

  uint8_t palette[1024] = {};
  if (IsColour(mode)) {
    for (int i = 0; i < 16; ++i) {
      const unsigned word = file[16 + 2 * i] | file[17 + 2 * i] << 8;
      palette[4 * i + 0] = static_cast<uint8_t>((word & 0x0F) * 17);
      palette[4 * i + 1] = static_cast<uint8_t>((word >> 4 & 0x0F) * 17);
      palette[4 * i + 2] = static_cast<uint8_t>((word >> 8 & 0x0F) * 17);
    }
  } else {
    for (int i = 0; i < 4; ++i)
      std::memset(palette + 4 * i, static_cast<uint8_t>(~file[12 + i]), 3);
    if (mode == 2) palette[0] = 0, palette[1] = 255, palette[2] = 0;
  }
  FUZZ_CHECK(std::memcmp(block + 40, palette, sizeof palette) == 0);
  const uint8_t zeros[4] = {};
  FUZZ_CHECK(std::memcmp(block + 1064, zeros, 4) == 0);

  const size_t rowBytes = BytesPerTile(mode) / 8;
  const uint8_t* tiles = file.data() + (IsColour(mode) ? 48 : 16);
  const uint8_t* pixels = block + 1068;
  for (uint32_t r = 0; r < down; ++r)
    for (uint32_t c = 0; c < across; ++c)
      for (uint32_t y = 0; y < 8; ++y) {
        const uint8_t* row = tiles + ((r * across + c) * 8 + y) * rowBytes;
        for (int x = 0; x < 8; ++x)
          FUZZ_CHECK(pixels[(h - 1 - 8 * r - y) * size_t{w} + 8 * c + x] == PixelOf(mode, row, x));
      }

  // Every walk of the tile data the processor runs, each taken by name, gives the same rows.
  const size_t tileBytes = BytesPerTile(mode) * across * down;
  const size_t pixelBytes = size_t{w} * h;
  const std::unique_ptr<uint8_t[]> data(new uint8_t[tileBytes]);
  if (tileBytes > 0) std::memcpy(data.get(), tiles, tileBytes);
  for (const fr::WalkPath path : fr::ALL_WALK_PATHS) {
    if (!fr::ProcessorRuns(path)) continue;  // it would run as Words, already checked
    const std::unique_ptr<uint8_t[]> rows(new uint8_t[pixelBytes]);
    fr::DecodeTilesBy(path, static_cast<fr::FrMode>(mode), data.get(), across, down, rows.get());
    FUZZ_CHECK(pixelBytes == 0 || std::memcmp(rows.get(), pixels, pixelBytes) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::fuzz::FuzzInput input(data, size);
  const uint8_t control = input.Byte();
  const std::vector<uint8_t> file = input.Rest();
  const Fault fault = static_cast<Fault>((control & 7) == 7 ? 0 : control & 7);
  const int nth = (control >> 3 & 3) + 1;

  fr::fuzz::MemoryPlatform platform;
  platform.files[PATH] = file;
  switch (fault) {
    case Fault::Open: platform.FailNth(MemoryCall::OpenRead, nth); break;
    case Fault::Read: platform.FailNth(MemoryCall::Read, nth); break;
    case Fault::Length: platform.FailNth(MemoryCall::Length, nth); break;
    case Fault::HostBlock: platform.FailNth(MemoryCall::AllocHostBlock, nth); break;
    case Fault::TileBuffer: platform.FailNth(MemoryCall::AllocScratch, nth); break;
    case Fault::None:
    case Fault::RecordSize: break;
  }

  // Values no step of the import writes, so that every field it leaves alone shows.
  auto* const bitmapSentinel = reinterpret_cast<fr::BitmapCell*>(uintptr_t{0x1000});
  auto* const pixelSentinel = reinterpret_cast<fr::PixelCell*>(uintptr_t{0x2000});
  const uint32_t recordSize = fault == Fault::RecordSize ? 27u + 2u * (nth % 2) : 28u;
  fr::DPImage image{recordSize, -7, -8, -9, -10, bitmapSentinel, pixelSentinel};
  RecordingRemarks remarks;

  const DecodeStatus status = fr::DecodeImage(PATH, &image, remarks, platform);
  const Expected expected = Model(file, fault, nth);

  FUZZ_CHECK(status == expected.status);
  FUZZ_CHECK(platform.OpenFiles() == 0);
  FUZZ_CHECK(platform.LiveScratch() == 0);
  FUZZ_CHECK(platform.messages.empty());  // messages are the edge's, from the status
  FUZZ_CHECK(image.recordSize == recordSize);

  const char* message = fr::MessageFor(status);
  switch (status) {
    case DecodeStatus::BadRecordSize:
      FUZZ_CHECK(message != nullptr && std::strcmp(message, fr::FRLOAD_RECORD_SIZE_MESSAGE) == 0);
      FUZZ_CHECK(platform.CallCount(MemoryCall::OpenRead) == 0);
      break;
    case DecodeStatus::CannotOpen:
      FUZZ_CHECK(message != nullptr && std::strcmp(message, fr::FRLOAD_CANNOT_OPEN_MESSAGE) == 0);
      break;
    case DecodeStatus::NoMemory:
    case DecodeStatus::NoTileMemory:
      FUZZ_CHECK(message != nullptr && std::strcmp(message, fr::FRLOAD_NO_MEMORY_MESSAGE) == 0);
      break;
    default: FUZZ_CHECK(message == nullptr);
  }

  if (expected.transparencySet) {
    const int32_t transparent = file[10] == 2 || file[10] >= 6 ? 0 : 255;
    FUZZ_CHECK(image.transparentIndex == transparent && image.transparentIndex2 == transparent);
  } else {
    FUZZ_CHECK(image.transparentIndex == -8 && image.transparentIndex2 == -9);
  }
  if (expected.loadCodeSet) {
    FUZZ_CHECK(image.loadCode == 48 && image.loadFlag == 1);
  } else {
    FUZZ_CHECK(image.loadCode == -7 && image.loadFlag == -10);
  }
  FUZZ_CHECK(remarks.loads.size() == (expected.loadRemark ? 1u : 0u));
  if (expected.loadRemark)
    FUZZ_CHECK(remarks.loads[0].across == file[8] && remarks.loads[0].down == file[9] &&
               remarks.loads[0].mode == file[10]);
  FUZZ_CHECK(remarks.broken.size() == (expected.brokenRemark ? 1u : 0u));
  if (expected.brokenRemark) FUZZ_CHECK(remarks.broken[0] == PATH);

  if (status == DecodeStatus::Loaded) {
    CheckLoadedPicture(file, image, platform);
    // The host's turn: it frees what it was given.
    fr::ReleaseLoadedImage(image, platform);
  } else if (expected.transparencySet) {
    // Allocation began: whatever it got is released and both cells are cleared.
    FUZZ_CHECK(image.bitmapCell == nullptr && image.pixelCell == nullptr);
  } else {
    FUZZ_CHECK(image.bitmapCell == bitmapSentinel && image.pixelCell == pixelSentinel);
    FUZZ_CHECK(platform.CallCount(MemoryCall::AllocHostBlock) == 0);
  }
  FUZZ_CHECK(platform.LiveHostBlocks() == 0);
  return 0;
}
