#include "encode.h"

#include <bit>
#include <cstring>

// Where GCC or clang build for x86, an AVX2 path is compiled beside the portable one and taken
// when the processor has it.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define FR_ENCODE_AVX2 1
#include <immintrin.h>
#else
#define FR_ENCODE_AVX2 0
#endif

#include "csource.h"

namespace fr {

namespace {

const BitmapInfoHeader& HeaderOf(const DPImage& image) { return **image.bitmapCell; }
const RgbQuad* ColourTableOf(const DPImage& image) {
  return reinterpret_cast<const RgbQuad*>(*image.bitmapCell + 1);
}

uint8_t ChannelOf(const RgbQuad& entry, GreyChannel channel) {
  switch (channel) {
    case GreyChannel::Red: return entry.rgbRed;
    case GreyChannel::Green: return entry.rgbGreen;
    case GreyChannel::Blue: return entry.rgbBlue;
  }
  return entry.rgbRed;
}

uint32_t PaddedToTile(int32_t pixels) {
  return (static_cast<uint32_t>(pixels) + (FR_TILE_SIZE - 1)) & ~uint32_t{FR_TILE_SIZE - 1};
}

}  // namespace

FrMode ModeOf(const SaveOptions& options) {
  switch (options.elementKind) {
    case ElementKind::Char: return FR_MONO2;
    case ElementKind::Short: return options.transparent ? FR_GREY3_TRANSPARENT : FR_GREY4;
    case ElementKind::Long: break;
  }
  return static_cast<FrMode>(4 + (options.packed ? 1 : 0) + (options.transparent ? 2 : 0));
}

SaveOptions OptionsFor(FrMode mode, GreyChannel channel, bool cSource) {
  const FrModeTraits& traits = TraitsOf(mode);
  return SaveOptions{ElementKindOf(mode), static_cast<uint8_t>(traits.transparentIndex0),
                     static_cast<uint8_t>(traits.packed), channel, static_cast<uint8_t>(cSource)};
}

uint8_t OfferedKindsFor(uint8_t highestIndex) {
  uint8_t offered = OFFER_MONO2 | OFFER_GREY | OFFER_COLOUR;
  if (highestIndex > 2) offered &= static_cast<uint8_t>(~OFFER_MONO2);
  if (highestIndex > 4) offered &= static_cast<uint8_t>(~OFFER_GREY);
  return offered;
}

namespace {

#if FR_ENCODE_AVX2
#define FR_AVX2 __attribute__((target("avx2")))

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The highest of the first `count` bytes taken thirty-two at a time; `done` tells how far it
// got, the rest being left to the caller.
FR_AVX2 uint8_t HighestOfVectors(const uint8_t* bytes, uint32_t count, uint32_t& done) {
  __m256i highest = _mm256_setzero_si256();
  for (done = 0; done + 32 <= count; done += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + done));
    highest = _mm256_max_epu8(highest, chunk);
  }
  __m128i half =
      _mm_max_epu8(_mm256_castsi256_si128(highest), _mm256_extracti128_si256(highest, 1));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 8));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 4));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 2));
  half = _mm_max_epu8(half, _mm_srli_si128(half, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(half));
}
#endif

}  // namespace

int ScanHighestIndex(const DPImage& image) {
  const BitmapInfoHeader& header = HeaderOf(image);
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t stride = DibStride(width);
  const uint8_t* rows = *image.pixelCell;
#if FR_ENCODE_AVX2
  const bool vectors = CpuHasAvx2();
#endif
  uint8_t highest = 0;
  for (int32_t y = 0; y < header.biHeight; ++y) {
    const uint8_t* row = rows + size_t{stride} * static_cast<uint32_t>(y);
    // The row's highest index first: a refused index anywhere in it makes that one refused.
    uint32_t x = 0;
    uint8_t rowHighest = 0;
#if FR_ENCODE_AVX2
    if (vectors) rowHighest = HighestOfVectors(row, width, x);
#endif
    for (; x < width; ++x) rowHighest = row[x] > rowHighest ? row[x] : rowHighest;
    if (rowHighest >= FIRST_REFUSED_INDEX) return -1;
    if (rowHighest > highest) highest = rowHighest;
  }
  return highest;
}

size_t EncodeTilesReference(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = HeaderOf(image);
  const int32_t width = header.biWidth;
  const int32_t height = header.biHeight;
  const uint32_t stride = DibStride(static_cast<uint32_t>(width));
  const uint8_t* rows = *image.pixelCell;
  const uint32_t padW = PaddedToTile(width);
  const uint32_t padH = PaddedToTile(height);
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;

  // SamplePixel: row 0 is the top; what lies beyond the picture reads as index 0.
  auto samplePixel = [&](uint32_t x, uint32_t y) -> uint8_t {
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return 0;
    return rows[size_t{static_cast<uint32_t>(height) - 1 - y} * stride + x];
  };

  uint8_t* out = workBuffer;
  for (uint32_t y0 = 0; y0 < padH; y0 += FR_TILE_SIZE) {
    for (uint32_t x0 = 0; x0 < padW; x0 += FR_TILE_SIZE) {
      for (uint32_t y = y0; y < y0 + FR_TILE_SIZE; ++y) {
        uint8_t pixels[8];
        for (uint32_t k = 0; k < 8; ++k) pixels[k] = samplePixel(x0 + k, y);
        uint8_t packed[4];
        PackRow(mode, pixels, packed);
        std::memcpy(out, packed, rowBytes);
        out += rowBytes;
      }
    }
  }
  return static_cast<size_t>(out - workBuffer);
}

namespace {

// Eight pixels read as one little-endian word: pixel x in byte x.
uint64_t LoadPixels(const uint8_t* row) {
  uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, row, sizeof word);
  } else {
    word = 0;
    for (int x = 7; x >= 0; --x) word = word << 8 | row[x];
  }
  return word;
}

// Bit `plane` of each of the eight pixels, pixel 0 in bit 7. The multiplier moves bit 0 of
// byte x to bit 63 - x; no two partial products meet, so nothing carries.
uint8_t PlaneByte(uint64_t pixels, int plane) {
  const uint64_t bits = (pixels >> plane) & 0x0101010101010101ull;
  return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
}

// Pixel 2k in the high half and pixel 2k + 1 in the low half of byte k, for k = 0 to 3.
uint32_t PackedPairs(uint64_t pixels) {
  const uint64_t nibbles = pixels & 0x0F0F0F0F0F0F0F0Full;
  uint64_t pairs = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFull;
  pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(pairs | pairs >> 16);
}

// The layouts of a tile row: 1, 2 or 4 bit planes, or four bytes of packed pairs.
enum class RowLayout { Planes1, Planes2, Planes4, Packed };

constexpr RowLayout LayoutOf(FrMode mode) {
  return TraitsOf(mode).packed            ? RowLayout::Packed
         : TraitsOf(mode).bitsPerPixel == 1 ? RowLayout::Planes1
         : TraitsOf(mode).bitsPerPixel == 2 ? RowLayout::Planes2
                                            : RowLayout::Planes4;
}

template <RowLayout Layout>
void PackTileRow(uint64_t pixels, uint8_t* out) {
  if constexpr (Layout == RowLayout::Packed) {
    const uint32_t packed = PackedPairs(pixels);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &packed, sizeof packed);
    } else {
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(packed >> (8 * k));
    }
  } else {
    constexpr int planes =
        Layout == RowLayout::Planes1 ? 1 : Layout == RowLayout::Planes2 ? 2 : 4;
    for (int plane = 0; plane < planes; ++plane) out[plane] = PlaneByte(pixels, plane);
  }
}

// The whole tiles along one picture row, eight pixels to a word.
template <RowLayout Layout>
void PackRowOfWords(const uint8_t* row, uint32_t tiles, uint8_t* out, size_t tileBytes) {
  for (uint32_t tile = 0; tile < tiles; ++tile, row += FR_TILE_SIZE, out += tileBytes)
    PackTileRow<Layout>(LoadPixels(row), out);
}

// The tiles of one picture row from tile `done` on: whole ones a word at a time, then the one
// that the picture's right edge cuts, what lies beyond the edge reading as index 0.
template <RowLayout Layout>
void PackRestOfRow(const uint8_t* row, uint32_t width, uint32_t done, uint8_t* out,
                   size_t tileBytes) {
  const uint32_t wholeTiles = width / FR_TILE_SIZE;
  PackRowOfWords<Layout>(row + size_t{done} * FR_TILE_SIZE, wholeTiles - done,
                         out + done * tileBytes, tileBytes);
  if (wholeTiles * FR_TILE_SIZE < width) {
    uint64_t pixels = 0;
    for (uint32_t x = width; x-- > wholeTiles * FR_TILE_SIZE;) pixels = pixels << 8 | row[x];
    PackTileRow<Layout>(pixels, out + size_t{wholeTiles} * tileBytes);
  }
}

#if FR_ENCODE_AVX2
// Eight pairs of pixels, each in a 16-bit lane as pixel 2j << 4 | pixel 2j + 1 (the even
// pixel is the lane's low byte).
FR_AVX2 inline __m128i PairsOf8(const uint8_t* pixels) {
  const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
                                  _mm_set1_epi8(0x0F));
  return _mm_and_si128(_mm_or_si128(_mm_slli_epi16(v, 4), _mm_srli_epi16(v, 8)),
                       _mm_set1_epi16(0x00FF));
}

// A tile's 64 bits, its pixels in reverse order, shifted left by 7 - k: bit k of each pixel
// comes to bit 7 of its byte (nothing from a lower byte reaches it), where movemask takes it.
// With a tile in `Planes` 64-bit lanes in a row, each shifted for its own plane, one movemask
// gives those planes of the tile, plane 0 in the lowest byte.
template <int Planes>
FR_AVX2 inline uint32_t PlanesOf(__m256i tiles) {
  const __m256i shifts =
      Planes == 4 ? _mm256_setr_epi64x(7, 6, 5, 4) : _mm256_setr_epi64x(7, 6, 7, 6);
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_sllv_epi64(tiles, shifts)));
}

// Thirty-two pixels at a time; returns how many whole tiles it packed, the rest being left to
// the word path. x86 is little-endian, so a word is stored as its bytes in order.
template <RowLayout Layout>
FR_AVX2 inline uint32_t PackRowOfVectors(const uint8_t* row, uint32_t tiles, uint8_t* out,
                                         size_t tileBytes) {
  // Rows of two planes go in pairs (PackRowPairOfVectors), which stores whole words.
  static_assert(Layout != RowLayout::Planes2);
  uint32_t tile = 0;
  if constexpr (Layout == RowLayout::Packed) {
    // Four tiles: their rows as four bytes each, in one vector.
    for (; tile + 4 <= tiles; tile += 4, row += 4 * FR_TILE_SIZE, out += 4 * tileBytes) {
      const __m128i words = _mm_packus_epi16(PairsOf8(row), PairsOf8(row + 16));
      const uint32_t packed[4] = {static_cast<uint32_t>(_mm_cvtsi128_si32(words)),
                                  static_cast<uint32_t>(_mm_extract_epi32(words, 1)),
                                  static_cast<uint32_t>(_mm_extract_epi32(words, 2)),
                                  static_cast<uint32_t>(_mm_extract_epi32(words, 3))};
      for (int k = 0; k < 4; ++k) std::memcpy(out + k * tileBytes, &packed[k], 4);
    }
  } else {
    // movemask takes bit 7 of byte i into bit i, and a plane byte holds pixel 0 in bit 7: so
    // the pixels of each tile are first put in reverse order.
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    for (; tile + 4 <= tiles; tile += 4, row += 4 * FR_TILE_SIZE, out += 4 * tileBytes) {
      const __m256i v =
          _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), reverse);
      if constexpr (Layout == RowLayout::Planes1) {
        // Plane 0 of all four tiles, a byte each.
        const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi64(v, 7)));
        for (int k = 0; k < 4; ++k) out[k * tileBytes] = static_cast<uint8_t>(bits >> (8 * k));
      } else {
        // Tile i in all four lanes: its four planes.
        const uint32_t planes[4] = {PlanesOf<4>(_mm256_permute4x64_epi64(v, 0x00)),
                                    PlanesOf<4>(_mm256_permute4x64_epi64(v, 0x55)),
                                    PlanesOf<4>(_mm256_permute4x64_epi64(v, 0xAA)),
                                    PlanesOf<4>(_mm256_permute4x64_epi64(v, 0xFF))};
        for (int k = 0; k < 4; ++k) std::memcpy(out + k * tileBytes, &planes[k], 4);
      }
    }
  }
  return tile;
}

// Two picture rows at once in the 2-plane layout: rows y and y + 1 of a tile lie side by side
// in its data, so that each tile gets its four bytes in one store. Returns how many whole
// tiles it packed in both rows.
FR_AVX2 inline uint32_t PackRowPairOfVectors(const uint8_t* upper, const uint8_t* lower,
                                             uint32_t tiles, uint8_t* out, size_t tileBytes) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  uint32_t tile = 0;
  for (; tile + 4 <= tiles; tile += 4, upper += 32, lower += 32, out += 4 * tileBytes) {
    const __m256i a =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper)), reverse);
    const __m256i b =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower)), reverse);
    // Tiles 0 and 2, and tiles 1 and 3: each as its upper row, then its lower one.
    const __m256i even = _mm256_unpacklo_epi64(a, b);
    const __m256i odd = _mm256_unpackhi_epi64(a, b);
    // Each tile in lanes upper, upper, lower, lower: two planes of each row.
    const uint32_t planes[4] = {PlanesOf<2>(_mm256_permute4x64_epi64(even, 0x50)),
                                PlanesOf<2>(_mm256_permute4x64_epi64(odd, 0x50)),
                                PlanesOf<2>(_mm256_permute4x64_epi64(even, 0xFA)),
                                PlanesOf<2>(_mm256_permute4x64_epi64(odd, 0xFA))};
    for (int k = 0; k < 4; ++k) std::memcpy(out + k * tileBytes, &planes[k], 4);
  }
  return tile;
}
#endif

// Row by row of the picture, each pixel row filling one row of every tile along it, so that
// the pixels are read in memory order. With `Vectors` the vector path takes what it can.
template <RowLayout Layout, bool Vectors>
inline size_t WalkRows(const DPImage& image, uint8_t* workBuffer) {
  const BitmapInfoHeader& header = HeaderOf(image);
  const uint32_t width = static_cast<uint32_t>(header.biWidth);
  const uint32_t height = static_cast<uint32_t>(header.biHeight);
  const uint32_t stride = DibStride(width);
  const uint8_t* rows = *image.pixelCell;
  const uint32_t padH = PaddedToTile(header.biHeight);
  const uint32_t tilesAcross = PaddedToTile(header.biWidth) / FR_TILE_SIZE;
  [[maybe_unused]] const uint32_t wholeTiles = width / FR_TILE_SIZE;
  constexpr size_t rowBytes =
      Layout == RowLayout::Planes1 ? 1 : Layout == RowLayout::Planes2 ? 2 : 4;
  constexpr size_t tileBytes = rowBytes * FR_TILE_SIZE;

  for (uint32_t y = 0; y < padH; ++y) {
    uint8_t* out = workBuffer + size_t{y / FR_TILE_SIZE} * tilesAcross * tileBytes +
                   size_t{y % FR_TILE_SIZE} * rowBytes;
    if (y >= height) {
      // Below the picture every pixel reads as index 0.
      for (uint32_t tile = 0; tile < tilesAcross; ++tile)
        std::memset(out + tile * tileBytes, 0, rowBytes);
      continue;
    }
    const uint8_t* row = rows + size_t{height - 1 - y} * stride;
    uint32_t done = 0;
#if FR_ENCODE_AVX2
    if constexpr (Vectors && Layout == RowLayout::Planes2) {
      // The row below goes with this one; it stands before it in the bottom-up rows.
      if (y % 2 == 0 && y + 1 < height) {
        const uint32_t both = PackRowPairOfVectors(row, row - stride, wholeTiles, out, tileBytes);
        PackRestOfRow<Layout>(row, width, both, out, tileBytes);
        PackRestOfRow<Layout>(row - stride, width, both, out + rowBytes, tileBytes);
        ++y;
        continue;
      }
    } else if constexpr (Vectors) {
      done = PackRowOfVectors<Layout>(row, wholeTiles, out, tileBytes);
    }
    // A last row of two planes without a partner goes a word at a time.
#endif
    PackRestOfRow<Layout>(row, width, done, out, tileBytes);
  }
  return size_t{tilesAcross} * (padH / FR_TILE_SIZE) * tileBytes;
}

template <bool Vectors>
size_t WalkRowsOf(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  switch (LayoutOf(mode)) {
    case RowLayout::Planes1: return WalkRows<RowLayout::Planes1, Vectors>(image, workBuffer);
    case RowLayout::Planes2: return WalkRows<RowLayout::Planes2, Vectors>(image, workBuffer);
    case RowLayout::Planes4: return WalkRows<RowLayout::Planes4, Vectors>(image, workBuffer);
    case RowLayout::Packed: break;
  }
  return WalkRows<RowLayout::Packed, Vectors>(image, workBuffer);
}

#if FR_ENCODE_AVX2
// The walk with its vector kernels, compiled for AVX2 as a whole.
FR_AVX2 size_t WalkRowsWithVectors(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  return WalkRowsOf<true>(image, mode, workBuffer);
}
#endif

}  // namespace

size_t EncodeTiles(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
#if FR_ENCODE_AVX2
  if (CpuHasAvx2()) return WalkRowsWithVectors(image, mode, workBuffer);
#endif
  return WalkRowsOf<false>(image, mode, workBuffer);
}

size_t EncodeTilesWords(const DPImage& image, FrMode mode, uint8_t* workBuffer) {
  return WalkRowsOf<false>(image, mode, workBuffer);
}

EncodeStatus EncodeImage(const char* path, const DPImage* image, SaveOptionsSource& source,
                         SaveOptions& options, Platform& platform) {
  if (image->recordSize != DP_IMAGE_RECORD_SIZE) return EncodeStatus::BadRecordSize;

  // Sizes are checked before any pixel is read: the tile counts are single bytes, and a
  // picture beyond them would be written as a file that no reader accepts.
  const BitmapInfoHeader& header = HeaderOf(*image);
  if (header.biWidth <= 0 || header.biHeight <= 0) return EncodeStatus::PictureEmpty;
  if (header.biWidth > FR_MAX_PIXELS_EACH_WAY || header.biHeight > FR_MAX_PIXELS_EACH_WAY)
    return EncodeStatus::PictureTooLarge;

  const int highest = ScanHighestIndex(*image);
  if (highest < 0) return EncodeStatus::IndexTooHigh;

  SaveRequest request{image, path, static_cast<uint8_t>(highest),
                      OfferedKindsFor(static_cast<uint8_t>(highest))};
  if (!source.Choose(request, options)) return EncodeStatus::Cancelled;

  const FrMode mode = ModeOf(options);
  const uint32_t padW = PaddedToTile(header.biWidth);
  const uint32_t padH = PaddedToTile(header.biHeight);
  const uint32_t tilesAcross = padW / FR_TILE_SIZE;
  const uint32_t tilesDown = padH / FR_TILE_SIZE;
  const uint32_t fileLength = FrFileLength(mode, tilesAcross, tilesDown);

  uint8_t frHeader[FR_HEADER_SIZE] = {};
  frHeader[FR_OFFSET_SIGNATURE] = 'F';
  frHeader[FR_OFFSET_SIGNATURE + 1] = 'R';
  frHeader[FR_OFFSET_TYPE_TAG] = 'B';
  frHeader[FR_OFFSET_TYPE_TAG + 1] = 'M';
  WriteLe16(frHeader + FR_OFFSET_SIZE_UNITS, FrSizeUnits(fileLength));
  frHeader[FR_OFFSET_TILES_ACROSS] = static_cast<uint8_t>(tilesAcross);
  frHeader[FR_OFFSET_TILES_DOWN] = static_cast<uint8_t>(tilesDown);
  frHeader[FR_OFFSET_MODE] = mode;

  const RgbQuad* colours = ColourTableOf(*image);
  uint8_t palette[FR_PALETTE_SIZE] = {};
  if (TraitsOf(mode).hasColourPalette) {
    for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i)
      WriteLe16(palette + 2 * i,
                FrColourWord(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue));
  } else {
    for (size_t i = 0; i < 4; ++i)
      frHeader[FR_OFFSET_SHADES + i] =
          static_cast<uint8_t>(255 - ChannelOf(colours[i], options.greyChannel));
  }

  // Sized for the 4-bit layout; the 1- and 2-bit layouts use its first quarter or half.
  const size_t workBytes = size_t{padW} * padH / 2;
  auto* workBuffer = static_cast<uint8_t*>(platform.AllocHostBlock(workBytes));
  if (workBuffer == nullptr) return EncodeStatus::NoWorkMemory;
  const size_t dataBytes = EncodeTiles(*image, mode, workBuffer);

  if (options.cSource)
    return WriteCSource(path, workBuffer, padW, padH, options.elementKind, platform);

  PlatformFile* file = platform.CreateBeside(path);
  if (file == nullptr) {
    platform.FreeHostBlock(workBuffer);
    return EncodeStatus::CannotWrite;
  }
  bool written = platform.Write(file, frHeader, FR_HEADER_SIZE);
  if (written && TraitsOf(mode).hasColourPalette)
    written = platform.Write(file, palette, FR_PALETTE_SIZE);
  if (written) written = platform.Write(file, workBuffer, dataBytes);
  platform.FreeHostBlock(workBuffer);
  if (!written) {
    platform.Discard(file);
    return EncodeStatus::CannotWrite;
  }
  return platform.Commit(file, path) ? EncodeStatus::Written : EncodeStatus::CannotWrite;
}

}  // namespace fr
