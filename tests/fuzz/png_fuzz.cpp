// The tools' PNG reader on arbitrary files. A picture it accepts is well formed in the one
// form it says it has; a palette picture survives the host's record and reads back the same
// after the tools' PNG writer. A refusal says why and leaves the picture empty. Under
// libFuzzer, libpng decodes the same file as a second, independent decoder: whatever the
// tools' reader accepts, libpng accepts with the same size, palette and pixels, and where
// the tools' reader finds the image data damaged, libpng refuses them too. Chunk checksums
// are put right before either sees the file, so that mutations reach the chunks' contents.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture_check.h"
#include "png_codec.h"

#if FR_PNG_SECOND_DECODER
#include <png.h>
#include <spng.h>
#endif

namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Each whole chunk after the signature gets the CRC of its type and data.
void RepairChecksums(uint8_t* bytes, size_t size) {
  size_t at = sizeof fr::tools::PNG_SIGNATURE;
  while (size >= 12 && at <= size - 12) {
    const uint32_t length = Be32(bytes + at);
    if (length > size - at - 12) return;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes + at + 4, length + 4));
    uint8_t* stored = bytes + at + 8 + length;
    for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += size_t{length} + 12;
  }
}

#if FR_PNG_SECOND_DECODER

// What libpng makes of a file: palette indices and the colour table for colour type 3, else
// 8-bit RGBA (grey spread to the three channels, tRNS made alpha, as the tools' reader does).
struct SecondPicture {
  uint32_t width = 0, height = 0;
  int colourType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  const uint8_t* bytes = nullptr;
  size_t size = 0, at = 0;
  char message[200] = "";  // why libpng refused
  // Rows asked of libpng (once per pass for interlaced pictures), and how many it takes.
  uint32_t rowsStarted = 0, rowsInAll = 0;
};

void SecondRead(png_structp png, png_bytep out, size_t length) {
  auto* state = static_cast<SecondPicture*>(png_get_io_ptr(png));
  if (length > state->size - state->at) png_error(png, "cut short");
  std::memcpy(out, state->bytes + state->at, length);
  state->at += length;
}
void Quiet(png_structp, png_const_charp) {}
void Leave(png_structp png, png_const_charp text) {
  auto* state = static_cast<SecondPicture*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", text);
  png_longjmp(png, 1);
}

// Nothing with a destructor is made between setjmp and the last libpng call: all lives in
// `state`, in the caller's frame.
bool DecodeWithLibpng(SecondPicture& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, Leave, Quiet);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, fr::tools::PICTURE_MAX_EACH_WAY, fr::tools::PICTURE_MAX_EACH_WAY);
  png_set_chunk_malloc_max(png, fr::tools::PNG_CHUNK_MAX);
  png_set_read_fn(png, &state, SecondRead);
  png_read_info(png, info);
  state.width = png_get_image_width(png, info);
  state.height = png_get_image_height(png, info);
  state.colourType = png_get_color_type(png, info);
  if (state.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) state.palette.assign(colours, colours + count);
    state.paletteAlpha.assign(state.palette.size(), 255);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0)
      for (int i = 0; i < alphaCount && size_t(i) < state.paletteAlpha.size(); ++i)
        state.paletteAlpha[size_t(i)] = alpha[i];
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const size_t pixelBytes = state.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 4;
  if (rowBytes != size_t(state.width) * pixelBytes) png_error(png, "unexpected row size");
  state.pixels.assign(rowBytes * state.height, 0);
  state.rows.resize(state.height);
  for (uint32_t y = 0; y < state.height; ++y) state.rows[y] = state.pixels.data() + rowBytes * y;
  state.rowsInAll = uint32_t(passes) * state.height;
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < state.height; ++y) {
      ++state.rowsStarted;
      png_read_row(png, state.rows[y], nullptr);
    }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// libpng wants more compressed input at hand whenever its decoder's output runs short, even
// where the stream's pending state would still give rows, and the stream's end with its
// checksum once the last row is made; the tools' reader takes rows as long as zlib gives
// them and stops at the last. Where libpng stops for that reason alone, the rows it made
// before the one it stopped in are compared (none for an interlaced picture, whose passes
// cover it unevenly).
bool StreamRanOut(const SecondPicture& second) {
  return second.rowsInAll > 0 && (std::strcmp(second.message, "Not enough image data") == 0 ||
                                  std::strstr(second.message, "incorrect data check") != nullptr);
}

uint32_t RowsMadeBeforeTheStreamRanOut(const SecondPicture& second) {
  return second.rowsInAll == second.height ? second.rowsStarted - 1 : 0;
}

// Whether a grey or RGB file's tRNS names a sample beyond what its depth holds (256 in 8
// bits). Such a value matches no pixel here, where libpng keeps its low bits and makes the
// pixels of that value transparent: the one difference in alpha allowed for.
bool TransparencyBeyondDepth(const uint8_t* bytes, size_t size) {
  constexpr size_t IHDR_DEPTH = 24, IHDR_COLOUR_TYPE = 25;
  if (size <= IHDR_COLOUR_TYPE) return false;
  const unsigned depth = bytes[IHDR_DEPTH], colourType = bytes[IHDR_COLOUR_TYPE];
  if ((colourType != 0 && colourType != 2) || depth >= 16) return false;
  const uint32_t most = (1u << depth) - 1;
  for (size_t at = 8; at + 12 <= size;) {
    const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                            uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "tRNS", 4) == 0) {
      for (size_t k = 0; k + 1 < length; k += 2)
        if ((uint32_t(bytes[at + 8 + k]) << 8 | bytes[at + 9 + k]) > most) return true;
      return false;
    }
    at += 12 + length;
  }
  return false;
}

void CompareWithLibpng(const uint8_t* bytes, size_t size, const fr::tools::SourcePicture& picture) {
  SecondPicture second;
  second.bytes = bytes;
  second.size = size;
  const bool decoded = DecodeWithLibpng(second);
  if (!decoded && !StreamRanOut(second))
    std::fprintf(stderr, "libpng refused what the tools' reader took, at row %u of %u: %s\n",
                 second.rowsStarted, second.rowsInAll, second.message);
  FUZZ_CHECK(decoded || StreamRanOut(second));
  const uint32_t rows = decoded ? second.height : RowsMadeBeforeTheStreamRanOut(second);
  FUZZ_CHECK(second.width == uint32_t(picture.width) && second.height == uint32_t(picture.height));
  FUZZ_CHECK(picture.hasPalette == (second.colourType == PNG_COLOR_TYPE_PALETTE));
  FUZZ_CHECK(picture.grey == ((second.colourType & PNG_COLOR_MASK_COLOR) == 0));
  const std::vector<uint8_t>& ours = picture.hasPalette ? picture.indices : picture.rgba;
  const size_t compared = second.pixels.size() / second.height * rows;
  const bool alphaMayDiffer = !picture.hasPalette && TransparencyBeyondDepth(bytes, size);
  for (size_t i = 0; i < compared; ++i) {
    if (alphaMayDiffer && i % 4 == 3) {
      FUZZ_CHECK(ours[i] == 255);
      continue;
    }
    if (ours[i] != second.pixels[i]) {
      std::fprintf(stderr, "byte %zu of %zu differs: %u here, %u from libpng (colour type %d)\n", i,
                   compared, ours[i], second.pixels[i], second.colourType);
      FUZZ_CHECK(ours[i] == second.pixels[i]);
    }
  }
  if (!picture.hasPalette) return;
  FUZZ_CHECK(picture.palette.size() == second.palette.size());
  for (size_t i = 0; i < picture.palette.size(); ++i)
    FUZZ_CHECK(picture.palette[i].rgbRed == second.palette[i].red &&
               picture.palette[i].rgbGreen == second.palette[i].green &&
               picture.palette[i].rgbBlue == second.palette[i].blue);
  for (size_t i = 0; i < picture.paletteAlpha.size(); ++i)
    if (picture.paletteAlpha[i] != second.paletteAlpha[i]) {
      std::fprintf(stderr, "alpha of entry %zu differs: %u here, %u from libpng\n", i,
                   picture.paletteAlpha[i], second.paletteAlpha[i]);
      FUZZ_CHECK(picture.paletteAlpha[i] == second.paletteAlpha[i]);
    }
}

// Refusals for the image data themselves (not for limits, ancillary chunks or the file's
// end), which any decoder must share.
bool DamagedImageData(const std::string& error) {
  for (int status : {SPNG_EIDAT_STREAM, SPNG_EZLIB, SPNG_EFILTER, SPNG_EIDAT_TOO_SHORT})
    if (error.find(spng_strerror(status)) != std::string::npos) return true;
  return false;
}

#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::fuzz::OwnedInput input(data, size);
  RepairChecksums(input.data(), input.size());
  fr::tools::SourcePicture picture;
  std::string error;
  if (!fr::tools::ReadPngPicture(input.data(), input.size(), picture, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(picture.indices.empty() && picture.palette.empty() && picture.rgba.empty());
#if FR_PNG_SECOND_DECODER
    if (DamagedImageData(error)) {
      SecondPicture second;
      second.bytes = input.data();
      second.size = input.size();
      FUZZ_CHECK(!DecodeWithLibpng(second));
    }
#endif
    return 0;
  }
  fr::fuzz::CheckSourcePicture(picture);
#if FR_PNG_SECOND_DECODER
  CompareWithLibpng(input.data(), input.size(), picture);
#endif
  if (!picture.hasPalette) return 0;
  const fr::tools::PalettePicture palette = fr::fuzz::PaletteOf(picture);
  fr::fuzz::CheckAcceptedPicture(palette);
  if (size_t(palette.width) * size_t(palette.height) > (size_t{1} << 20)) return 0;
  // The reader lets indices beyond the colour table through (the host's table has 256 entries
  // whatever the file held); the writer refuses them, as PNG does.
  if (palette.HighestIndex() >= palette.palette.size()) return 0;
  std::vector<uint8_t> written;
  FUZZ_CHECK(fr::tools::WritePng(palette, 8, written, error));
  fr::tools::PalettePicture back;
  FUZZ_CHECK(fr::tools::ReadPng(written.data(), written.size(), back, error));
  FUZZ_CHECK(fr::fuzz::SamePicture(palette, back));
  FUZZ_CHECK(back.indexZeroTransparent == palette.indexZeroTransparent);
  return 0;
}
