/*
 * Reads PNG files through libspng into pictures, and writes palette pictures as PNG files. A read
 * first walks the chunks itself in ScanChunks and judges size and depth, and only then lets Decode
 * hand the bytes to the library. Decode takes palette and transparency before any row, since
 * PreparePicture and FillRow need them. Plain rows go line by line through FillRow; interlaced
 * ones are first gathered by PlaceLine into full rows and converted at the end.
 */
#include "png_codec.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace fr::tools {

namespace {

constexpr uint32_t PNG_LENGTH_MAX = 0x7FFFFFFF;  // a chunk length has 31 bits
constexpr size_t CHUNK_OVERHEAD = 12;            // length, type, checksum

// Highest byte first, as PNG stores numbers: 00 00 00 0D is 13. Each byte is widened before its
// shift, so that a top bit is not shifted into the sign of an int.
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool ChunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// For messages only: bytes outside printable ASCII become '?', so a damaged type cannot break the
// one-line error.
std::string ChunkName(const uint8_t* type) {
  std::string name;
  for (int i = 0; i < 4; ++i) name += type[i] >= 0x20 && type[i] < 0x7F ? char(type[i]) : '?';
  return name;
}

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bitDepth = 0;
  uint8_t colourType = 0;
};

// Walks every chunk up to IEND without decoding any: each must lie within the file, and all
// but the image data within the cap. Takes the picture's size and form from IHDR, so that
// the picture is judged before the decoder allocates anything for it.
bool ScanChunks(const uint8_t* bytes, size_t size, PngHeader& header, std::string& error) {
  // The caller has matched the signature, so the file is at least this long. `at` then never
  // passes `size`, and `size - at` cannot wrap.
  size_t at = sizeof PNG_SIGNATURE;
  int palettes = 0;
  for (bool first = true;; first = false) {
    if (size - at < 8) {
      error = "the PNG file is cut short (it ends before its IEND chunk)";
      return false;
    }
    const uint32_t length = Be32(bytes + at);
    const uint8_t* type = bytes + at + 4;
    const size_t follow = size - at - 8;  // the chunk's data and checksum, if whole
    // The test for 4 comes first because `follow - 4` would wrap below it. An IHDR of 13 bytes
    // needs 17 to follow: its data and the checksum.
    if (length > PNG_LENGTH_MAX || follow < 4 || length > follow - 4) {
      error = "the PNG file is cut short: its " + ChunkName(type) + " chunk declares " +
              std::to_string(length) + " bytes, but only " + std::to_string(follow) + " follow";
      return false;
    }
    for (int i = 0; i < 4; ++i) {
      if (!IsLetter(type[i])) {
        error = "damaged PNG file: a chunk's type (" + ChunkName(type) + ") is not four letters";
        return false;
      }
    }
    // The fixed length of 13 is what allows the size, depth and colour type to be read below.
    if (first && (!ChunkIs(type, "IHDR") || length != 13)) {
      error = "damaged PNG file: it does not begin with its IHDR chunk";
      return false;
    }
    // IDAT is exempt, since image data may rightly be large.
    if (!ChunkIs(type, "IDAT") && length > PNG_CHUNK_MAX) {
      error = "the PNG file's " + ChunkName(type) + " chunk holds " + std::to_string(length) +
              " bytes, more than the " + std::to_string(PNG_CHUNK_MAX) +
              " a picture's chunk may hold here";
      return false;
    }
    if (ChunkIs(type, "PLTE") && ++palettes > 1) {
      error = "damaged PNG file: it has more than one PLTE chunk";
      return false;
    }
    if (first) {
      const uint8_t* data = bytes + at + 8;
      header = PngHeader{Be32(data), Be32(data + 4), data[8], data[9]};
    }
    // Bytes after IEND are not looked at.
    if (ChunkIs(type, "IEND")) return true;
    // The check above has shown that the whole chunk lies in the file; an IHDR moves `at` on by 12
    // + 13 = 25.
    at += CHUNK_OVERHEAD + length;
  }
}

// Frees the context on every way out of Decode and WritePng, an exception included.
struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Memory trouble is told apart, as it says nothing about the file being damaged.
std::string DecoderError(int status) {
  if (status == SPNG_EMEM) return "out of memory";
  return std::string("damaged PNG file (") + spng_strerror(status) + ")";
}

// Grey and indexed pictures fall to the default: one sample per pixel.
int ChannelCount(uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
  }
}

// Stretches a sample to the full range, so that the highest value becomes 255 at any depth: 9 of
// 15 gives 9 * 255 / 15 = 153.
uint8_t ScaleGrey(uint32_t value, int bitDepth) {
  return static_cast<uint8_t>(value * 255 / ((1u << bitDepth) - 1));
}

// Sample `x` of a row of samples `bitDepth` bits wide, the leftmost in the highest bits.
uint32_t SampleAt(const uint8_t* row, uint32_t x, int bitDepth) {
  // At 2 bits, x = 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, then masked with 3.
  if (bitDepth == 8) return row[x];
  const uint32_t bit = x * uint32_t(bitDepth);
  return row[bit / 8] >> (8 - bitDepth - bit % 8) & ((1u << bitDepth) - 1);
}

// The picture's size, kind and palette, its pixels still to come.
void PreparePicture(const spng_ihdr& ihdr, const spng_plte& plte, const spng_trns* trns,
                    SourcePicture& picture) {
  // The casts fit because CheckPictureSize has limited both sides.
  picture.width = static_cast<int32_t>(ihdr.width);
  picture.height = static_cast<int32_t>(ihdr.height);
  const size_t pixels = size_t(ihdr.width) * ihdr.height;
  if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
    picture.hasPalette = true;
    picture.palette.resize(plte.n_entries);
    picture.paletteAlpha.assign(plte.n_entries, 255);
    for (uint32_t i = 0; i < plte.n_entries; ++i) {
      const spng_plte_entry& entry = plte.entries[i];
      picture.palette[i] = RgbQuad{entry.blue, entry.green, entry.red, 0};
      // A tRNS chunk may be shorter than the palette; entries beyond it keep the 255 set above.
      if (trns != nullptr && i < trns->n_type3_entries) picture.paletteAlpha[i] = trns->type3_alpha[i];
    }
    picture.indices.assign(pixels, 0);
    return;
  }
  picture.grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
                 ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
  picture.rgba.assign(pixels * 4, 0);
}

// Row `y` as the file holds it (one sample per channel, packed below 8 bits), turned into
// the picture's form.
void FillRow(const uint8_t* row, uint32_t y, const spng_ihdr& ihdr, const spng_trns* trns,
             SourcePicture& picture) {
  const uint32_t width = ihdr.width;
  const int depth = ihdr.bit_depth;
  if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
    uint8_t* out = picture.indices.data() + size_t(y) * width;
    // Eight-bit indices already have the picture's form; smaller ones are unpacked to a byte each.
    if (depth == 8) {
      std::memcpy(out, row, width);
      return;
    }
    for (uint32_t x = 0; x < width; ++x) out[x] = uint8_t(SampleAt(row, x, depth));
    return;
  }
  // tRNS values take two bytes whatever the depth; a value beyond the depth's range matches
  // no sample, so nothing is transparent by it.
  uint8_t* out = picture.rgba.data() + size_t(y) * width * 4;
  for (uint32_t x = 0; x < width; ++x, out += 4) {
    switch (ihdr.color_type) {
      case SPNG_COLOR_TYPE_GRAYSCALE: {
        const uint32_t value = SampleAt(row, x, depth);
        out[0] = out[1] = out[2] = ScaleGrey(value, depth);
        // The raw sample is compared, not the scaled one: tRNS grey 9 at 4 bits matches sample 9,
        // not 153.
        out[3] = trns != nullptr && value == trns->gray ? 0 : 255;
        break;
      }
      case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        // One byte per sample holds here and for the colour types below: PNG gives them 8 or 16
        // bits, and ReadPngPicture has refused 16.
        out[0] = out[1] = out[2] = row[2 * x];
        out[3] = row[2 * x + 1];
        break;
      case SPNG_COLOR_TYPE_TRUECOLOR: {
        const uint8_t* p = row + 3 * x;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = trns != nullptr && p[0] == trns->red && p[1] == trns->green &&
                         p[2] == trns->blue
                     ? 0
                     : 255;
        break;
      }
      default:  // truecolour with alpha
        std::memcpy(out, row + 4 * x, 4);
        break;
    }
  }
}

// Where the lines of each interlacing pass lie: first column and row, then the steps.
constexpr uint32_t ADAM7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// One decoded line of `pass` (0 when not interlaced) into its place among the file's rows.
void PlaceLine(const uint8_t* line, const spng_ihdr& ihdr, int pass, uint32_t index,
               uint8_t* raw, size_t rawStride) {
  // A whole pixel is moved at once, all its channels together, so RGBA counts as 32 bits.
  const uint32_t bitsPerPixel = uint32_t(ihdr.bit_depth) * uint32_t(ChannelCount(ihdr.color_type));
  if (ihdr.interlace_method == SPNG_INTERLACE_NONE) {
    std::memcpy(raw + index * rawStride, line, rawStride);
    return;
  }
  const uint32_t* geometry = ADAM7[pass];
  uint8_t* row = raw + size_t(geometry[1] + index * geometry[3]) * rawStride;
  for (uint32_t x = geometry[0], i = 0; x < ihdr.width; x += geometry[2], ++i) {
    if (bitsPerPixel >= 8) {
      std::memcpy(row + x * (bitsPerPixel / 8), line + i * (bitsPerPixel / 8), bitsPerPixel / 8);
      continue;
    }
    const uint32_t value = SampleAt(line, i, int(bitsPerPixel));
    // Pixels below 8 bits share bytes with those of other passes, so only their own bits are
    // replaced. At 1 bit, x = 10 is bit 5 of byte 1.
    const uint32_t shift = 8 - bitsPerPixel - x * bitsPerPixel % 8;
    const uint32_t mask = (1u << bitsPerPixel) - 1;
    uint8_t& byte = row[x * bitsPerPixel / 8];
    byte = uint8_t((byte & ~(mask << shift)) | value << shift);
  }
}

bool Decode(const uint8_t* bytes, size_t size, SourcePicture& picture, std::string& error) {
  Context context(spng_ctx_new(0));
  if (context == nullptr) {
    error = "out of memory";
    return false;
  }
  spng_ctx* ctx = context.get();
  // The limits are set before the buffer is read, so that they hold for the parsing of its header
  // and chunks.
  spng_set_image_limits(ctx, PICTURE_MAX_EACH_WAY, PICTURE_MAX_EACH_WAY);
  spng_set_chunk_limits(ctx, PNG_CHUNK_MAX, PNG_ANCILLARY_TOTAL_MAX);
  int status = spng_set_png_buffer(ctx, bytes, size);
  spng_ihdr ihdr{};
  if (status == 0) status = spng_get_ihdr(ctx, &ihdr);
  if (status != 0) {
    error = DecoderError(status);
    return false;
  }
  spng_plte plte{};
  if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
    status = spng_get_plte(ctx, &plte);
    if (status != 0 || plte.n_entries == 0) {
      // SPNG_ECHUNKAVAIL only says that the chunk is absent, which gets a plainer message than a
      // damaged file.
      error = status == 0 || status == SPNG_ECHUNKAVAIL ? "the PNG file has no palette"
                                                        : DecoderError(status);
      return false;
    }
  }
  // Asked before the rows: afterwards the decoder would read on past the image data for it.
  spng_trns trns{};
  const bool hasTrns = spng_get_trns(ctx, &trns) == 0;
  size_t rawSize = 0;
  // SPNG_FMT_PNG keeps samples as the file has them, packed and unconverted; FillRow and PlaceLine
  // depend on that form.
  status = spng_decoded_image_size(ctx, SPNG_FMT_PNG, &rawSize);
  if (status != 0) {
    error = DecoderError(status);
    return false;
  }
  // Bytes of one full row, rounded up: 10 pixels of 1 bit take 2. The height is not 0, as
  // CheckPictureSize has passed.
  const size_t rawStride = rawSize / ihdr.height;
  const spng_trns* transparent = hasTrns ? &trns : nullptr;
  PreparePicture(ihdr, plte, transparent, picture);
  // Interlaced lines are gathered into the file's rows first; others go straight into the
  // picture, so that the rows are never held twice.
  const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
  std::unique_ptr<uint8_t[]> raw;
  if (interlaced) {
    // The buffer starts uninitialised; the seven passes together write every pixel before FillRow
    // reads it.
    raw.reset(new (std::nothrow) uint8_t[rawSize]);
    if (raw == nullptr) {
      error = "out of memory";
      return false;
    }
  }
  // Line by line, placed here: the decoder's own deinterlacing mislays pixels of fewer
  // than 8 bits. Decoding ends with the last line, whatever data follow it.
  status = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE);
  // Long enough for any line, since a line of an interlacing pass is no longer than a full row.
  std::vector<uint8_t> line(rawStride);
  while (status == 0) {
    spng_row_info row{};
    status = spng_get_row_info(ctx, &row);
    if (status == 0) status = spng_decode_scanline(ctx, line.data(), line.size());
    // SPNG_EOI arrives together with the last line, which still has to be placed; leaving the loop
    // on it here would lose that line. The loop condition ends it afterwards.
    if (status != 0 && status != SPNG_EOI) break;
    if (interlaced)
      PlaceLine(line.data(), ihdr, row.pass, row.scanline_idx, raw.get(), rawStride);
    else
      FillRow(line.data(), row.scanline_idx, ihdr, transparent, picture);
  }
  if (status != SPNG_EOI) {
    picture = SourcePicture{};
    error = DecoderError(status);
    return false;
  }
  // Has to wait for the last pass, which still fills in the odd rows.
  if (interlaced)
    for (uint32_t y = 0; y < ihdr.height; ++y)
      FillRow(raw.get() + y * rawStride, y, ihdr, transparent, picture);
  return true;
}

}  // namespace

// The length is tested first, so that a shorter input is never compared past its end.
bool IsPng(const uint8_t* bytes, size_t size) {
  return size >= sizeof PNG_SIGNATURE && std::memcmp(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0;
}

bool ReadPngPicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                    std::string& error) {
  picture = SourcePicture{};
  if (!IsPng(bytes, size)) {
    error = "not a PNG file";
    return false;
  }
  PngHeader header;
  // ScanChunks fills `header`, so it precedes the checks of size and depth; the decoder sees only
  // what has passed all three.
  if (!ScanChunks(bytes, size, header, error)) return false;
  if (!CheckPictureSize(header.width, header.height, error)) return false;
  if (header.bitDepth == 16) {
    error = "the PNG file has 16 bits per channel; save it with 8 bits per channel";
    return false;
  }
  return DecodeOrClear(picture, error, [&] { return Decode(bytes, size, picture, error); });
}

bool ReadPng(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error) {
  picture = PalettePicture{};
  SourcePicture source;
  if (!ReadPngPicture(bytes, size, source, error)) return false;
  // The offset is 8 for the signature, 8 for the chunk's length and type, 8 for width and height
  // and 1 for the depth: 25.
  if (!source.hasPalette) {
    // The colour type sits in IHDR, right after the width and height.
    error = "not a palette picture (PNG colour type " +
            std::to_string(bytes[sizeof PNG_SIGNATURE + 17]) + ")";
    return false;
  }
  MoveToPaletteForm(source, picture);
  return true;
}

// `out` is emptied first and filled last, so a failure leaves it empty.
bool WritePng(const PalettePicture& picture, int bitDepth, std::vector<uint8_t>& out,
              std::string& error) {
  out.clear();
  if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) {
    error = "PNG palette pictures have 1, 2, 4 or 8 bits per pixel";
    return false;
  }
  if (picture.width <= 0 || picture.height <= 0) {
    error = "a PNG picture needs at least one pixel (this one is " + std::to_string(picture.width) +
            " x " + std::to_string(picture.height) + ")";
    return false;
  }
  const size_t room = size_t{1} << bitDepth;
  // At 4 bits there is room for 16 colours and indices up to 15. The packing below relies on this:
  // a larger index would spill into its neighbour's bits. It also keeps the palette within the 256
  // entries of `plte`.
  if (picture.palette.empty() || picture.palette.size() > room || picture.HighestIndex() >= room) {
    error = "the picture's colours do not fit " + std::to_string(bitDepth) + " bits per pixel";
    return false;
  }
  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (context == nullptr) {
    error = "out of memory";
    return false;
  }
  spng_ctx* ctx = context.get();
  const auto width = static_cast<uint32_t>(picture.width);
  const auto height = static_cast<uint32_t>(picture.height);
  // The closing zeros are the compression and filter methods and no interlacing.
  spng_ihdr ihdr{width, height, uint8_t(bitDepth), SPNG_COLOR_TYPE_INDEXED, 0, 0, 0};
  spng_plte plte{};
  plte.n_entries = static_cast<uint32_t>(picture.palette.size());
  for (size_t i = 0; i < picture.palette.size(); ++i)
    plte.entries[i] = spng_plte_entry{picture.palette[i].rgbRed, picture.palette[i].rgbGreen,
                                      picture.palette[i].rgbBlue, 255};
  spng_trns trns{};
  // One entry is enough: palette entries without a tRNS value are opaque.
  trns.n_type3_entries = 1;
  trns.type3_alpha[0] = 0;

  // Rows packed to the depth by hand, leftmost pixel in the highest bits.
  const size_t rowBytes = (size_t(width) * size_t(bitDepth) + 7) / 8;
  // Zeroed because samples are added with OR, which also leaves the padding bits 0. Five pixels of
  // 2 bits take (10 + 7) / 8 = 2 bytes.
  std::vector<uint8_t> packed(rowBytes * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = packed.data() + rowBytes * y;
    for (uint32_t x = 0; x < width; ++x) {
      const size_t bit = size_t(x) * size_t(bitDepth);
      // At 2 bits, x = 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4.
      row[bit / 8] |=
          static_cast<uint8_t>(picture.At(int32_t(x), int32_t(y)) << (8 - bitDepth - bit % 8));
    }
  }
  // Each step runs only if those before it succeeded, so `status` keeps the first failure for the
  // message below.
  int status = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  if (status == 0) status = spng_set_ihdr(ctx, &ihdr);
  if (status == 0) status = spng_set_plte(ctx, &plte);
  if (status == 0 && picture.indexZeroTransparent) status = spng_set_trns(ctx, &trns);
  if (status == 0)
    status = spng_encode_image(ctx, packed.data(), packed.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
  size_t length = 0;
  void* buffer = status == 0 ? spng_get_png_buffer(ctx, &length, &status) : nullptr;
  if (buffer == nullptr) {
    error = status == SPNG_EMEM ? "out of memory"
                                : std::string("cannot make the PNG file (") + spng_strerror(status) + ")";
    return false;
  }
  // The buffer from spng_get_png_buffer belongs to the caller and is released with free, even if
  // the copy into `out` throws.
  const std::unique_ptr<void, decltype(&std::free)> owned(buffer, std::free);
  const auto* begin = static_cast<const uint8_t*>(buffer);
  out.assign(begin, begin + length);
  return true;
}

}  // namespace fr::tools
