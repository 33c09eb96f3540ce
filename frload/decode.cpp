#include "decode.h"

#include <bit>
#include <cstring>

#include "fr_format.h"
#include "frload_texts.h"

// Where GCC or clang build for x86, an AVX2 path is compiled beside the portable one and taken
// when the processor has it.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define FR_DECODE_AVX2 1
#include <immintrin.h>
#else
#define FR_DECODE_AVX2 0
#endif

namespace fr {

namespace {

void BuildPalette(const FrHead& head, RgbQuad palette[DECODE_PALETTE_ENTRIES]) {
  std::memset(palette, 0, DECODE_PALETTE_ENTRIES * sizeof(RgbQuad));
  if (TraitsOf(head.mode).hasColourPalette) {
    for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) {
      const uint16_t word = head.colourWords[i];
      palette[i] = RgbQuad{FrColourComponent(word, 0), FrColourComponent(word, 4),
                           FrColourComponent(word, 8), 0};
    }
    return;
  }
  for (size_t i = 0; i < FR_SHADE_COUNT; ++i) {
    const uint8_t level = head.greyLevels[i];
    palette[i] = RgbQuad{level, level, level, 0};
  }
  // The editor shows the transparent colour of this mode as pure green.
  if (head.mode == FR_GREY3_TRANSPARENT) palette[0] = RgbQuad{0, 255, 0, 0};
}

void ReleaseHostBlocks(DPImage* image, void* bitmapCell, void* pixelCell, void* bitmapBlock,
                       Platform& platform) {
  platform.FreeHostBlock(bitmapBlock);
  platform.FreeHostBlock(pixelCell);
  platform.FreeHostBlock(bitmapCell);
  image->bitmapCell = nullptr;
  image->pixelCell = nullptr;
}

}  // namespace

void DecodeTilesReference(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                          uint32_t tilesDown, uint8_t* pixels) {
  const size_t width = size_t{tilesAcross} * FR_TILE_SIZE;
  const size_t height = size_t{tilesDown} * FR_TILE_SIZE;
  const size_t rowBytes = TraitsOf(mode).bytesPerTileRow;
  const uint8_t* in = tiles;
  for (size_t r = 0; r < tilesDown; ++r) {
    for (size_t c = 0; c < tilesAcross; ++c) {
      for (size_t y = 0; y < FR_TILE_SIZE; ++y) {
        uint8_t* out = pixels + (height - 1 - r * FR_TILE_SIZE - y) * width + c * FR_TILE_SIZE;
        UnpackRow(mode, in, out);
        in += rowBytes;
      }
    }
  }
}

namespace {

// Eight pixels as a word, pixel x in byte x. Entry b of table k is what the value b in byte k
// of a tile row gives those pixels; a row's pixels are the OR of its bytes' entries.
struct RowTables {
  uint64_t byte[4][256];
};

// Bit plane k: bit 7 - x of the byte is bit k of pixel x.
constexpr RowTables MakePlanarTables() {
  RowTables tables{};
  for (unsigned k = 0; k < 4; ++k)
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned x = 0; x < 8; ++x)
        tables.byte[k][b] |= uint64_t{(b >> (7 - x)) & 1u} << (8 * x + k);
  return tables;
}

// Byte k holds pixel 2k in its high half and pixel 2k + 1 in its low half.
constexpr RowTables MakePackedTables() {
  RowTables tables{};
  for (unsigned k = 0; k < 4; ++k)
    for (unsigned b = 0; b < 256; ++b)
      tables.byte[k][b] = uint64_t{b >> 4} << (16 * k) | uint64_t{b & 0xFu} << (16 * k + 8);
  return tables;
}

constexpr RowTables PLANAR_TABLES = MakePlanarTables();
constexpr RowTables PACKED_TABLES = MakePackedTables();

// Pixel x from byte x of the word: one store where the host is little-endian.
inline void StorePixels(uint8_t* out, uint64_t pixels) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &pixels, sizeof pixels);
  } else {
    for (int x = 0; x < 8; ++x) out[x] = static_cast<uint8_t>(pixels >> (8 * x));
  }
}

// One pixel row across `tiles` tiles: the same row of each, each tile `tileBytes` further on
// in the data.
template <int RowBytes>
void DecodeRow(const RowTables& tables, const uint8_t* in, size_t tileBytes, uint32_t tiles,
               uint8_t* out) {
  for (uint32_t tile = 0; tile < tiles; ++tile, in += tileBytes, out += FR_TILE_SIZE) {
    uint64_t pixels = tables.byte[0][in[0]];
    if constexpr (RowBytes >= 2) pixels |= tables.byte[1][in[1]];
    if constexpr (RowBytes == 4) pixels |= tables.byte[2][in[2]] | tables.byte[3][in[3]];
    StorePixels(out, pixels);
  }
}

// Picture row by picture row from the top, so that the pixel area is written in one backward
// sweep; the tile row being read stays in the cache for its eight rows.
template <int RowBytes>
void DecodeRows(const RowTables& tables, const uint8_t* tiles, uint32_t tilesAcross,
                uint32_t tilesDown, uint8_t* pixels) {
  constexpr size_t tileBytes = size_t{RowBytes} * FR_TILE_SIZE;
  const size_t width = size_t{tilesAcross} * FR_TILE_SIZE;
  const uint32_t height = tilesDown * FR_TILE_SIZE;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = tiles + size_t{y / FR_TILE_SIZE} * tilesAcross * tileBytes +
                        size_t{y % FR_TILE_SIZE} * RowBytes;
    uint8_t* out = pixels + size_t{height - 1 - y} * width;
    DecodeRow<RowBytes>(tables, in, tileBytes, tilesAcross, out);
  }
}

#if FR_DECODE_AVX2
#define FR_AVX2 __attribute__((target("avx2")))

// The bits of each 32-bit lane under `mask` trade places with those `Shift` above them.
template <int Shift>
FR_AVX2 inline __m256i SwapBits(__m256i lanes, __m256i mask) {
  const __m256i t =
      _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi32(lanes, Shift), lanes), mask);
  return _mm256_xor_si256(_mm256_xor_si256(lanes, t), _mm256_slli_epi32(t, Shift));
}

// Eight tile rows of four bit planes, one row in each 32-bit lane, to the packed layout of the
// same pixels. Bit c of plane byte k (pixel 7 - c) goes to bit k of the pixel's half byte:
// three swaps of bit positions and one of bytes.
FR_AVX2 inline __m256i PlanarToPacked(__m256i rows) {
  rows = SwapBits<7>(rows, _mm256_set1_epi32(0x00AA00AA));
  rows = SwapBits<14>(rows, _mm256_set1_epi32(0x0000CCCC));
  rows = SwapBits<4>(rows, _mm256_set1_epi32(0x00F000F0));
  const __m256i outerBytesSwapped = _mm256_setr_epi8(
      3, 1, 2, 0, 7, 5, 6, 4, 11, 9, 10, 8, 15, 13, 14, 12,
      3, 1, 2, 0, 7, 5, 6, 4, 11, 9, 10, 8, 15, 13, 14, 12);
  return _mm256_shuffle_epi8(rows, outerBytesSwapped);
}

// The two halves of each byte to two pixels, the high half first: of the four packed rows in
// each 128-bit lane, the first two come out in `low` and the last two in `high`.
FR_AVX2 inline void PackedToPixels(__m256i packed, __m256i& low, __m256i& high) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i even = _mm256_and_si256(_mm256_srli_epi16(packed, 4), nibble);
  const __m256i odd = _mm256_and_si256(packed, nibble);
  low = _mm256_unpacklo_epi8(even, odd);
  high = _mm256_unpackhi_epi8(even, odd);
}

// 16 or 32 bytes of pixels to picture row `row` below `top`; rows go down the picture and so
// backwards in the bottom-up pixel area.
FR_AVX2 inline void Store16(uint8_t* top, size_t width, size_t row, __m128i pixels) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(top - row * width), pixels);
}
FR_AVX2 inline void Store32(uint8_t* top, size_t width, size_t row, __m256i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(top - row * width), pixels);
}

// Two tiles of four bit planes or of packed pairs, one row in each 32-bit lane: each picture
// row gets 16 bytes, the row of the left tile beside that of the right.
template <bool Packed>
FR_AVX2 inline void DecodeTwoTiles(const uint8_t* in, uint8_t* top, size_t width) {
  __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
  if constexpr (!Packed) {
    left = PlanarToPacked(left);
    right = PlanarToPacked(right);
  }
  __m256i left01, left23, right01, right23;
  PackedToPixels(left, left01, left23);
  PackedToPixels(right, right01, right23);
  const __m256i rows04 = _mm256_unpacklo_epi64(left01, right01);
  const __m256i rows15 = _mm256_unpackhi_epi64(left01, right01);
  const __m256i rows26 = _mm256_unpacklo_epi64(left23, right23);
  const __m256i rows37 = _mm256_unpackhi_epi64(left23, right23);
  Store16(top, width, 0, _mm256_castsi256_si128(rows04));
  Store16(top, width, 4, _mm256_extracti128_si256(rows04, 1));
  Store16(top, width, 1, _mm256_castsi256_si128(rows15));
  Store16(top, width, 5, _mm256_extracti128_si256(rows15, 1));
  Store16(top, width, 2, _mm256_castsi256_si128(rows26));
  Store16(top, width, 6, _mm256_extracti128_si256(rows26, 1));
  Store16(top, width, 3, _mm256_castsi256_si128(rows37));
  Store16(top, width, 7, _mm256_extracti128_si256(rows37, 1));
}

// The low half of `pixels` to row `row`, the high half to row `row` + 2.
FR_AVX2 inline void StoreRowsTwoApart(uint8_t* top, size_t width, size_t row, __m256i pixels) {
  Store16(top, width, row, _mm256_castsi256_si128(pixels));
  Store16(top, width, row + 2, _mm256_extracti128_si256(pixels, 1));
}

// Two tiles of two bit planes, read as one vector: each 32-bit lane holds two rows of a tile,
// which PlanarToPacked treats as the low and high planes of one row. The nibble of a pixel
// then holds the upper row's value in its low two bits and the lower row's in its high two.
FR_AVX2 inline void DecodeTwoTilesOfTwoPlanes(const uint8_t* in, uint8_t* top, size_t width) {
  const __m256i both = PlanarToPacked(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
  const __m256i crumbs = _mm256_set1_epi8(0x33);
  // Lane 0 holds rows 0, 2, 4, 6 (upper) and 1, 3, 5, 7 (lower) of the left tile, lane 1 those
  // of the right one.
  const __m256i upper = _mm256_and_si256(both, crumbs);
  const __m256i lower = _mm256_and_si256(_mm256_srli_epi16(both, 2), crumbs);
  __m256i rows02, rows46, rows13, rows57;
  PackedToPixels(upper, rows02, rows46);
  PackedToPixels(lower, rows13, rows57);
  // Left and right tile side by side: rows y and y + 2 of both.
  StoreRowsTwoApart(top, width, 0, _mm256_permute4x64_epi64(rows02, 0xD8));
  StoreRowsTwoApart(top, width, 1, _mm256_permute4x64_epi64(rows13, 0xD8));
  StoreRowsTwoApart(top, width, 4, _mm256_permute4x64_epi64(rows46, 0xD8));
  StoreRowsTwoApart(top, width, 5, _mm256_permute4x64_epi64(rows57, 0xD8));
}

// Rows j and 4 + j of four tiles, packed: of tiles 0 and 2 in `first`, of tiles 1 and 3 in
// `second` once turned to pixels.
template <size_t J>
FR_AVX2 inline void StoreRowsFourApart(uint8_t* top, size_t width, __m256i packed) {
  __m256i first, second;
  PackedToPixels(packed, first, second);
  Store32(top, width, J, _mm256_unpacklo_epi64(first, second));
  Store32(top, width, J + 4, _mm256_unpackhi_epi64(first, second));
}

// Four tiles of one bit plane, read as one vector: each 32-bit lane holds four rows of a tile
// as the four planes of one row, so the pixel's nibble holds bit j for row 4i + j. Each
// picture row gets 32 bytes, the four tiles side by side.
FR_AVX2 inline void DecodeFourTilesOfOnePlane(const uint8_t* in, uint8_t* top, size_t width) {
  const __m256i all = PlanarToPacked(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
  const __m256i ones = _mm256_set1_epi8(0x11);
  StoreRowsFourApart<0>(top, width, _mm256_and_si256(all, ones));
  StoreRowsFourApart<1>(top, width, _mm256_and_si256(_mm256_srli_epi16(all, 1), ones));
  StoreRowsFourApart<2>(top, width, _mm256_and_si256(_mm256_srli_epi16(all, 2), ones));
  StoreRowsFourApart<3>(top, width, _mm256_and_si256(_mm256_srli_epi16(all, 3), ones));
}

// Tile by tile along each tile row, two or four tiles at a time; the tiles left over at the
// end of a tile row go through the tables.
template <int RowBytes, bool Packed>
FR_AVX2 void DecodeTileGroups(const RowTables& tables, const uint8_t* tiles, uint32_t tilesAcross,
                              uint32_t tilesDown, uint8_t* pixels) {
  constexpr size_t tileBytes = size_t{RowBytes} * FR_TILE_SIZE;
  constexpr uint32_t group = RowBytes == 1 ? 4 : 2;
  const size_t width = size_t{tilesAcross} * FR_TILE_SIZE;
  const size_t height = size_t{tilesDown} * FR_TILE_SIZE;
  const uint8_t* in = tiles;
  for (size_t r = 0; r < tilesDown; ++r) {
    uint8_t* top = pixels + (height - 1 - r * FR_TILE_SIZE) * width;  // the tile row's top row
    uint32_t tile = 0;
    for (; tile + group <= tilesAcross;
         tile += group, in += group * tileBytes, top += group * FR_TILE_SIZE) {
      if constexpr (RowBytes == 1) {
        DecodeFourTilesOfOnePlane(in, top, width);
      } else if constexpr (RowBytes == 2) {
        DecodeTwoTilesOfTwoPlanes(in, top, width);
      } else {
        DecodeTwoTiles<Packed>(in, top, width);
      }
    }
    for (; tile < tilesAcross; ++tile, in += tileBytes, top += FR_TILE_SIZE)
      for (size_t y = 0; y < FR_TILE_SIZE; ++y)
        DecodeRow<RowBytes>(tables, in + y * RowBytes, tileBytes, 1, top - y * width);
  }
}

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

template <bool Vectors>
void DecodeTilesAs(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross, uint32_t tilesDown,
                   uint8_t* pixels) {
  // A picture 0 tiles wide still has rows, but no tile data to point into (`tiles` may be null).
  if (tilesAcross == 0) return;
  const FrModeTraits& traits = TraitsOf(mode);
  const RowTables& tables = traits.packed ? PACKED_TABLES : PLANAR_TABLES;
#if FR_DECODE_AVX2
  if (Vectors && CpuHasAvx2()) {
    switch (traits.packed ? 0 : traits.bytesPerTileRow) {
      case 0: return DecodeTileGroups<4, true>(tables, tiles, tilesAcross, tilesDown, pixels);
      case 1: return DecodeTileGroups<1, false>(tables, tiles, tilesAcross, tilesDown, pixels);
      case 2: return DecodeTileGroups<2, false>(tables, tiles, tilesAcross, tilesDown, pixels);
      default: return DecodeTileGroups<4, false>(tables, tiles, tilesAcross, tilesDown, pixels);
    }
  }
#endif
  switch (traits.bytesPerTileRow) {
    case 1: return DecodeRows<1>(tables, tiles, tilesAcross, tilesDown, pixels);
    case 2: return DecodeRows<2>(tables, tiles, tilesAcross, tilesDown, pixels);
    default: return DecodeRows<4>(tables, tiles, tilesAcross, tilesDown, pixels);
  }
}

}  // namespace

void DecodeTiles(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross, uint32_t tilesDown,
                 uint8_t* pixels) {
  DecodeTilesAs<true>(mode, tiles, tilesAcross, tilesDown, pixels);
}

void DecodeTilesWords(FrMode mode, const uint8_t* tiles, uint32_t tilesAcross,
                      uint32_t tilesDown, uint8_t* pixels) {
  DecodeTilesAs<false>(mode, tiles, tilesAcross, tilesDown, pixels);
}

DecodeStatus DecodeImage(const char* path, DPImage* image, LoadRemarks& remarks,
                         Platform& platform) {
  if (image->recordSize != DP_IMAGE_RECORD_SIZE) return DecodeStatus::BadRecordSize;

  PlatformFile* file = platform.OpenRead(path);
  if (file == nullptr) return DecodeStatus::CannotOpen;

  // A file shorter than the header leaves the missing bytes 0; the length test refuses it.
  uint8_t header[FR_HEADER_SIZE] = {};
  platform.Read(file, header, FR_HEADER_SIZE);
  FrHead head{};
  switch (ParseFrHeader(header, head)) {
    case FrHeaderCheck::NotFr:
      platform.CloseRead(file);
      return DecodeStatus::NotFr;
    case FrHeaderCheck::BadMode:
      platform.CloseRead(file);
      return DecodeStatus::BadMode;
    case FrHeaderCheck::Valid: break;
  }
  const FrMode mode = head.mode;
  const uint32_t tilesAcross = head.tilesAcross;
  const uint32_t tilesDown = head.tilesDown;

  bool paletteComplete = true;
  if (TraitsOf(mode).hasColourPalette) {
    uint8_t colourWords[FR_PALETTE_SIZE] = {};
    paletteComplete = platform.Read(file, colourWords, FR_PALETTE_SIZE) == FR_PALETTE_SIZE;
    ParseFrPalette(colourWords, head);
  }

  // Length leaves the position after the palette, where the tile data starts.
  const int64_t length = platform.Length(file);
  if (length != int64_t{FrFileLength(mode, tilesAcross, tilesDown)}) {
    platform.CloseRead(file);
    remarks.SendBrokenFileRemark(path);
    return DecodeStatus::WrongLength;
  }
  // The length was right, so the file changed under us or the read failed: damaged all the same.
  if (!paletteComplete) {
    platform.CloseRead(file);
    remarks.SendBrokenFileRemark(path);
    return DecodeStatus::ShortRead;
  }

  RgbQuad palette[DECODE_PALETTE_ENTRIES];
  image->transparentIndex = 0;
  image->transparentIndex2 = 0;
  const uint32_t width = tilesAcross * FR_TILE_SIZE;
  const uint32_t height = tilesDown * FR_TILE_SIZE;
  const size_t pixelBytes = size_t{width} * height;
  BuildPalette(head, palette);
  if (!TraitsOf(mode).transparentIndex0) {
    image->transparentIndex = DECODE_NO_TRANSPARENT_INDEX;
    image->transparentIndex2 = DECODE_NO_TRANSPARENT_INDEX;
  }

  auto* bitmapCell = static_cast<BitmapCell*>(platform.AllocHostBlock(sizeof(BitmapCell)));
  image->bitmapCell = bitmapCell;
  auto* pixelCell = static_cast<PixelCell*>(platform.AllocHostBlock(sizeof(PixelCell)));
  image->pixelCell = pixelCell;
  auto* block = static_cast<uint8_t*>(platform.AllocHostBlock(DECODE_PIXEL_OFFSET + pixelBytes));
  if (bitmapCell == nullptr || pixelCell == nullptr || block == nullptr) {
    ReleaseHostBlocks(image, bitmapCell, pixelCell, block, platform);
    platform.CloseRead(file);
    return DecodeStatus::NoMemory;
  }

  image->loadCode = DECODE_LOAD_CODE;
  image->loadFlag = DECODE_LOAD_FLAG;
  auto* info = reinterpret_cast<BitmapInfoHeader*>(block);
  uint8_t* pixels = block + DECODE_PIXEL_OFFSET;
  *bitmapCell = info;
  *pixelCell = pixels;
  // The block comes zero-filled: only the fields that are not zero are set.
  info->biSize = sizeof(BitmapInfoHeader);
  info->biWidth = static_cast<int32_t>(width);
  info->biHeight = static_cast<int32_t>(height);
  info->biPlanes = 1;
  info->biBitCount = 8;
  info->biSizeImage = static_cast<uint32_t>(pixelBytes);
  std::memcpy(block + DECODE_PALETTE_OFFSET, palette, sizeof palette);

  remarks.SendLoadRemark(static_cast<uint8_t>(tilesAcross), static_cast<uint8_t>(tilesDown), mode);

  // Room for the widest layout, as in every mode; a picture without tiles needs none.
  const size_t tileBytes = BytesPerTile(mode) * tilesAcross * tilesDown;
  const size_t bufferBytes = BytesPerTile(FR_COLOUR16_PLANAR) * tilesAcross * tilesDown;
  uint8_t* tiles = nullptr;
  if (bufferBytes > 0) {
    tiles = static_cast<uint8_t*>(platform.AllocScratch(bufferBytes));
    if (tiles == nullptr) {
      ReleaseHostBlocks(image, bitmapCell, pixelCell, block, platform);
      platform.CloseRead(file);
      return DecodeStatus::NoTileMemory;
    }
  }

  const size_t got = tileBytes > 0 ? platform.Read(file, tiles, tileBytes) : 0;
  platform.CloseRead(file);
  if (got != tileBytes) {
    platform.FreeScratch(tiles);
    ReleaseHostBlocks(image, bitmapCell, pixelCell, block, platform);
    remarks.SendBrokenFileRemark(path);
    return DecodeStatus::ShortRead;
  }

  DecodeTiles(mode, tiles, tilesAcross, tilesDown, pixels);
  platform.FreeScratch(tiles);
  return DecodeStatus::Loaded;
}

const char* MessageFor(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::BadRecordSize: return FRLOAD_RECORD_SIZE_MESSAGE;
    case DecodeStatus::CannotOpen: return FRLOAD_CANNOT_OPEN_MESSAGE;
    case DecodeStatus::NoMemory:
    case DecodeStatus::NoTileMemory: return FRLOAD_NO_MEMORY_MESSAGE;
    // Not an FR file, or a damaged one: the mascot remarks on the damage, no box.
    case DecodeStatus::Loaded:
    case DecodeStatus::NotFr:
    case DecodeStatus::BadMode:
    case DecodeStatus::WrongLength:
    case DecodeStatus::ShortRead: return nullptr;
  }
  return nullptr;
}

}  // namespace fr
