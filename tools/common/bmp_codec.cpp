/*
 * Converts between BMP files held in memory and palette pictures with one index byte per pixel.
 * ReadBmp checks header, colour table and pixel rows against the input size, in that order, and
 * only then allocates and unpacks. WriteBmp handles just one layout, 8 bits per pixel with the
 * bottom row first, which ReadBmp accepts. Both build multi-byte fields from single bytes, so
 * neither alignment nor the byte order of the machine matters.
 */
#include "bmp_codec.h"

#include <cstring>

namespace fr::tools {

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run
  // into the sign bit.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool ReadBmp(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error) {
  // The 4 extra bytes let the header's own size field be read before its length is known.
  if (size < FILE_HEADER_SIZE + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t pixelOffset = Le32(bytes + 10);
  const uint32_t headerSize = Le32(bytes + FILE_HEADER_SIZE);
  const bool core = headerSize == CORE_HEADER_SIZE;
  if (!core && headerSize < INFO_HEADER_SIZE) {
    error = "unknown BMP header (" + std::to_string(headerSize) + " bytes)";
    return false;
  }
  // The size is at least 18 here, so the subtraction cannot wrap. Once this passes, every header
  // field read below lies inside the input.
  if (headerSize > size - FILE_HEADER_SIZE) {
    error = "the BMP file is cut short in its header";
    return false;
  }
  const uint8_t* h = bytes + FILE_HEADER_SIZE;
  int64_t width, height;
  uint32_t bits, compression = BI_RGB, coloursUsed = 0;
  if (core) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    bits = Le16(h + 10);
  } else {
    // The fields are signed, and a negative height means that the top row comes first. In 64 bits
    // even the lowest 32-bit value can be negated without overflow.
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bits = Le16(h + 14);
    compression = Le32(h + 16);
    coloursUsed = Le32(h + 32);
  }
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
    error = "not a palette picture (" + std::to_string(bits) + " bits per pixel)";
    return false;
  }
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    error = "RLE-compressed BMP files are not supported";
    return false;
  }
  if (compression != BI_RGB) {
    error = "unknown BMP compression " + std::to_string(compression);
    return false;
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!CheckPictureSize(width, height, error)) return false;

  // A count of 0 stands for the full table, 16 entries at 4 bits.
  if (coloursUsed == 0) coloursUsed = 1u << bits;
  // Capping the count first keeps the product in the next size test small and bounds the palette
  // allocation.
  if (coloursUsed > PICTURE_MAX_COLOURS) {
    error = "the BMP colour table claims " + std::to_string(coloursUsed) + " entries";
    return false;
  }
  const size_t entrySize = core ? 3 : 4;
  const size_t paletteOffset = FILE_HEADER_SIZE + headerSize;
  if (coloursUsed * entrySize > size - paletteOffset) {
    error = "the BMP file is cut short in its colour table";
    return false;
  }
  // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, which take 8 bytes.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  // The offset is compared with the size before it is subtracted, so that the space left for the
  // rows cannot wrap round.
  if (pixelOffset < paletteOffset || pixelOffset > size ||
      stride * uint64_t(height) > size - pixelOffset) {
    error = "the BMP file is cut short in its pixel rows";
    return false;
  }

  // `picture` is first touched here, so a refused file leaves it as it was.
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.palette.assign(coloursUsed, RgbQuad{});
  for (size_t i = 0; i < coloursUsed; ++i) {
    const uint8_t* entry = bytes + paletteOffset + i * entrySize;
    picture.palette[i] = RgbQuad{entry[0], entry[1], entry[2], 0};
  }
  picture.indices.assign(size_t(width) * size_t(height), 0);
  const uint32_t mask = (1u << bits) - 1;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes + pixelOffset + stride * uint64_t(topDown ? y : height - 1 - y);
    uint8_t* out = picture.indices.data() + size_t(y) * size_t(width);
    for (int64_t x = 0; x < width; ++x) {
      // The leftmost pixel sits in the highest bits of its byte.
      const uint64_t bit = uint64_t(x) * bits;
      // At 4 bits, x = 2 starts at bit 8 and takes byte 1 shifted down by 4; x = 3 takes the same
      // byte unshifted. The mask removes the neighbours to the left.
      out[x] = static_cast<uint8_t>(row[bit / 8] >> (8 - bits - bit % 8) & mask);
    }
  }
  return true;
}

std::vector<uint8_t> WriteBmp(const PalettePicture& picture) {
  const uint32_t width = static_cast<uint32_t>(picture.width);
  const uint32_t height = static_cast<uint32_t>(picture.height);
  const uint32_t stride = DibStride(width);
  const uint32_t colours = static_cast<uint32_t>(picture.palette.size());
  // A full table of 256 colours puts the pixels at 14 + 40 + 1024 = 1078.
  const uint32_t pixelOffset = FILE_HEADER_SIZE + INFO_HEADER_SIZE + 4 * colours;
  const uint32_t imageSize = stride * height;

  std::vector<uint8_t> out;
  out.reserve(pixelOffset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, pixelOffset + imageSize);
  Put32(out, 0);
  Put32(out, pixelOffset);
  Put32(out, INFO_HEADER_SIZE);
  Put32(out, width);
  Put32(out, height);  // positive: bottom row first
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, BI_RGB);
  Put32(out, imageSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, colours);
  Put32(out, 0);
  for (const RgbQuad& entry : picture.palette) {
    out.push_back(entry.rgbBlue);
    out.push_back(entry.rgbGreen);
    out.push_back(entry.rgbRed);
    out.push_back(0);
  }
  // Counting down inside the test lets the unsigned y reach row 0 and stop, and a height of 0
  // writes no rows.
  for (uint32_t y = height; y-- > 0;) {
    const uint8_t* row = picture.indices.data() + size_t(y) * width;
    out.insert(out.end(), row, row + width);
    // Fills the row up to the stride, so DibStride must never give less than the width.
    out.insert(out.end(), stride - width, 0);
  }
  return out;
}

}  // namespace fr::tools
