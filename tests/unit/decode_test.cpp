/*
 * Checks the import that turns an FR picture file into an 8-bit bitmap block for the host. Most
 * tests build a file's bytes in memory, write them to a temporary folder and run one Attempt,
 * which calls DecodeImage with its own platform, remark recorder and host record. The platform
 * counts calls and live resources and can fail the nth call of a kind, so the tests can pin the
 * order of the import's steps and what it gives back after each failure. Later tests check
 * palettes, tile layouts and picture limits, and the last one feeds files written by EncodeImage
 * back through the import.
 */
#include "decode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encode.h"
#include "frload_texts.h"
#include "loaded_image_checks.h"
#include "platform_posix.h"
#include "test_support.h"

namespace fr {
namespace {

using test::TempDir;
using test::TestPicture;
using test::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

// Stands in for the receiver of the import's remarks and keeps them in order of arrival, so a test
// can check how many went out and with what values.
class RecordingRemarks : public LoadRemarks {
 public:
  struct Load {
    uint8_t tilesAcross, tilesDown;
    FrMode mode;
  };
  void SendLoadRemark(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode) override {
    loads.push_back({tilesAcross, tilesDown, mode});
  }
  void SendBrokenFileRemark(const char* path) override {
    broken.push_back(path);
    // Taken inside the callback, because by the time DecodeImage returns a late release would look
    // the same as an early one. Without a watched platform the counts are skipped and heldAtBroken
    // stays empty.
    if (watched != nullptr)
      heldAtBroken.push_back(
          {watched->OpenFiles(), watched->LiveHostBlocks(), watched->LiveScratch()});
  }
  std::vector<Load> loads;
  std::vector<std::string> broken;
  // What the import still held of `watched` as each broken-file remark went out.
  struct Held {
    int files, hostBlocks, scratch;
    // Lets EXPECT_EQ compare whole vectors of Held, so the number of remarks and the counts at
    // each are checked together.
    bool operator==(const Held&) const = default;
  };
  // Not owned. It must point to the platform that DecodeImage is given, or the counts would
  // describe something else.
  const PosixPlatform* watched = nullptr;
  std::vector<Held> heldAtBroken;
};

// Header of a file as the export writes it, except where a test changes bytes.
Bytes Header(uint8_t mode, uint8_t across, uint8_t down) {
  // Byte 8 is tiles across, byte 9 tiles down, byte 10 the mode, and bytes 12 to 15 the four
  // shades of the mono modes. Colour modes carry 32 palette bytes after these 16, which the caller
  // has to add.
  Bytes header = {'F', 'R', 'B', 'M', 0, 0, 0, 0, across, down, mode, 0, 0, 0, 0, 0};
  return header;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// A valid file of random palette data and tile bytes.
Bytes RandomFile(FrMode mode, uint8_t across, uint8_t down, uint32_t seed) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  Bytes file = Header(mode, across, down);
  // Resizing keeps the header and makes the length exactly what the import demands for this mode
  // and size. The loop then overwrites everything from the shades on.
  file.resize(FrFileLength(mode, across, down));
  for (size_t i = FR_OFFSET_SHADES; i < file.size(); ++i) file[i] = static_cast<uint8_t>(random());
  // Colour files keep their palette after the header, so the shade bytes go back to the zeros that
  // Header wrote.
  if (TraitsOf(mode).hasColourPalette)
    for (size_t i = FR_OFFSET_SHADES; i < FR_HEADER_SIZE; ++i) file[i] = 0;
  return file;
}

// One attempt at loading: a record as the host passes it, with cells of its own.
struct Attempt {
  Attempt() {
    // The negative numbers mark fields the import has not written: a loadCode still at -7 or a
    // loadFlag still at -10 shows that it stopped before setting them.
    image = DPImage{DP_IMAGE_RECORD_SIZE, -7, -8, -9, -10, &hostBitmapCell, &hostPixelCell};
  }
  // The record points at this object's own cells, so a copy would carry pointers into the
  // original.
  Attempt(const Attempt&) = delete;
  ~Attempt() {
    // Only a successful load leaves blocks for the host to free. The platform is a member and
    // outlives this body, so the release can still use it.
    if (status == DecodeStatus::Loaded) Release();
  }
  DecodeStatus Decode(const std::string& path) {
    // Taken here and not in the constructor, so that changes a test makes to the record first,
    // such as another recordSize, count as the starting state.
    before = image;
    status = DecodeImage(path.c_str(), &image, remarks, platform);
    return status;
  }
  // What the host does with the blocks it was handed.
  void Release() {
    ReleaseLoadedImage(image, platform);
    // Any status other than Loaded keeps the destructor from releasing the same blocks a second
    // time.
    status = DecodeStatus::NotFr;
  }
  // Reads through the cell the record now points to. Valid only between a successful Decode and
  // Release, as are the other accessors that look into the block.
  const BitmapInfoHeader& Info() const { return **image.bitmapCell; }
  const uint8_t* Block() const { return reinterpret_cast<const uint8_t*>(*image.bitmapCell); }
  const RgbQuad* Palette() const {
    return reinterpret_cast<const RgbQuad*>(Block() + DECODE_PALETTE_OFFSET);
  }
  // x from the left, y from the top.
  uint8_t Pixel(int x, int y) const {
    const size_t w = static_cast<size_t>(Info().biWidth);
    // Rows are stored bottom up with no padding between them, since a width in whole tiles is
    // already a multiple of four. In a 24 x 16 picture the top left pixel is at 15 * 24 = 360 and
    // the bottom left one at 0.
    return (*image.pixelCell)[(static_cast<size_t>(Info().biHeight) - 1 - y) * w + x];
  }
  Bytes WholeBlock() const {
    // Covers header, palette, the gap after it and the pixels, so comparing two of these compares
    // the loaded pictures entirely.
    return Bytes(Block(), Block() + DECODE_PIXEL_OFFSET + Info().biSizeImage);
  }
  void ExpectNothingLeft() const { test::ExpectNothingLeft(platform); }
  // Compares the raw bytes of the record, cell pointers included, with the copy made at the start
  // of Decode. It says nothing unless Decode has run.
  void ExpectUntouched() const { EXPECT_EQ(std::memcmp(&before, &image, sizeof image), 0); }

  PosixPlatform platform;
  RecordingRemarks remarks;
  BitmapCell hostBitmapCell = nullptr;
  PixelCell hostPixelCell = nullptr;
  DPImage image{};
  DPImage before{};
  // Starts as a status that owns nothing, so an Attempt that never decodes releases nothing.
  DecodeStatus status = DecodeStatus::NotFr;
};

class DecodeTest : public testing::Test {
 protected:
  // Writing again under the same name replaces the earlier file, which is fine once that file has
  // been decoded.
  std::string Write(const Bytes& bytes, const std::string& name = "pic.fr") {
    const std::string path = dir.Path(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  TempDir dir;
};

// The refusals before anything is allocated: what the user sees, and a record left alone.
TEST_F(DecodeTest, RefusalsBeforeAllocationLeaveTheRecordUntouched) {
  struct Case {
    const char* what;
    Bytes file;
    // When false, the file bytes are ignored and the path names a file that was never written.
    bool exists;
    uint32_t recordSize;
    DecodeStatus status;
    const char* message;
    bool brokenRemark;
  };
  // Takes the file by value, so the shared samples stay as they are. The file needs at least 11
  // bytes for the mode byte to exist.
  auto withMode = [](Bytes file, uint8_t mode) {
    file[FR_OFFSET_MODE] = mode;
    return file;
  };
  // Cuts the file or pads it with 0x5A.
  auto resized = [](Bytes file, size_t length) {
    file.resize(length, 0x5A);
    return file;
  };
  auto renamed = [](Bytes file, char first, char second) {
    file[0] = static_cast<uint8_t>(first);
    file[1] = static_cast<uint8_t>(second);
    return file;
  };
  const Bytes mono = RandomFile(FR_MONO2, 3, 2, 1);       // 16 + 8 * 6 = 64 bytes
  const Bytes grey = RandomFile(FR_GREY4, 3, 2, 2);       // 112 bytes
  // A colour file has 48 bytes before its tiles and 32 bytes a tile: 48 + 32 * 6 = 240. Grey takes
  // 16 bytes a tile: 16 + 16 * 6 = 112.
  const Bytes colour = RandomFile(FR_COLOUR16_PACKED, 3, 2, 3);  // 240 bytes
  // Each case that is wrong in two ways pins which check comes first: record size, then opening,
  // then the letters FR, then the mode, then the length. So 11 bytes with mode 255 is a bad mode
  // although the length is wrong too, while 10 bytes hold no mode byte and count as a wrong
  // length.
  std::vector<Case> cases = {
      {"record size 0", mono, true, 0, DecodeStatus::BadRecordSize, FRLOAD_RECORD_SIZE_MESSAGE, false},
      {"record size 27", mono, true, 27, DecodeStatus::BadRecordSize, FRLOAD_RECORD_SIZE_MESSAGE, false},
      {"record size 32", mono, true, 32, DecodeStatus::BadRecordSize, FRLOAD_RECORD_SIZE_MESSAGE, false},
      {"record size 27, missing file", {}, false, 27, DecodeStatus::BadRecordSize,
       FRLOAD_RECORD_SIZE_MESSAGE, false},
      {"missing file", {}, false, 28, DecodeStatus::CannotOpen, FRLOAD_CANNOT_OPEN_MESSAGE, false},
      {"FX", renamed(mono, 'F', 'X'), true, 28, DecodeStatus::NotFr, nullptr, false},
      {"fr", renamed(mono, 'f', 'r'), true, 28, DecodeStatus::NotFr, nullptr, false},
      {"RF", renamed(colour, 'R', 'F'), true, 28, DecodeStatus::NotFr, nullptr, false},
      {"one byte F", {'F'}, true, 28, DecodeStatus::NotFr, nullptr, false},
      {"empty file", {}, true, 28, DecodeStatus::NotFr, nullptr, false},
      {"mode 3, grey length", withMode(grey, 3), true, 28, DecodeStatus::BadMode, nullptr, false},
      {"mode 3, header only", withMode(Header(0, 0, 0), 3), true, 28, DecodeStatus::BadMode, nullptr,
       false},
      {"mode 8, colour length", withMode(colour, 8), true, 28, DecodeStatus::BadMode, nullptr, false},
      {"mode 8, grey length", withMode(grey, 8), true, 28, DecodeStatus::BadMode, nullptr, false},
      {"mode 255", withMode(colour, 255), true, 28, DecodeStatus::BadMode, nullptr, false},
      {"mode 255, 11 bytes", withMode(resized(Header(0, 0, 0), 11), 255), true, 28,
       DecodeStatus::BadMode, nullptr, false},
      {"FR alone", {'F', 'R'}, true, 28, DecodeStatus::WrongLength, nullptr, true},
      {"10 bytes, no mode byte", resized(Header(0, 0, 0), 10), true, 28, DecodeStatus::WrongLength,
       nullptr, true},
      {"11 bytes, mode 4", resized(Header(4, 0, 0), 11), true, 28, DecodeStatus::WrongLength, nullptr,
       true},
      {"15 bytes, mode 0 no tiles", resized(Header(0, 0, 0), 15), true, 28,
       DecodeStatus::WrongLength, nullptr, true},
      {"17 bytes, mode 0 no tiles", resized(Header(0, 0, 0), 17), true, 28,
       DecodeStatus::WrongLength, nullptr, true},
      {"47 bytes, mode 6 no tiles", resized(Header(6, 0, 0), 47), true, 28,
       DecodeStatus::WrongLength, nullptr, true},
  };
  // One byte too long and one too short, in every mode.
  for (FrMode mode : FR_ALL_MODES) {
    const Bytes file = RandomFile(mode, 5, 3, mode);
    // For mode 0 at 5 x 3 tiles the right length is 16 + 8 * 15 = 136, so 137 and 135 are both
    // refused: the length must match exactly, not just suffice.
    cases.push_back({"one byte too long", resized(file, file.size() + 1), true, 28,
                     DecodeStatus::WrongLength, nullptr, true});
    cases.push_back({"one byte too short", resized(file, file.size() - 1), true, 28,
                     DecodeStatus::WrongLength, nullptr, true});
  }
  // The planar and packed colour layouts have the same length; the mono ones do not.
  cases.push_back({"mode 0 header on grey data", withMode(grey, 0), true, 28,
                   DecodeStatus::WrongLength, nullptr, true});
  cases.push_back({"mode 4 header on grey data", withMode(grey, 4), true, 28,
                   DecodeStatus::WrongLength, nullptr, true});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.exists ? Write(c.file) : dir.Path("absent.fr");
    Attempt attempt;
    // Must come before Decode, which takes the copy that ExpectUntouched compares with. A size of
    // 28 passes the check and lets the later ones run.
    attempt.image.recordSize = c.recordSize;
    attempt.remarks.watched = &attempt.platform;
    EXPECT_EQ(attempt.Decode(path), c.status);
    if (c.message == nullptr) {
      // A null message means the user is shown no text for this status. Damaged files are reported
      // through the broken-file remark instead, and a wrong first letter or mode through the
      // status alone.
      EXPECT_EQ(MessageFor(c.status), nullptr);
    } else {
      EXPECT_STREQ(MessageFor(c.status), c.message);
    }
    attempt.ExpectUntouched();
    attempt.ExpectNothingLeft();
    // Stronger than finding nothing left over: no host block was even asked for.
    EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocHostBlock), 0);
    EXPECT_TRUE(attempt.remarks.loads.empty());
    if (c.brokenRemark) {
      EXPECT_EQ(attempt.remarks.broken, std::vector<std::string>{path});
      // The file is closed before the mascot hears of the damage.
      EXPECT_EQ(attempt.remarks.heldAtBroken, (std::vector<RecordingRemarks::Held>{{0, 0, 0}}));
    } else {
      EXPECT_TRUE(attempt.remarks.broken.empty());
    }
    // A record of the wrong size is refused before the file is touched, which is why the missing
    // file with size 27 reports the record and not the file.
    if (c.status == DecodeStatus::BadRecordSize) {
      EXPECT_EQ(attempt.platform.CallCount(PlatformCall::OpenRead), 0);
    }
  }
}

TEST_F(DecodeTest, AFolderCannotBeOpened) {
  Attempt attempt;
  // POSIX allows a directory to be opened for reading, so a plain open would not refuse it. The
  // import must still report it as a file that cannot be opened, not as one that lacks the FR
  // letters.
  EXPECT_EQ(attempt.Decode(dir.path()), DecodeStatus::CannotOpen);
  attempt.ExpectUntouched();
  attempt.ExpectNothingLeft();
}

// A failed open is reported as a file not found; a length that cannot be learnt counts as a
// wrong length, which the mascot hears of as a broken file.
TEST_F(DecodeTest, AFailedOpenOrLengthEndsTheImportUntouched) {
  const struct {
    PlatformCall call;
    FrMode mode;
    uint32_t seed;
    DecodeStatus status;
    bool brokenRemark;
  } cases[] = {
      {PlatformCall::OpenRead, FR_MONO2, 4, DecodeStatus::CannotOpen, false},
      {PlatformCall::Length, FR_GREY4, 5, DecodeStatus::WrongLength, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
    const std::string path = Write(RandomFile(c.mode, 1, 1, c.seed));
    Attempt attempt;
    // The file itself is valid, so the injected failure is the only cause of the refusal.
    attempt.platform.FailNth(c.call, 1);
    EXPECT_EQ(attempt.Decode(path), c.status);
    attempt.ExpectUntouched();
    attempt.ExpectNothingLeft();
    EXPECT_EQ(attempt.remarks.broken,
              c.brokenRemark ? std::vector<std::string>{path} : std::vector<std::string>{});
  }
  EXPECT_STREQ(MessageFor(DecodeStatus::CannotOpen), FRLOAD_CANNOT_OPEN_MESSAGE);
}

// Each of the three blocks for the host fails in turn.
TEST_F(DecodeTest, AFailedHostBlockReleasesTheOthers) {
  for (FrMode mode : {FR_MONO2, FR_GREY3_TRANSPARENT, FR_COLOUR16_PACKED,
                      FR_COLOUR15_TRANSPARENT_PLANAR}) {
    const std::string path = Write(RandomFile(mode, 4, 3, mode));
    // Index 0 is the transparent one in the transparent modes, and 255 stands in the record for
    // the others. The modes above include both kinds.
    const int32_t transparent = TraitsOf(mode).transparentIndex0 ? 0 : 255;
    for (int nth = 1; nth <= 3; ++nth) {
      SCOPED_TRACE(testing::Message() << "mode " << int{mode} << ", allocation " << nth);
      Attempt attempt;
      attempt.platform.FailNth(PlatformCall::AllocHostBlock, nth);
      EXPECT_EQ(attempt.Decode(path), DecodeStatus::NoMemory);
      EXPECT_STREQ(MessageFor(DecodeStatus::NoMemory), FRLOAD_NO_MEMORY_MESSAGE);
      // Three calls whichever one fails: the import asks for all the blocks before it looks at the
      // results, so the clean-up has to cope with a gap at any position.
      EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocHostBlock), 3);
      attempt.ExpectNothingLeft();
      EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocScratch), 0);
      // The record has changed by now, unlike after the earlier refusals: its cells are null, so
      // the host is left no pointer to a released block, and the transparent indexes are set.
      EXPECT_EQ(attempt.image.bitmapCell, nullptr);
      EXPECT_EQ(attempt.image.pixelCell, nullptr);
      EXPECT_EQ(attempt.image.transparentIndex, transparent);
      EXPECT_EQ(attempt.image.transparentIndex2, transparent);
      EXPECT_EQ(attempt.image.recordSize, DP_IMAGE_RECORD_SIZE);
      // The load code and flag still hold their starting values, so they are written only after
      // all three blocks have been obtained.
      EXPECT_EQ(attempt.image.loadCode, -7);
      EXPECT_EQ(attempt.image.loadFlag, -10);
      EXPECT_TRUE(attempt.remarks.loads.empty());
      EXPECT_TRUE(attempt.remarks.broken.empty());
    }
  }
}

TEST_F(DecodeTest, AFailedTileBufferReleasesAllThreeBlocks) {
  for (FrMode mode : {FR_GREY4, FR_COLOUR15_TRANSPARENT_PACKED}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    const std::string path = Write(RandomFile(mode, 6, 2, mode));
    const int32_t transparent = TraitsOf(mode).transparentIndex0 ? 0 : 255;
    Attempt attempt;
    attempt.platform.FailNth(PlatformCall::AllocScratch, 1);
    EXPECT_EQ(attempt.Decode(path), DecodeStatus::NoTileMemory);
    // A status of its own, but the user reads the same message as when a host block fails.
    EXPECT_STREQ(MessageFor(DecodeStatus::NoTileMemory), FRLOAD_NO_MEMORY_MESSAGE);
    attempt.ExpectNothingLeft();
    EXPECT_EQ(attempt.image.bitmapCell, nullptr);
    EXPECT_EQ(attempt.image.pixelCell, nullptr);
    EXPECT_EQ(attempt.image.transparentIndex, transparent);
    EXPECT_EQ(attempt.image.transparentIndex2, transparent);
    // By the time the tile buffer is asked for, the code and flag have been written and the load
    // remark has gone out. Neither is taken back on failure, so a load remark does not prove that
    // a picture was loaded.
    EXPECT_EQ(attempt.image.loadCode, 48);
    EXPECT_EQ(attempt.image.loadFlag, 1);
    ASSERT_EQ(attempt.remarks.loads.size(), 1u);
    EXPECT_EQ(attempt.remarks.loads[0].mode, mode);
    EXPECT_TRUE(attempt.remarks.broken.empty());
  }
}

// Shrinks the file after its length was taken, as another program might.
class ShrinkingPlatform : public PosixPlatform {
 public:
  explicit ShrinkingPlatform(std::string path) : path_(std::move(path)) {}
  int64_t Length(PlatformFile* file) override {
    // The qualified call gets the true length from the base class. The caller is told this length
    // while the file on disk loses its last byte, so the length check passes and the final read
    // comes up short.
    const int64_t length = PosixPlatform::Length(file);
    // ADD_FAILURE is used because the fatal macros return without a value, which a function
    // returning int64_t does not allow.
    if (truncate(path_.c_str(), length - 1) != 0) ADD_FAILURE() << "cannot truncate";
    return length;
  }

 private:
  std::string path_;
};

// The length was right but the tile data did not all arrive: damaged, not loaded.
TEST_F(DecodeTest, AShortTileReadIsTreatedAsADamagedFile) {
  struct Case {
    const char* what;
    FrMode mode;
    // Counts reads from 1. The header is read first and a colour file reads its palette second, so
    // the tile data is read 2 in mono modes and read 3 in colour modes.
    int failingRead;  // 0: the file shrinks instead
  };
  const Case cases[] = {
      {"failed read, mono", FR_MONO2, 2},
      {"failed read, colour", FR_COLOUR16_PLANAR, 3},
      {"file shrank, mono", FR_MONO2, 0},
      {"file shrank, colour", FR_COLOUR15_TRANSPARENT_PACKED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(RandomFile(c.mode, 3, 3, 9));
    ShrinkingPlatform shrinking(path);
    PosixPlatform failing;
    // Both platforms exist in every round but only the chosen one is used, so the counts checked
    // below must come from this reference.
    PosixPlatform& platform = c.failingRead == 0 ? shrinking : failing;
    if (c.failingRead != 0) failing.FailNth(PlatformCall::Read, c.failingRead);
    RecordingRemarks remarks;
    remarks.watched = &platform;
    DPImage image{DP_IMAGE_RECORD_SIZE, -7, -8, -9, -10, nullptr, nullptr};
    EXPECT_EQ(DecodeImage(path.c_str(), &image, remarks, platform), DecodeStatus::ShortRead);
    // The file closed and every block given back before the mascot hears of the damage.
    EXPECT_EQ(remarks.heldAtBroken, (std::vector<RecordingRemarks::Held>{{0, 0, 0}}));
    EXPECT_EQ(MessageFor(DecodeStatus::ShortRead), nullptr);
    test::ExpectNothingLeft(platform);
    EXPECT_EQ(image.bitmapCell, nullptr);
    EXPECT_EQ(image.pixelCell, nullptr);
    // The tile data is read after the record has been filled in, so the code and flag stay set
    // although the cells have been cleared.
    EXPECT_EQ(image.loadCode, 48);
    EXPECT_EQ(image.loadFlag, 1);
    // Both remarks go out for such a file, one for the load and one for the damage.
    EXPECT_EQ(remarks.loads.size(), 1u);
    EXPECT_EQ(remarks.broken, std::vector<std::string>{path});
  }
}

TEST_F(DecodeTest, AShortPaletteReadIsTreatedAsADamagedFile) {
  const std::string path = Write(RandomFile(FR_COLOUR16_PACKED, 2, 2, 10));
  Attempt attempt;
  // Read 2 is the palette, which comes before any allocation. The status is the same as for
  // missing tile data, but here the record is untouched and no load remark was sent. ShortRead
  // alone therefore does not tell whether the record was changed.
  attempt.platform.FailNth(PlatformCall::Read, 2);
  EXPECT_EQ(attempt.Decode(path), DecodeStatus::ShortRead);
  attempt.ExpectUntouched();
  attempt.ExpectNothingLeft();
  EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocHostBlock), 0);
  EXPECT_TRUE(attempt.remarks.loads.empty());
  EXPECT_EQ(attempt.remarks.broken, std::vector<std::string>{path});
}

TEST_F(DecodeTest, TheRecordAndTheBitmapBlock) {
  const std::string path = Write(RandomFile(FR_GREY4, 3, 2, 11));
  Attempt attempt;
  ASSERT_EQ(attempt.Decode(path), DecodeStatus::Loaded);
  EXPECT_EQ(MessageFor(DecodeStatus::Loaded), nullptr);
  const DPImage& image = attempt.image;
  EXPECT_EQ(image.recordSize, DP_IMAGE_RECORD_SIZE);
  test::ExpectLoadedImage(image, &attempt.hostBitmapCell, &attempt.hostPixelCell, 24, 16);
  const uint8_t* block = attempt.Block();
  // The 40-byte header and 256 palette entries of four bytes end at 1064. These four zero bytes
  // fill the gap before the pixels at 1068.
  EXPECT_EQ(Bytes(block + 1064, block + 1068), (Bytes{0, 0, 0, 0}));
  // Three blocks for the host, the bitmap block exactly its size; one tile buffer, freed.
  EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocHostBlock), 3);
  EXPECT_EQ(attempt.platform.LiveHostBlocks(), 3);
  EXPECT_EQ(attempt.platform.LargestHostBlock(), 1068u + 24u * 16u);
  EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocScratch), 1);
  // The tile buffer takes 32 bytes a tile, the size of a colour tile, although the grey tiles here
  // need only 16.
  EXPECT_EQ(attempt.platform.LargestScratch(), 32u * 3u * 2u);
  EXPECT_EQ(attempt.platform.LiveScratch(), 0);
  EXPECT_EQ(attempt.platform.OpenFiles(), 0);
  ASSERT_EQ(attempt.remarks.loads.size(), 1u);
  EXPECT_EQ(attempt.remarks.loads[0].tilesAcross, 3);
  EXPECT_EQ(attempt.remarks.loads[0].tilesDown, 2);
  EXPECT_EQ(attempt.remarks.loads[0].mode, FR_GREY4);
  EXPECT_TRUE(attempt.remarks.broken.empty());
  // Releasing by hand lets the test see that the host's release frees all that was still live. The
  // destructor then has nothing to do.
  attempt.Release();
  attempt.ExpectNothingLeft();
}

TEST_F(DecodeTest, TransparencyFieldsFollowTheMode) {
  for (FrMode mode : FR_ALL_MODES) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(RandomFile(mode, 1, 2, 12))), DecodeStatus::Loaded);
    // The transparent modes are named one by one here instead of being taken from TraitsOf, so a
    // mistake in that table would show.
    const int32_t expected =
        mode == FR_GREY3_TRANSPARENT || mode == FR_COLOUR15_TRANSPARENT_PLANAR ||
                mode == FR_COLOUR15_TRANSPARENT_PACKED
            ? 0
            : 255;
    EXPECT_EQ(attempt.image.transparentIndex, expected);
    EXPECT_EQ(attempt.image.transparentIndex2, expected);
  }
}

TEST_F(DecodeTest, MonoPalettesAreTheInvertedShades) {
  for (FrMode mode : {FR_MONO2, FR_GREY4, FR_GREY3_TRANSPARENT}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    Bytes file = Header(mode, 1, 1);
    file[12] = 0x00, file[13] = 0x55, file[14] = 0xAA, file[15] = 0xFF;
    file.resize(FrFileLength(mode, 1, 1));
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
    const RgbQuad* palette = attempt.Palette();
    // Each shade s becomes the level 255 - s: 0x55 is 85 and gives 170, 0xAA is 170 and gives 85.
    // All four entries are filled even in mode 0, whose pixels use only two.
    const uint8_t levels[4] = {255, 170, 85, 0};
    for (int i = 0; i < 4; ++i) {
      const RgbQuad expected = i == 0 && mode == FR_GREY3_TRANSPARENT
                                   ? RgbQuad{0, 255, 0, 0}
                                   : RgbQuad{levels[i], levels[i], levels[i], 0};
      EXPECT_EQ(std::memcmp(&palette[i], &expected, 4), 0) << "entry " << i;
    }
    for (int i = 4; i < 256; ++i) EXPECT_EQ(ReadLe32(&palette[i].rgbBlue), 0u) << "entry " << i;
  }
}

TEST_F(DecodeTest, TransparentGreyIsPureGreenWhateverItsShade) {
  // Inverting these shades would give 255, 128 and 0, so a green that depended on the shade would
  // fail in at least two of the rounds.
  for (uint8_t shade : {0x00, 0x7F, 0xFF}) {
    Bytes file = Header(FR_GREY3_TRANSPARENT, 1, 1);
    file[12] = shade;
    file.resize(FrFileLength(FR_GREY3_TRANSPARENT, 1, 1));
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
    const RgbQuad& entry = attempt.Palette()[0];
    EXPECT_EQ(entry.rgbBlue, 0);
    EXPECT_EQ(entry.rgbGreen, 255);
    EXPECT_EQ(entry.rgbRed, 0);
    EXPECT_EQ(entry.rgbReserved, 0);
  }
}

TEST_F(DecodeTest, ColourWordsBecomeComponentsTimesSeventeen) {
  // Word i holds red i, green 15 - i, blue (3 i) mod 16, and the top bits (i * 5) mod 16.
  for (FrMode mode : {FR_COLOUR16_PLANAR, FR_COLOUR16_PACKED, FR_COLOUR15_TRANSPARENT_PLANAR,
                      FR_COLOUR15_TRANSPARENT_PACKED}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    Bytes file = Header(mode, 1, 1);
    for (int i = 0; i < 16; ++i) {
      // For i = 3 the top bits are 15, red 3, green 12 and blue 9, which makes the word 0xF3C9.
      // The loaded entry must then have red 51, green 204 and blue 153.
      const int word = ((i * 5) % 16) << 12 | i << 8 | (15 - i) << 4 | (3 * i) % 16;
      // Words are stored low byte first, so 0xF3C9 goes into the file as C9 F3.
      file.push_back(static_cast<uint8_t>(word));
      file.push_back(static_cast<uint8_t>(word >> 8));
    }
    // Adds the single tile as 32 zero bytes, without which the file would be refused for its
    // length.
    file.resize(FrFileLength(mode, 1, 1));
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
    const RgbQuad* palette = attempt.Palette();
    for (int i = 0; i < 16; ++i) {
      // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255, so full intensity becomes exactly
      // 255.
      EXPECT_EQ(palette[i].rgbRed, 17 * i) << "entry " << i;
      EXPECT_EQ(palette[i].rgbGreen, 17 * (15 - i)) << "entry " << i;
      EXPECT_EQ(palette[i].rgbBlue, 17 * ((3 * i) % 16)) << "entry " << i;
      EXPECT_EQ(palette[i].rgbReserved, 0) << "entry " << i;
    }
    for (int i = 16; i < 256; ++i) EXPECT_EQ(ReadLe32(&palette[i].rgbBlue), 0u) << "entry " << i;
  }
}

TEST_F(DecodeTest, TopBitsOfAColourWordAreIgnored) {
  auto entryZero = [&](uint8_t high) {
    Bytes file = Header(FR_COLOUR16_PLANAR, 1, 1);
    file.push_back(0x35);
    file.push_back(high);
    file.resize(FrFileLength(FR_COLOUR16_PLANAR, 1, 1));
    Attempt attempt;
    // Not an ASSERT, because the lambda returns a value and the fatal macros need a void function.
    EXPECT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
    // Blue is the first byte of an entry, so read as a little-endian number the entry appears as
    // 0x00RRGGBB.
    return ReadLe32(&attempt.Palette()[0].rgbBlue);
  };
  // 0x0135: red 0x11, green 0x33, blue 0x55.
  EXPECT_EQ(entryZero(0x01), 0x00113355u);
  EXPECT_EQ(entryZero(0xF1), 0x00113355u);
  EXPECT_EQ(entryZero(0x81), 0x00113355u);
}

TEST_F(DecodeTest, HeaderBytesThatAreNotReadChangeNothing) {
  for (FrMode mode : {FR_GREY4, FR_COLOUR15_TRANSPARENT_PACKED}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    const Bytes plain = RandomFile(mode, 3, 2, 13);
    Attempt reference;
    ASSERT_EQ(reference.Decode(Write(plain, "plain.fr")), DecodeStatus::Loaded);
    for (uint8_t junk : {0x00, 0xFF, 0x3C}) {
      Bytes changed = plain;
      // Bytes 2 and 3 are the B and M that the export writes, so this also shows that only the
      // first two letters identify a file. Adding i gives neighbouring bytes different values.
      for (size_t i : {2, 3, 4, 5, 6, 7, 11}) changed[i] = static_cast<uint8_t>(junk + i);
      // Only colour files may have bytes 12 to 15 changed. In the mono modes they are the shades
      // and would alter the palette.
      if (TraitsOf(mode).hasColourPalette)
        for (size_t i = 12; i < 16; ++i) changed[i] = static_cast<uint8_t>(junk ^ i);
      Attempt attempt;
      ASSERT_EQ(attempt.Decode(Write(changed, "changed.fr")), DecodeStatus::Loaded);
      EXPECT_EQ(attempt.WholeBlock(), reference.WholeBlock());
      EXPECT_EQ(attempt.image.transparentIndex, reference.image.transparentIndex);
    }
  }
}

// The tiles of the format's worked examples, pixel value f(x, y) in every tile row y.
struct TileCase {
  FrMode mode;
  Bytes bytes;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  int (*pixel)(int x, int y);
};

// One byte a row, with bit 7 the leftmost pixel: 0x80 sets x = 0 in row 0 and 0x01 sets x = 7 in
// row 7.
const Bytes kDiagonalMono = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// Two bytes a row, low bits first. Row 0 is 0x55 and 0x33, which give 0 1 0 1 0 1 0 1 plus twice 0
// 0 1 1 0 0 1 1, so the pixels are 0 1 2 3 0 1 2 3.
const Bytes kGreyRamp = {0x55, 0x33, 0xAA, 0x66, 0x55, 0xCC, 0xAA, 0x99,
                         0x55, 0x33, 0xAA, 0x66, 0x55, 0xCC, 0xAA, 0x99};
// Four bytes a row, one for each bit of the pixels from lowest to highest. The leftmost pixel of
// row 1 takes bit 7 of 55, CC, 3C and 03, which are 0, 1, 0, 0 and give 2.
const Bytes kPlanarRamp = {0x55, 0x33, 0x0F, 0x00, 0x55, 0xCC, 0x3C, 0x03, 0x55, 0x33, 0xF0,
                           0x0F, 0x55, 0xCC, 0xC3, 0x3F, 0x55, 0x33, 0x0F, 0xFF, 0x55, 0xCC,
                           0x3C, 0xFC, 0x55, 0x33, 0xF0, 0xF0, 0x55, 0xCC, 0xC3, 0xC0};
// Four bytes a row with two pixels in each, the left one in the high half: 23 45 67 89 is the row
// 2 3 4 5 6 7 8 9. The picture is the same as in the planar bytes above.
const Bytes kPackedRamp = {0x01, 0x23, 0x45, 0x67, 0x23, 0x45, 0x67, 0x89, 0x45, 0x67, 0x89,
                           0xAB, 0x67, 0x89, 0xAB, 0xCD, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD,
                           0xEF, 0x01, 0xCD, 0xEF, 0x01, 0x23, 0xEF, 0x01, 0x23, 0x45};

Bytes OneTileFile(FrMode mode, const Bytes& tile) {
  Bytes file = Header(mode, 1, 1);
  // Leaves a palette of zeros, as the tests using this look at pixel indexes and not at colours.
  // The tile passed in must have the length of one tile in this mode, or the import refuses the
  // file.
  if (TraitsOf(mode).hasColourPalette) file.resize(FR_HEADER_SIZE + FR_PALETTE_SIZE);
  Append(file, tile);
  return file;
}

TEST_F(DecodeTest, WorkedExampleTilesDecode) {
  const TileCase cases[] = {
      {FR_MONO2, kDiagonalMono, [](int x, int y) { return x == y ? 1 : 0; }},
      {FR_GREY4, kGreyRamp, [](int x, int y) { return (x + y) % 4; }},
      {FR_GREY3_TRANSPARENT, kGreyRamp, [](int x, int y) { return (x + y) % 4; }},
      {FR_COLOUR16_PLANAR, kPlanarRamp, [](int x, int y) { return (x + 2 * y) % 16; }},
      {FR_COLOUR15_TRANSPARENT_PLANAR, kPlanarRamp, [](int x, int y) { return (x + 2 * y) % 16; }},
      {FR_COLOUR16_PACKED, kPackedRamp, [](int x, int y) { return (x + 2 * y) % 16; }},
      {FR_COLOUR15_TRANSPARENT_PACKED, kPackedRamp, [](int x, int y) { return (x + 2 * y) % 16; }},
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(OneTileFile(c.mode, c.bytes))), DecodeStatus::Loaded);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(attempt.Pixel(x, y), c.pixel(x, y)) << x << "," << y;
  }
}

// The mode byte alone decides the layout: planar data read as packed, and the other way.
TEST_F(DecodeTest, APlanarFileRelabelledPackedDecodesAsPacked) {
  // Planar bytes split into halves: 55 33 0F 00 becomes 5 5 3 3 0 15 0 0.
  const Bytes planarAsPackedRows[2] = {{5, 5, 3, 3, 0, 15, 0, 0}, {5, 5, 12, 12, 3, 12, 0, 3}};
  // Packed bytes taken as bit planes: in 01 23 45 67 bit 6 is 0, 0, 1, 1, so the second pixel is 4
  // + 8 = 12. Two rows are enough to tell the layouts apart.
  const Bytes packedAsPlanarRows[2] = {{0, 12, 10, 0, 0, 12, 10, 15}, {8, 6, 5, 0, 8, 6, 5, 15}};
  struct Case {
    FrMode mode;
    const Bytes& data;
    const Bytes* rows;
  };
  const Case cases[] = {
      {FR_COLOUR16_PACKED, kPlanarRamp, planarAsPackedRows},
      {FR_COLOUR15_TRANSPARENT_PACKED, kPlanarRamp, planarAsPackedRows},
      {FR_COLOUR16_PLANAR, kPackedRamp, packedAsPlanarRows},
      {FR_COLOUR15_TRANSPARENT_PLANAR, kPackedRamp, packedAsPlanarRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(OneTileFile(c.mode, c.data))), DecodeStatus::Loaded);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(attempt.Pixel(x, y), c.rows[y][x]) << x << "," << y;
    EXPECT_EQ(attempt.image.transparentIndex, TraitsOf(c.mode).transparentIndex0 ? 0 : 255);
  }
}

TEST_F(DecodeTest, TilesLandBottomUpInTheirPlaces) {
  // 16 x 16 in mode 0: tile-data byte 8 bit 7 is (8, 0), byte 16 bit 7 is (0, 8), byte 1 bit 0
  // is (7, 1).
  Bytes file = Header(FR_MONO2, 2, 2);
  // Tiles follow each other left to right and then down, 8 bytes each here, so the second tile
  // starts at data byte 8 and the third, below the first, at 16.
  file.resize(FrFileLength(FR_MONO2, 2, 2));
  file[16 + 8] = 0x80;
  file[16 + 16] = 0x80;
  file[16 + 1] = 0x01;
  Attempt attempt;
  ASSERT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
  const uint8_t* pixels = *attempt.image.pixelCell;
  Bytes expected(16 * 16, 0);
  // Worked out without Pixel, so the stored row order is checked on its own. The three set bytes
  // are at 15 * 16 + 8 = 248, 7 * 16 = 112 and 14 * 16 + 7 = 231.
  expected[(15 - 0) * 16 + 8] = 1;
  expected[(15 - 8) * 16 + 0] = 1;
  expected[(15 - 1) * 16 + 7] = 1;
  EXPECT_EQ(Bytes(pixels, pixels + 256), expected);

  // 2 x 2 tiles of mode 1, each filled with its own value: top left 0, top right 1, bottom
  // left 2, bottom right 3.
  Bytes quads = Header(FR_GREY4, 2, 2);
  // The first byte of each pair gives the low bit of the pixel and the second the high bit, so the
  // pairs stand for 0, 1, 2 and 3.
  const uint8_t planes[4][2] = {{0x00, 0x00}, {0xFF, 0x00}, {0x00, 0xFF}, {0xFF, 0xFF}};
  for (const auto& tile : planes)
    for (int row = 0; row < 8; ++row) Append(quads, {tile[0], tile[1]});
  Attempt grey;
  ASSERT_EQ(grey.Decode(Write(quads, "quads.fr")), DecodeStatus::Loaded);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(grey.Pixel(x, y), (y / 8) * 2 + x / 8) << x << "," << y;
}

TEST_F(DecodeTest, PicturesWithoutTilesLoadEmpty) {
  struct Case {
    FrMode mode;
    uint8_t across, down;
  };
  const Case cases[] = {{FR_MONO2, 0, 0},           {FR_GREY4, 0, 7},
                        {FR_GREY3_TRANSPARENT, 9, 0}, {FR_COLOUR16_PLANAR, 7, 0},
                        {FR_COLOUR16_PACKED, 255, 0}, {FR_COLOUR15_TRANSPARENT_PACKED, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " " << int{c.across} << "x"
                                    << int{c.down});
    const Bytes file = RandomFile(c.mode, c.across, c.down, 14);
    // One zero dimension is enough to leave no tile data, so the file is just the header, plus 32
    // palette bytes in colour modes.
    ASSERT_EQ(file.size(), TraitsOf(c.mode).hasColourPalette ? 48u : 16u);
    Attempt attempt;
    // A picture without tiles needs no tile buffer, so its failure cannot matter.
    attempt.platform.FailNth(PlatformCall::AllocScratch, 1);
    ASSERT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
    // The other dimension is kept: 255 x 0 tiles loads as a picture 2040 wide and 0 high.
    EXPECT_EQ(attempt.Info().biWidth, 8 * c.across);
    EXPECT_EQ(attempt.Info().biHeight, 8 * c.down);
    EXPECT_EQ(attempt.Info().biSizeImage, 0u);
    EXPECT_EQ(attempt.platform.LargestHostBlock(), 1068u);
    EXPECT_EQ(attempt.platform.LiveHostBlocks(), 3);
    EXPECT_EQ(attempt.platform.LiveScratch(), 0);
    EXPECT_EQ(attempt.platform.OpenFiles(), 0);
    // The pixel pointer is set even without pixels. It then points just past the end of the
    // 1068-byte block and must not be read through.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*attempt.image.pixelCell),
              reinterpret_cast<uintptr_t>(*attempt.image.bitmapCell) + 1068);
    ASSERT_EQ(attempt.remarks.loads.size(), 1u);
    EXPECT_EQ(attempt.remarks.loads[0].tilesAcross, c.across);
    EXPECT_EQ(attempt.remarks.loads[0].tilesDown, c.down);
    EXPECT_EQ(attempt.remarks.loads[0].mode, c.mode);
  }
}

// The largest header: 255 x 255 tiles, every pixel checked, and the memory it takes.
TEST_F(DecodeTest, TheLargestPictureAndWhatItAllocates) {
  for (FrMode mode : {FR_COLOUR16_PLANAR, FR_MONO2}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    // 15 for the four-bit colour mode and 1 for the one-bit mono mode.
    const int mask = (1 << TraitsOf(mode).bitsPerPixel) - 1;
    // The x / 8 term makes neighbouring tiles differ in both modes. Eight pixels to the right the
    // sum grows by 56 + 1 = 57, which changes the value by 9 modulo 16 and by 1 modulo 2, so tiles
    // swapped with their neighbours would be noticed.
    auto value = [&](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 8) & mask); };
    Bytes file = Header(mode, 255, 255);
    file.resize(FrDataOffset(mode));
    // Tile rows, then tiles, then the rows inside a tile: this nesting is the order of the bytes
    // in the file and cannot be rearranged.
    for (int r = 0; r < 255; ++r)
      for (int c = 0; c < 255; ++c)
        for (int y = 0; y < 8; ++y) {
          // Four bytes hold the widest packed row, that of a colour mode. Only the bytes this mode
          // uses are appended.
          uint8_t row[8], packed[4];
          for (int x = 0; x < 8; ++x) row[x] = value(8 * c + x, 8 * r + y);
          PackRow(mode, row, packed);
          file.insert(file.end(), packed, packed + TraitsOf(mode).bytesPerTileRow);
        }
    ASSERT_EQ(file.size(), FrFileLength(mode, 255, 255));
    Attempt attempt;
    ASSERT_EQ(attempt.Decode(Write(file)), DecodeStatus::Loaded);
    EXPECT_EQ(attempt.Info().biWidth, 2040);
    EXPECT_EQ(attempt.Info().biHeight, 2040);
    // 1068 bytes before the pixels plus 2040 * 2040 = 4161600 pixels, one byte each whatever the
    // mode.
    EXPECT_EQ(attempt.platform.LargestHostBlock(), 4162668u);
    // 255 * 255 * 32 bytes, the same for the mono mode although its tiles take only 8 bytes each.
    EXPECT_EQ(attempt.platform.LargestScratch(), 2080800u);
    EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocHostBlock), 3);
    EXPECT_EQ(attempt.platform.CallCount(PlatformCall::AllocScratch), 1);
    // Counting keeps a broken decoder from printing millions of failures, one for each pixel.
    int wrong = 0;
    for (int y = 0; y < 2040; ++y)
      for (int x = 0; x < 2040; ++x) wrong += attempt.Pixel(x, y) != value(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

// Saved by the export and loaded again: every index in the mode's range comes back.
TEST(DecodeRoundTripTest, EverySavedPictureLoadsBack) {
  struct Size {
    int width, height;
  };
  // These cover a single pixel padded to one tile, sizes that do not fill their last tiles, and
  // 255 tiles each way, the most a one-byte tile count can hold.
  const Size sizes[] = {{1, 1}, {10, 10}, {13, 10}, {2040, 2040}};
  TempDir dir;
  const std::string path = dir.Path("round.fr");
  uint32_t seed = 100;
  for (FrMode mode : FR_ALL_MODES) {
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << "mode " << int{mode} << ", " << size.width << "x"
                                      << size.height);
      std::mt19937 random(++seed);
      TestPicture picture(size.width, size.height);
      // Keeps every index below FIRST_REFUSED_INDEX, so that the save asserted below can succeed.
      picture.Fill([&](int, int) { return random() % FIRST_REFUSED_INDEX; });
      for (int i = 0; i < 256; ++i)
        picture.colours()[i] = RgbQuad{static_cast<uint8_t>(random()),
                                       static_cast<uint8_t>(random()),
                                       static_cast<uint8_t>(random()), 0};
      // The seed rises by one for each size, so the four sizes of a mode run through all three
      // remainders and every channel is used in every mode.
      const auto channel = static_cast<GreyChannel>(seed % 3);
      PosixPlatform platform;
      FixedSaveOptions source(OptionsFor(mode, channel));
      SaveOptions options{};
      // Has to stop the test on failure: the path is shared by all rounds, and the import could
      // otherwise read the file of an earlier one.
      ASSERT_EQ(EncodeImage(path.c_str(), &picture.image, source, options, platform),
                EncodeStatus::Written);

      Attempt attempt;
      ASSERT_EQ(attempt.Decode(path), DecodeStatus::Loaded);
      // A fatal assertion inside the helper returns only from the helper. This wrapper ends the
      // test as well.
      ASSERT_NO_FATAL_FAILURE(test::ExpectPicturePaddedToTiles(
          attempt.image, picture, size.width, size.height, TraitsOf(mode).bitsPerPixel));

      const RgbQuad* palette = attempt.Palette();
      for (int i = 0; i < 256; ++i) {
        const RgbQuad& saved = picture.colours()[i];
        RgbQuad expected{0, 0, 0, 0};
        if (TraitsOf(mode).hasColourPalette && i < 16) {
          // A colour component keeps only its upper four bits: 0x9C is saved as 9 and comes back
          // as 9 * 17 = 153.
          expected = RgbQuad{static_cast<uint8_t>(17 * (saved.rgbBlue >> 4)),
                             static_cast<uint8_t>(17 * (saved.rgbGreen >> 4)),
                             static_cast<uint8_t>(17 * (saved.rgbRed >> 4)), 0};
        } else if (!TraitsOf(mode).hasColourPalette && i < 4) {
          const uint8_t level = channel == GreyChannel::Red     ? saved.rgbRed
                                : channel == GreyChannel::Green ? saved.rgbGreen
                                                                : saved.rgbBlue;
          // The grey level returns exactly. As the import turns a shade s into 255 - s, a level of
          // 200 comes back only if the file holds 55.
          expected = RgbQuad{level, level, level, 0};
          if (mode == FR_GREY3_TRANSPARENT && i == 0) expected = RgbQuad{0, 255, 0, 0};
        }
        EXPECT_EQ(ReadLe32(&palette[i].rgbBlue), ReadLe32(&expected.rgbBlue)) << "entry " << i;
      }
      ASSERT_EQ(attempt.remarks.loads.size(), 1u);
      // Rounds up to whole tiles: 13 pixels give 20 / 8 = 2 tiles, 1 gives 1 and 2040 gives 255.
      EXPECT_EQ(attempt.remarks.loads[0].tilesAcross, (size.width + 7) / 8);
      EXPECT_EQ(attempt.remarks.loads[0].tilesDown, (size.height + 7) / 8);
      EXPECT_EQ(attempt.remarks.loads[0].mode, mode);
    }
  }
}

}  // namespace
}  // namespace fr
