// The real frload.dll under Wine, called the way D-Pixed calls it, and pictures saved by the
// real frsave.dll loaded back through it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>

#include "expected_messages.h"
#include "expected_remarks.h"
#include "fr_format.h"
#include "loaded_image_checks.h"
#include "save_mode_choices.h"
#include "test_picture.h"
#include "win_support.h"

namespace fr::wintest {
namespace {

using test::kLoadRecordSizeSjis;
using test::kNotFoundSjis;
using test::TestPicture;
using Bytes = std::vector<uint8_t>;

// The pixels start 1068 bytes into the bitmap block: a 40-byte header, 256 palette entries of 4
// bytes (40 + 1024 = 1064), then 4 more bytes. Release() adds the pixel count to this to check the
// exact size of the block.
constexpr size_t kPixelOffset = 1068;

// Bytes 8 and 9 hold the tile counts, byte 10 the mode and bytes 12-15 the four grey shades, zero
// here. This is a whole file only for a grey mode without tiles; otherwise the caller must extend
// it to FrFileLength, since palette words and tile rows follow these 16 bytes.
Bytes Header(uint8_t mode, uint8_t across, uint8_t down) {
  return Bytes{'F', 'R', 'B', 'M', 0, 0, 0, 0, across, down, mode, 0, 0, 0, 0, 0};
}

// A record as the host passes it, holding cells of the host's own.
struct HostRecord {
  // The negative numbers are values no loaded picture would have, so a field that decode changes
  // or forgets shows up. Both cells start out null and belong to this record.
  HostRecord() { image = DPImage{DP_IMAGE_RECORD_SIZE, -7, -8, -9, -10, &oldBitmap, &oldPixels}; }
  // A copy would still point at the cells of the record it was taken from.
  HostRecord(const HostRecord&) = delete;
  const BitmapInfoHeader& Info() const { return **image.bitmapCell; }
  const uint8_t* Block() const { return reinterpret_cast<const uint8_t*>(*image.bitmapCell); }
  const RgbQuad* Palette() const {
    return reinterpret_cast<const RgbQuad*>(Block() + sizeof(BitmapInfoHeader));
  }
  // Takes y from the top, while the rows are stored bottom-up: in a 16x8 picture, Pixel(3, 0)
  // reads offset 7 * 16 + 3 = 115. Rows need no padding, because a loaded width is a multiple of
  // 8.
  uint8_t Pixel(int x, int y) const {
    return (*image.pixelCell)[size_t(Info().biHeight - 1 - y) * size_t(Info().biWidth) + x];
  }
  // What the host does once it has taken the picture: the blocks are GlobalAlloc blocks of
  // exactly the sizes stated.
  void Release() {
    // Must be worked out before anything is freed, since Info() reads the bitmap block.
    const size_t pixels = size_t(Info().biWidth) * size_t(Info().biHeight);
    EXPECT_EQ(GlobalSize(*image.bitmapCell), kPixelOffset + pixels);
    // Each cell is a block of its own, just large enough for one 32-bit pointer.
    EXPECT_EQ(GlobalSize(image.bitmapCell), 4u);
    EXPECT_EQ(GlobalSize(image.pixelCell), 4u);
    // Three blocks are freed, not four: the pixels lie inside the bitmap block. The bitmap cell
    // has to go last, because the address of the bitmap block is read through it. GlobalFree
    // returns null when it succeeds.
    EXPECT_EQ(GlobalFree(*image.bitmapCell), nullptr);
    EXPECT_EQ(GlobalFree(image.pixelCell), nullptr);
    EXPECT_EQ(GlobalFree(image.bitmapCell), nullptr);
  }

  BitmapCell oldBitmap = nullptr;
  PixelCell oldPixels = nullptr;
  DPImage image{};
};

class FrloadTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { plugin = LoadPlugin("frload.dll"); }
  // Returns the path, so that a call can be passed straight to decode. With the default name, each
  // call replaces the file of the one before.
  std::string Write(const Bytes& bytes, const std::string& name = "pic.fr") {
    WriteFileBytes(dir.Path(name), bytes);
    return dir.Path(name);
  }
  static Plugin plugin;
  TempDir dir;
};
Plugin FrloadTest::plugin;

TEST_F(FrloadTest, GetInfoDescribesADecoder) {
  ASSERT_NO_FATAL_FAILURE(ExpectExportsOf(plugin, DP_DECODER));
  DPInfo info;
  // Filled with a nonzero pattern, so that a field getInfo leaves alone cannot pass for one it set
  // to zero.
  std::memset(&info, 0xA5, sizeof info);
  ExpectGetInfo(plugin, info, DP_DECODER);
  EXPECT_STREQ(info.name, test::kFrloadNameSjis);
}

// The refusals with a message box: the box has no owner even when the editor's window is there.
TEST_F(FrloadTest, RefusalsWithAMessageBox) {
  HostWindow host;
  // A mono file with no tiles is complete at 16 bytes, so the first three cases can be refused for
  // their record size alone. The path cases in turn use the right size, 28.
  const std::string valid = Write(Header(FR_MONO2, 0, 0));
  struct Case {
    const char* what;
    std::string path;
    uint32_t recordSize;
    const char* text;
  };
  const Case cases[] = {
      {"record size 0", valid, 0, kLoadRecordSizeSjis},
      {"record size 27", valid, 27, kLoadRecordSizeSjis},
      {"record size 32", valid, 32, kLoadRecordSizeSjis},
      {"missing file", dir.Path("absent.fr"), 28, kNotFoundSjis},
      {"missing folder", dir.Path("absent\\pic.fr"), 28, kNotFoundSjis},
      {"a folder", dir.path(), 28, kNotFoundSjis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRecord record;
    record.image.recordSize = c.recordSize;
    // Copied after the case's record size is put in, so that the comparison below covers every
    // field, the cell pointers included.
    const DPImage before = record.image;
    DialogWatcher watcher;
    EXPECT_EQ(plugin.decode(c.path.c_str(), &record.image), 0);
    const auto boxes = watcher.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, test::kFrloadNameSjis);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(std::memcmp(&before, &record.image, sizeof before), 0);
  }
}

// Files that are not FR files, and damaged ones: refused without a word, record untouched.
TEST_F(FrloadTest, SilentRefusals) {
  // Both helpers take the file by value, so the grey and colour files they start from stay as they
  // are for later cases.
  auto withMode = [](Bytes file, uint8_t mode) {
    file[10] = mode;
    return file;
  };
  auto resized = [](Bytes file, size_t length) {
    file.resize(length, 0x33);
    return file;
  };
  // The grey and colour files have the full length for their own mode. The cases made from them
  // then differ from a loadable file in one respect only, the second letter or the mode byte.
  Bytes grey = Header(FR_GREY4, 2, 3);
  grey.resize(FrFileLength(FR_GREY4, 2, 3), 0x5A);
  Bytes colour = Header(FR_COLOUR16_PACKED, 2, 3);
  colour.resize(FrFileLength(FR_COLOUR16_PACKED, 2, 3), 0xA5);
  Bytes notFr = grey;
  notFr[1] = 'X';
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases = {
      {"no FR", notFr},
      {"empty", {}},
      {"one byte", {'F'}},
      {"FR alone", {'F', 'R'}},
      {"11 bytes", resized(Header(FR_COLOUR16_PLANAR, 0, 0), 11)},
      {"15 bytes", resized(Header(FR_MONO2, 0, 0), 15)},
      {"mode 3", withMode(grey, 3)},
      {"mode 8", withMode(colour, 8)},
      {"mode 255", withMode(colour, 255)},
  };
  // The length must match exactly in every mode: one byte more is refused just as one byte less
  // is.
  for (FrMode mode : FR_ALL_MODES) {
    Bytes file = Header(mode, 3, 1);
    file.resize(FrFileLength(mode, 3, 1));
    cases.push_back({"one byte too long", resized(file, file.size() + 1)});
    cases.push_back({"one byte too short", resized(file, file.size() - 1)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(c.file);
    HostRecord record;
    const DPImage before = record.image;
    DialogWatcher watcher;
    EXPECT_EQ(plugin.decode(path.c_str(), &record.image), 0);
    EXPECT_TRUE(watcher.messageBoxes().empty());
    EXPECT_EQ(std::memcmp(&before, &record.image, sizeof before), 0);
  }
}

TEST_F(FrloadTest, TheRecordAndItsBlocks) {
  Bytes file = Header(FR_GREY3_TRANSPARENT, 2, 1);
  // A shade is stored inverted: 0x20 gives the level 255 - 0x20 = 0xDF, 0x30 gives 0xCF and 0x40
  // gives 0xBF. The 0x10 of entry 0 must not show at all, as this mode puts green there.
  file[12] = 0x10, file[13] = 0x20, file[14] = 0x30, file[15] = 0x40;
  file.resize(FrFileLength(FR_GREY3_TRANSPARENT, 2, 1), 0xFF);  // every pixel 3
  HostRecord record;
  DialogWatcher watcher;
  ASSERT_EQ(plugin.decode(Write(file).c_str(), &record.image), 1);
  EXPECT_TRUE(watcher.messageBoxes().empty());
  const DPImage& image = record.image;
  EXPECT_EQ(image.recordSize, 28u);
  EXPECT_EQ(image.transparentIndex, 0);
  EXPECT_EQ(image.transparentIndex2, 0);
  test::ExpectLoadedImage(image, &record.oldBitmap, &record.oldPixels, 16, 8);
  const uint8_t* block = record.Block();
  // Entry 0 pure green; entries 1-3 the inverted shades; the rest and offsets 1064-1067 zero.
  const Bytes palette(block + 40, block + 40 + 16);
  // Entries are in the order blue, green, red, reserved, so 0, 255, 0, 0 is pure green. Four
  // entries take up bytes 40-55, and all from 56 up to the pixels is zero.
  EXPECT_EQ(palette, (Bytes{0, 255, 0, 0, 0xDF, 0xDF, 0xDF, 0, 0xCF, 0xCF, 0xCF, 0, 0xBF, 0xBF,
                            0xBF, 0}));
  EXPECT_EQ(Bytes(block + 56, block + kPixelOffset), Bytes(kPixelOffset - 56, 0));
  EXPECT_EQ(Bytes(*image.pixelCell, *image.pixelCell + 128), Bytes(128, 3));
  record.Release();
}

TEST_F(FrloadTest, PicturesWithoutTilesLoadEmpty) {
  // One grey and one colour mode. A count that is not zero is kept even when the other is: 12x0
  // tiles load as a picture 96 wide and 0 high, and the block is then exactly kPixelOffset bytes.
  for (FrMode mode : {FR_MONO2, FR_COLOUR15_TRANSPARENT_PACKED}) {
    for (auto [across, down] : {std::pair<uint8_t, uint8_t>{0, 0}, {12, 0}, {0, 255}}) {
      SCOPED_TRACE(testing::Message() << "mode " << int{mode} << " " << int{across} << "x"
                                      << int{down});
      Bytes file = Header(mode, across, down);
      // Does nothing for the mono mode, but a colour file needs its 16 palette words even when it
      // has no tiles.
      file.resize(FrFileLength(mode, across, down));
      HostRecord record;
      DialogWatcher watcher;
      ASSERT_EQ(plugin.decode(Write(file).c_str(), &record.image), 1);
      EXPECT_TRUE(watcher.messageBoxes().empty());
      EXPECT_EQ(record.Info().biWidth, 8 * across);
      EXPECT_EQ(record.Info().biHeight, 8 * down);
      record.Release();
    }
  }
}

// A picture with random indices and a random palette, and the file that holds it, built here.
struct BuiltFile {
  Bytes bytes;
  Bytes pixels;  // top-down, 8 * across per row
  RgbQuad palette[256] = {};
};

// Writes the file and works out the expected palette side by side, so the loader's result is
// compared with values it had no part in. The same seed gives the same file in each run.
BuiltFile BuildFile(FrMode mode, uint8_t across, uint8_t down, uint32_t seed) {
  std::mt19937 random(seed);
  const FrModeTraits& traits = TraitsOf(mode);
  const int width = 8 * across, height = 8 * down;
  BuiltFile built;
  built.bytes = Header(mode, across, down);
  if (traits.hasColourPalette) {
    for (int i = 0; i < 16; ++i) {
      // Stored low byte first, four bits to a colour. The word 0x5A3C is written as 3C 5A and
      // gives blue 12 * 17 = 204, green 3 * 17 = 51 and red 10 * 17 = 170; the 5 has no effect.
      // The factor 17 stretches 0-15 to 0-255.
      const uint16_t word = static_cast<uint16_t>(random());  // top bits are ignored
      built.bytes.push_back(static_cast<uint8_t>(word));
      built.bytes.push_back(static_cast<uint8_t>(word >> 8));
      built.palette[i] = RgbQuad{static_cast<uint8_t>((word & 0xF) * 17),
                                 static_cast<uint8_t>((word >> 4 & 0xF) * 17),
                                 static_cast<uint8_t>((word >> 8 & 0xF) * 17), 0};
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      const uint8_t shade = static_cast<uint8_t>(random());
      built.bytes[12 + i] = shade;
      const uint8_t level = static_cast<uint8_t>(255 - shade);
      built.palette[i] = RgbQuad{level, level, level, 0};
    }
    // The random shade stays in the file, but the loader has to put green in its place.
    if (mode == FR_GREY3_TRANSPARENT) built.palette[0] = RgbQuad{0, 255, 0, 0};
  }
  built.pixels.resize(size_t(width) * size_t(height));
  // Keeps each index within what the mode can store: 0-1 for one bit, 0-3 for two, 0-15 for four.
  const int mask = (1 << traits.bitsPerPixel) - 1;
  for (uint8_t& pixel : built.pixels) pixel = static_cast<uint8_t>(random() & mask);
  // Tiles follow one another from left to right, then downwards, and each is written whole, its
  // eight rows from the top. The buffer of 4 bytes fits the widest row, 8 pixels of 4 bits;
  // bytesPerTileRow says how many of them count.
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c)
      for (int y = 0; y < 8; ++y) {
        uint8_t packed[4];
        PackRow(mode, &built.pixels[size_t(8 * r + y) * size_t(width) + size_t(8 * c)], packed);
        built.bytes.insert(built.bytes.end(), packed, packed + traits.bytesPerTileRow);
      }
  return built;
}

TEST_F(FrloadTest, FilesBuiltHereLoadBack) {
  struct Tiles {
    uint8_t across, down;
  };
  uint32_t seed = 7;
  for (FrMode mode : FR_ALL_MODES) {
    // One tile, a picture that is not square, so that swapped counts would show, and the largest
    // that one-byte counts allow, 2040x2040 pixels.
    for (Tiles tiles : {Tiles{1, 1}, Tiles{13, 10}, Tiles{255, 255}}) {
      SCOPED_TRACE(testing::Message() << "mode " << int{mode} << " " << int{tiles.across} << "x"
                                      << int{tiles.down});
      const BuiltFile built = BuildFile(mode, tiles.across, tiles.down, ++seed);
      HostRecord record;
      DialogWatcher watcher;
      ASSERT_EQ(plugin.decode(Write(built.bytes).c_str(), &record.image), 1);
      EXPECT_TRUE(watcher.messageBoxes().empty());
      const int width = 8 * tiles.across, height = 8 * tiles.down;
      ASSERT_EQ(record.Info().biWidth, width);
      ASSERT_EQ(record.Info().biHeight, height);
      // Counted and checked once, since an expectation per pixel could report up to four million
      // failures.
      int wrong = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          wrong += record.Pixel(x, y) != built.pixels[size_t(y) * size_t(width) + size_t(x)];
      EXPECT_EQ(wrong, 0);
      // Compares all 256 entries, so those beyond the mode's 4 or 16 must be zero as well.
      EXPECT_EQ(std::memcmp(record.Palette(), built.palette, sizeof built.palette), 0);
      // 255 is what the loader reports when index 0 is not transparent.
      const int32_t transparent = TraitsOf(mode).transparentIndex0 ? 0 : 255;
      EXPECT_EQ(record.image.transparentIndex, transparent);
      EXPECT_EQ(record.image.transparentIndex2, transparent);
      record.Release();
    }
  }
}

// Saved by frsave.dll through its options dialog, loaded by frload.dll.
struct PictureSize {
  int width, height;
};

class SaveAndLoadTest : public testing::TestWithParam<std::tuple<FrMode, PictureSize>> {
 protected:
  static void SetUpTestSuite() {
    frsave = LoadPlugin("frsave.dll");
    frload = LoadPlugin("frload.dll");
  }
  static Plugin frsave;
  static Plugin frload;
  TempDir dir;
};
Plugin SaveAndLoadTest::frsave;
Plugin SaveAndLoadTest::frload;

void ChooseMode(HWND dialog, FrMode mode) {
  const int button = ModeChoiceFor(mode)->controlId;
  SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  // A click toggles the box, so it is sent only when the present state is not the wanted one. Grey
  // modes leave the box alone.
  if (TraitsOf(mode).hasColourPalette &&
      (IsDlgButtonChecked(dialog, IDC_PACKED) == BST_CHECKED) != TraitsOf(mode).packed)
    SendMessageA(GetDlgItem(dialog, IDC_PACKED), BM_CLICK, 0, 0);
  // Posted, not sent, so that this returns before the dialog acts on OK.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_P(SaveAndLoadTest, EveryIndexInTheModesRangeComesBack) {
  const auto [mode, size] = GetParam();
  const FrModeTraits& traits = TraitsOf(mode);
  // The four widths differ, so each mode and size gets its own data, and the same data in each
  // run.
  std::mt19937 random(static_cast<uint32_t>(mode * 10007 + size.width));
  // The highest index decides which formats the dialog offers: at most 2 for two levels, 4 for
  // the grey formats; the colour formats take up to 16 (stored as 0).
  const int highest = traits.bitsPerPixel == 1 ? 2 : traits.bitsPerPixel == 2 ? 4 : 16;
  TestPicture picture(size.width, size.height);
  picture.Fill([&](int, int) { return random() % (highest + 1); });
  // Random filling may miss the highest index, above all in a 1x1 picture, and the dialog's choice
  // of formats depends on it.
  picture.Set(0, 0, static_cast<uint8_t>(highest));
  for (int i = 0; i < 256; ++i) {
    // Greys for the monochrome formats, so that any colour component gives the same level.
    const uint8_t r = static_cast<uint8_t>(random()), g = static_cast<uint8_t>(random()),
                  b = static_cast<uint8_t>(random());
    picture.colours()[i] = traits.hasColourPalette ? RgbQuad{b, g, r, 0} : RgbQuad{r, r, r, 0};
  }
  picture.image.transparentIndex = traits.transparentIndex0 ? 0 : 255;
  const std::string path = dir.Path("pic.fr");

  bool dialogSeen = false;
  {
    DialogWatcher watcher([&](HWND dialog) {
      dialogSeen = true;
      ChooseMode(dialog, mode);
    });
    // Returns only after the dialog has been answered, so the boxes and dialogSeen are complete
    // when they are read below.
    ASSERT_EQ(frsave.encode(path.c_str(), &picture.image), 1);
    // Index 16, which no format holds, is asked about first (and answered OK).
    const auto boxes = watcher.messageBoxes();
    if (highest == 16) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, test::kIndex16QuestionSjis);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  const Bytes saved = ReadFileBytes(path);
  // Byte 10, the mode, is read next, so the file must hold at least a full header.
  ASSERT_GE(saved.size(), 16u);
  ASSERT_TRUE(dialogSeen || saved[10] == mode)
      << "no save-options dialog opened: frsave wrote its preselected mode " << int{saved[10]}
      << " instead of " << int{mode};
  ASSERT_EQ(saved[10], mode);

  HostRecord record;
  {
    DialogWatcher watcher;
    ASSERT_EQ(frload.decode(path.c_str(), &record.image), 1);
    EXPECT_TRUE(watcher.messageBoxes().empty());
  }
  ASSERT_NO_FATAL_FAILURE(test::ExpectPicturePaddedToTiles(record.image, picture, size.width,
                                                            size.height, traits.bitsPerPixel));

  // A colour keeps its top four bits only: 0xB7 becomes 11 * 17 = 187. A grey level comes back
  // exactly, because it is inverted once on saving and once on loading. Entries beyond the mode's
  // own return as zero.
  for (int i = 0; i < 256; ++i) {
    const RgbQuad& before = picture.colours()[i];
    RgbQuad expected{0, 0, 0, 0};
    if (traits.hasColourPalette && i < 16)
      expected = RgbQuad{static_cast<uint8_t>(17 * (before.rgbBlue >> 4)),
                         static_cast<uint8_t>(17 * (before.rgbGreen >> 4)),
                         static_cast<uint8_t>(17 * (before.rgbRed >> 4)), 0};
    else if (!traits.hasColourPalette && i < 4)
      expected = mode == FR_GREY3_TRANSPARENT && i == 0 ? RgbQuad{0, 255, 0, 0} : before;
    EXPECT_EQ(std::memcmp(&record.Palette()[i], &expected, sizeof expected), 0) << "entry " << i;
  }
  const int32_t transparent = traits.transparentIndex0 ? 0 : 255;
  EXPECT_EQ(record.image.transparentIndex, transparent);
  EXPECT_EQ(record.image.transparentIndex2, transparent);
  record.Release();
}

// 1x1 and 2040x2040 are the smallest and the largest picture; 10 and 13 are not multiples of 8, so
// they are padded, 13x10 to 16x16.
INSTANTIATE_TEST_SUITE_P(
    AllModes, SaveAndLoadTest,
    testing::Combine(testing::ValuesIn(FR_ALL_MODES),
                     testing::Values(PictureSize{1, 1}, PictureSize{10, 10}, PictureSize{13, 10},
                                     PictureSize{2040, 2040})),
    [](const testing::TestParamInfo<SaveAndLoadTest::ParamType>& info) {
      // Gives names such as Mode0_13x10. GoogleTest wants them unique and made of letters, digits
      // and underscores.
      const PictureSize size = std::get<1>(info.param);
      return "Mode" + std::to_string(int{std::get<0>(info.param)}) + "_" +
             std::to_string(size.width) + "x" + std::to_string(size.height);
    });

}  // namespace
}  // namespace fr::wintest
