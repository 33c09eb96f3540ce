/*
 * Runs EncodeImage on small in-memory pictures and checks the status it returns, the request it
 * shows to the options source and the bytes it leaves on disk. EncodeTest holds the temporary
 * folder, the target path, the platform and the options that the exports share. Save runs one
 * export with a fixed answer and Saved reads the target back, so Saved tells something only after
 * an export has written there. RecordingSource takes over where a test has to inspect the request
 * or cancel. EncodeFailureTest first puts another file at the target, to show that an export which
 * fails or is cancelled leaves it alone.
 */
#include "encode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform_posix.h"
#include "test_support.h"

namespace fr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::TestPicture;
using Bytes = std::vector<uint8_t>;

// Records what the pipeline showed the options source, then answers as told.
class RecordingSource : public SaveOptionsSource {
 public:
  explicit RecordingSource(const SaveOptions& answer, bool confirm = true)
      : answer_(answer), confirm_(confirm) {}
  // On a cancel, options stays exactly as the caller passed it, so a change seen afterwards can
  // only come from the pipeline.
  bool Choose(const SaveRequest& request, SaveOptions& options) override {
    ++calls;
    // A copy of the request, so that a test can still read its fields once EncodeImage has
    // returned.
    seen = request;
    if (confirm_) options = answer_;
    return confirm_;
  }
  // Stays 0 when the pipeline refuses a picture before it asks for options.
  int calls = 0;
  SaveRequest seen{};

 private:
  SaveOptions answer_;
  bool confirm_;
};

class EncodeTest : public testing::Test {
 protected:
  EncodeStatus Save(TestPicture& picture, FrMode mode, GreyChannel channel = GreyChannel::Red) {
    // The channel matters for the modes that store shades; colour modes write their palette
    // instead.
    FixedSaveOptions source(OptionsFor(mode, channel));
    return EncodeImage(dest.c_str(), &picture.image, source, options, platform);
  }
  Bytes Saved() { return ReadFileBytes(dest); }

  TempDir dir;
  // Built from dir, so dir has to be declared before it: members are initialised in the order of
  // declaration.
  std::string dest = dir.Path("pic.fr");
  PosixPlatform platform;
  // Passed to each export as the in-out argument; it outlives a single Save, so a test that
  // exports several times hands the same object on.
  SaveOptions options{};
};

TEST(SaveOptionsTest, ModeFollowsFromTheOptions) {
  struct Case {
    ElementKind kind;
    uint8_t transparent, packed;
    FrMode mode;
  };
  // The flags give no other mode for Char, with both clear or both set. For Long both count:
  // transparent chooses between the 16 and 15 colour modes, and packed between planar and packed,
  // which makes four modes.
  const Case cases[] = {
      {ElementKind::Char, 0, 0, FR_MONO2},
      {ElementKind::Char, 1, 1, FR_MONO2},
      {ElementKind::Short, 0, 1, FR_GREY4},
      {ElementKind::Short, 1, 1, FR_GREY3_TRANSPARENT},
      {ElementKind::Long, 0, 0, FR_COLOUR16_PLANAR},
      {ElementKind::Long, 0, 1, FR_COLOUR16_PACKED},
      {ElementKind::Long, 1, 0, FR_COLOUR15_TRANSPARENT_PLANAR},
      {ElementKind::Long, 1, 1, FR_COLOUR15_TRANSPARENT_PACKED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModeOf(SaveOptions{c.kind, c.transparent, c.packed, GreyChannel::Red, 0}), c.mode);
  }
  // ModeOf undoes OptionsFor for each listed mode, which lets the other tests ask for a mode and
  // get that one.
  for (FrMode mode : FR_ALL_MODES) EXPECT_EQ(ModeOf(OptionsFor(mode)), mode);
}

TEST_F(EncodeTest, OfferedKindsFollowTheHighestIndex) {
  // The offered kinds are a bit mask that loses its low bits as the highest index grows: 7 (binary
  // 111) up to index 2, 6 (110) for 3 and 4, and 4 (100) from 5 on.
  const struct {
    uint8_t highest, offered;
  } cases[] = {{0, 7}, {1, 7}, {2, 7}, {3, 6}, {4, 6}, {5, 4}, {15, 4}, {16, 4}};
  for (const auto& c : cases) {
    TestPicture picture(9, 3);
    // The last pixel of the last row, in the second tile across, so a scan that stops early would
    // report 0.
    picture.Set(8, 2, c.highest);
    RecordingSource source(OptionsFor(FR_COLOUR16_PLANAR));
    ASSERT_EQ(EncodeImage(dest.c_str(), &picture.image, source, options, platform),
              EncodeStatus::Written);
    EXPECT_EQ(source.seen.highestIndex, c.highest);
    EXPECT_EQ(source.seen.offeredKinds, c.offered) << int{c.highest};
    // Compares addresses: the request points at the caller's own image and not at a duplicate.
    EXPECT_EQ(source.seen.image, &picture.image);
    EXPECT_STREQ(source.seen.path, dest.c_str());
  }
}

TEST_F(EncodeTest, RefusesIndex17BeforeAskingAndWritesNothing) {
  TestPicture picture(20, 20);
  // Again the very last pixel, so the refusal depends on the whole picture being scanned before
  // the source is asked or a file is made.
  picture.Set(19, 19, 17);
  RecordingSource source(OptionsFor(FR_COLOUR16_PLANAR));
  EXPECT_EQ(EncodeImage(dest.c_str(), &picture.image, source, options, platform),
            EncodeStatus::IndexTooHigh);
  EXPECT_EQ(source.calls, 0);
  EXPECT_TRUE(dir.Entries().empty());
  test::ExpectNothingLeft(platform);
}

TEST_F(EncodeTest, Index16PassesAndIsStoredAsZero) {
  TestPicture picture(8, 8);
  picture.Set(0, 0, 16);
  picture.Set(1, 0, 15);
  ASSERT_EQ(Save(picture, FR_COLOUR16_PACKED), EncodeStatus::Written);
  // The tile data starts at byte 48, after 16 bytes of header and 32 of palette. The first byte
  // holds pixels 0 and 1, the left one in the high nibble: 16 keeps only its low four bits, 0, and
  // 15 gives F.
  EXPECT_EQ(Saved()[48], 0x0F);
}

TEST_F(EncodeTest, RowPaddingIsNeverExamined) {
  TestPicture picture(5, 2);
  // Rows of 5 pixels take 8 bytes, so bytes 5 to 7 of each row are padding. At 255 they would
  // cause a refusal if the scan counted them, and would set the low three bits of the row (0x07)
  // if the packing read them.
  for (int y = 0; y < 2; ++y)
    for (int x = 5; x < 8; ++x) picture.pixels()[size_t(y) * 8 + size_t(x)] = 255;
  RecordingSource source(OptionsFor(FR_MONO2));
  EXPECT_EQ(EncodeImage(dest.c_str(), &picture.image, source, options, platform),
            EncodeStatus::Written);
  EXPECT_EQ(source.seen.highestIndex, 0);
  EXPECT_EQ(Saved().size(), 24u);
  EXPECT_EQ(Saved()[16], 0x00);  // the padding is not pixels, and reads as nothing
}

TEST_F(EncodeTest, DiagonalTileInMonoIsTheExampleFile) {
  TestPicture picture(8, 8);
  for (int i = 0; i < 8; ++i) picture.Set(i, i, 1);
  // Levels go into the red member, the third of RgbQuad, and are stored inverted: 255, 170, 85, 0
  // become 0x00, 0x55, 0xAA, 0xFF at bytes 12 to 15. The 24 bytes of the file give 24 / 16 = 1 in
  // the size field, rounded down.
  const uint8_t levels[4] = {255, 170, 85, 0};
  for (int i = 0; i < 4; ++i) picture.colours()[i] = RgbQuad{0, 0, levels[i], 0};
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
  EXPECT_EQ(Saved(), (Bytes{0x46, 0x52, 0x42, 0x4D, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                            0x00, 0x55, 0xAA, 0xFF, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}));
  test::ExpectNothingLeft(platform);
}

TEST_F(EncodeTest, ShadesComeFromTheChosenChannelInverted) {
  TestPicture picture(8, 8);
  // Each channel gets its own slope, so that a mix-up of channels shows. For i = 1 the entry is
  // blue 10, green 20, red 170, and the stored shades are 245, 235 and 85.
  for (int i = 0; i < 4; ++i)
    picture.colours()[i] = RgbQuad{static_cast<uint8_t>(10 * i), static_cast<uint8_t>(20 * i),
                                   static_cast<uint8_t>(255 - 85 * i), 0};
  const struct {
    GreyChannel channel;
    Bytes shades;
  } cases[] = {{GreyChannel::Red, {0, 85, 170, 255}},
               {GreyChannel::Green, {255, 235, 215, 195}},
               {GreyChannel::Blue, {255, 245, 235, 225}}};
  for (const auto& c : cases) {
    for (FrMode mode : {FR_MONO2, FR_GREY4, FR_GREY3_TRANSPARENT}) {
      ASSERT_EQ(Save(picture, mode, c.channel), EncodeStatus::Written);
      const Bytes file = Saved();
      EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), c.shades) << int{mode};
    }
  }
}

TEST_F(EncodeTest, ColourModesWriteTheColourPalette) {
  TestPicture picture(8, 8);
  // Each component keeps its high nibble, red uppermost: red 0x56, green 0x34 and blue 0x12 give
  // the word 0x0531, stored low byte first as 0x31, 0x05.
  picture.colours()[0] = RgbQuad{0x12, 0x34, 0x56, 0};  // blue, green, red
  // The fourth member, 0x77, must leave no trace: the word is 0x080F, with bits 12 to 15 clear.
  picture.colours()[15] = RgbQuad{0xFF, 0x0F, 0x80, 0x77};
  for (FrMode mode : {FR_COLOUR16_PLANAR, FR_COLOUR16_PACKED, FR_COLOUR15_TRANSPARENT_PLANAR,
                      FR_COLOUR15_TRANSPARENT_PACKED}) {
    ASSERT_EQ(Save(picture, mode), EncodeStatus::Written);
    const Bytes file = Saved();
    // 16 bytes of header, 32 of palette and one tile of 32; 80 / 16 is the 5 in the size field.
    ASSERT_EQ(file.size(), 80u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16),
              (Bytes{0x46, 0x52, 0x42, 0x4D, 0x05, 0x00, 0x00, 0x00, 0x01, 0x01,
                     static_cast<uint8_t>(mode), 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(file[16], 0x31);
    EXPECT_EQ(file[17], 0x05);
    EXPECT_EQ(file[16 + 30], 0x0F);  // 0x080F
    EXPECT_EQ(file[16 + 31], 0x08);
  }
}

TEST_F(EncodeTest, PicturesAreExtendedToWholeTilesInWalkOrder) {
  // Ten pixels need two tiles in each direction, so every case has four tiles: 16 + 4 * 8 = 48
  // bytes in mono, 16 + 4 * 16 = 80 in grey and 48 + 4 * 32 = 176 in colour.
  TestPicture picture(10, 10);
  picture.Set(0, 0, 1);  // top left tile
  picture.Set(9, 0, 1);  // top right
  picture.Set(0, 9, 1);  // bottom left
  picture.Set(9, 9, 1);  // bottom right
  const struct {
    FrMode mode;
    size_t length;
    uint8_t sizeUnits;
  } cases[] = {{FR_MONO2, 48, 3}, {FR_GREY3_TRANSPARENT, 80, 5}, {FR_COLOUR15_TRANSPARENT_PACKED, 176, 11}};
  for (const auto& c : cases) {
    ASSERT_EQ(Save(picture, c.mode), EncodeStatus::Written);
    const Bytes file = Saved();
    ASSERT_EQ(file.size(), c.length);
    EXPECT_EQ(file[4], c.sizeUnits);
    EXPECT_EQ(file[8], 2);
    EXPECT_EQ(file[9], 2);
  }
  // The comma operator finishes the export before the file is read; without this save the file
  // would still hold the colour export of the last case.
  const Bytes mono = (Save(picture, FR_MONO2), Saved());
  const Bytes data(mono.begin() + 16, mono.end());
  Bytes expected(32, 0);
  expected[0] = 0x80;       // tile 0, row 0, pixel 0
  expected[8] = 0x40;       // tile 1, row 0, pixel 1 (x = 9)
  expected[16 + 1] = 0x80;  // tile 2, row 1 (y = 9)
  expected[24 + 1] = 0x40;  // tile 3
  EXPECT_EQ(data, expected);
}

TEST_F(EncodeTest, SinglePixelsLandInTheirTileBytes) {
  const struct {
    int x, y;
    size_t byte;
    // Pixel (x, y) lands in byte (y / 8 * 2 + x / 8) * 8 + y % 8 of the tile data, at bit 0x80 >>
    // (x % 8). For (0, 8) that is tile 2, so byte 16, value 0x80.
    uint8_t value;
  } cases[] = {{8, 0, 8, 0x80}, {0, 8, 16, 0x80}, {0, 1, 1, 0x80}, {7, 1, 1, 0x01}};
  for (const auto& c : cases) {
    TestPicture picture(16, 16);
    picture.Set(c.x, c.y, 1);
    ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
    Bytes expected(32, 0);
    expected[c.byte] = c.value;
    const Bytes file = Saved();
    EXPECT_EQ(Bytes(file.begin() + 16, file.end()), expected) << c.x << "," << c.y;
  }
}

TEST_F(EncodeTest, OneByOneIsOneTile) {
  TestPicture picture(1, 1);
  picture.Set(0, 0, 1);
  ASSERT_EQ(Save(picture, FR_MONO2), EncodeStatus::Written);
  const Bytes file = Saved();
  ASSERT_EQ(file.size(), 24u);
  EXPECT_EQ(file[4], 1);
  EXPECT_EQ(file[16], 0x80);
  // The other seven rows lie outside the picture and are filled with zero.
  EXPECT_EQ(Bytes(file.begin() + 17, file.end()), Bytes(7, 0));
}

TEST_F(EncodeTest, SizeUnitsWrapForLongFiles) {
  // 64 x 32 tiles of 32 bytes make 65536, plus 48 for header and palette. The size field keeps the
  // length modulo 65536, which is 48, and 48 / 16 = 3.
  TestPicture picture(512, 256);
  ASSERT_EQ(Save(picture, FR_COLOUR16_PLANAR), EncodeStatus::Written);
  const Bytes file = Saved();
  EXPECT_EQ(file.size(), 65536u + 48u);
  EXPECT_EQ(file[4], 3);
  EXPECT_EQ(file[5], 0);
}

TEST_F(EncodeTest, SizesAtAndBeyondTheTileLimit) {
  const struct {
    int32_t width, height;
    EncodeStatus status;
  } cases[] = {
      {2040, 2040, EncodeStatus::Written},         {2041, 8, EncodeStatus::PictureTooLarge},
      {8, 2041, EncodeStatus::PictureTooLarge},    {4096, 4096, EncodeStatus::PictureTooLarge},
      {0, 8, EncodeStatus::PictureEmpty},          {8, 0, EncodeStatus::PictureEmpty},
      {-8, 8, EncodeStatus::PictureEmpty},         {8, -8, EncodeStatus::PictureEmpty},
  };
  for (const auto& c : cases) {
    // The pixels are allocated for a usable size first, and the zero or negative one is then put
    // into the header alone.
    TestPicture picture(c.width > 0 ? c.width : 8, c.height > 0 ? c.height : 8);
    picture.header()->biWidth = c.width;
    picture.header()->biHeight = c.height;
    RecordingSource source(OptionsFor(FR_COLOUR16_PLANAR));
    // Removes the file that the first, successful case wrote, so that the empty folder checked
    // below speaks for the current case.
    std::remove(dest.c_str());
    EXPECT_EQ(EncodeImage(dest.c_str(), &picture.image, source, options, platform), c.status)
        << c.width << " x " << c.height;
    if (c.status == EncodeStatus::Written) {
      const Bytes file = Saved();
      EXPECT_EQ(file.size(), FrFileLength(FR_COLOUR16_PLANAR, 255, 255));
      EXPECT_EQ(file[8], 255);
      EXPECT_EQ(file[9], 255);
    } else {
      EXPECT_EQ(source.calls, 0);
      EXPECT_TRUE(dir.Entries().empty());
    }
    test::ExpectNothingLeft(platform);
  }
}

TEST_F(EncodeTest, RefusesAWrongRecordSizeUntouched) {
  // Sizes of zero, below and above; the refusal must come before any field of the record is
  // changed, hence the byte comparison with a copy.
  for (uint32_t size : {0u, 27u, 32u}) {
    TestPicture picture(8, 8);
    picture.image.recordSize = size;
    const DPImage before = picture.image;
    RecordingSource source(OptionsFor(FR_MONO2));
    EXPECT_EQ(EncodeImage(dest.c_str(), &picture.image, source, options, platform),
              EncodeStatus::BadRecordSize);
    EXPECT_EQ(source.calls, 0);
    EXPECT_EQ(std::memcmp(&before, &picture.image, sizeof before), 0);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

class EncodeFailureTest : public EncodeTest {
 protected:
  void SetUp() override {
    test::WriteFileBytes(dest, earlier);
    picture.Set(3, 3, 5);
  }
  // The folder listing must hold the target alone, so a leftover temporary file fails this check
  // as much as a changed target does.
  void ExpectEarlierFileIntact() {
    EXPECT_EQ(Saved(), earlier);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.fr"});
    test::ExpectNothingLeft(platform);
  }
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  TestPicture picture{24, 16};
};

TEST_F(EncodeFailureTest, CancelLeavesTheEarlierFile) {
  // Every field but the last differs from zero, so options that were cleared on the way would show
  // up in the comparison.
  const SaveOptions before{ElementKind::Long, 1, 1, GreyChannel::Blue, 0};
  options = before;
  RecordingSource source(OptionsFor(FR_MONO2), /*confirm=*/false);
  EXPECT_EQ(EncodeImage(dest.c_str(), &picture.image, source, options, platform),
            EncodeStatus::Cancelled);
  EXPECT_EQ(std::memcmp(&before, &options, sizeof before), 0);
  ExpectEarlierFileIntact();
}

TEST_F(EncodeFailureTest, EachFailingCallLeavesTheEarlierFile) {
  const struct {
    PlatformCall call;
    int nth;
    EncodeStatus status;
  } cases[] = {
      {PlatformCall::AllocHostBlock, 1, EncodeStatus::NoWorkMemory},
      {PlatformCall::CreateBeside, 1, EncodeStatus::CannotWrite},
      {PlatformCall::Write, 1, EncodeStatus::CannotWrite},  // header
      {PlatformCall::Write, 2, EncodeStatus::CannotWrite},  // palette
      {PlatformCall::Write, 3, EncodeStatus::CannotWrite},  // tiles
      {PlatformCall::Commit, 1, EncodeStatus::CannotWrite},
  };
  for (const auto& c : cases) {
    platform.FailNth(c.call, c.nth);
    EXPECT_EQ(Save(picture, FR_COLOUR16_PLANAR), c.status);
    // Zero clears the plan, so that it cannot reach into the next case.
    platform.FailNth(c.call, 0);
    ExpectEarlierFileIntact();
  }
  // With no plan left the same export replaces the earlier file: 24 x 16 pixels are 3 x 2 tiles.
  EXPECT_EQ(Save(picture, FR_COLOUR16_PLANAR), EncodeStatus::Written);
  EXPECT_EQ(Saved().size(), FrFileLength(FR_COLOUR16_PLANAR, 3, 2));
}

TEST_F(EncodeFailureTest, AFullDiskLeavesTheEarlierFile) {
  // /dev/full takes the open and fails every write with ENOSPC, as a full disk does.
  platform.writesGoTo = "/dev/full";
  EXPECT_EQ(Save(picture, FR_MONO2), EncodeStatus::CannotWrite);
  ExpectEarlierFileIntact();
}

TEST_F(EncodeFailureTest, AnUnwritableFolderIsReported) {
  // The folder is never created, so no file can be made in it; the listing checked below also
  // shows that the export did not add the folder.
  const std::string missing = dir.Path("no-such-folder/pic.fr");
  FixedSaveOptions source(OptionsFor(FR_MONO2));
  EXPECT_EQ(EncodeImage(missing.c_str(), &picture.image, source, options, platform),
            EncodeStatus::CannotWrite);
  ExpectEarlierFileIntact();
}

}  // namespace
}  // namespace fr
