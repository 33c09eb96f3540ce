/*
 * Turns the bytes of a Windows bitmap into a picture, and a palette picture back into an 8-bit
 * bitmap. A read goes through ReadHeader, CheckForm and CheckPictureSize before anything is
 * allocated for the pixels; then ReadColourTable, for 8 bits per pixel or fewer, and ReadPixels
 * fill the picture. The order matters: later steps use the depth, masks and size without judging
 * them again, and ReadPixels needs the table's end and the palette flag that ReadColourTable sets.
 * A failed read leaves the picture empty and a reason in `error`.
 */
#include "bmp_codec.h"

#include <cstring>

#include "fr_format.h"

namespace fr::tools {

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t V3_HEADER_SIZE = 56;  // the first to hold an alpha mask
constexpr size_t BITFIELDS_SIZE = 12;    // red, green and blue masks after a 40-byte header
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

// Low byte first, as BMP fields are stored: 0x1234 goes out as 34 12. Bits above the sixteenth are
// dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

struct BmpHeader {
  // Sizes are kept in 64 bits so that the lowest 32-bit height, -2147483648, can be negated
  // without overflow.
  int64_t width = 0;
  int64_t height = 0;  // positive, whatever the row order
  bool topDown = false;
  uint32_t bits = 0;
  uint32_t compression = BI_RGB;
  uint32_t coloursUsed = 0;
  bool core = false;
  size_t tableOffset = 0;  // the colour table, or where it would be
  size_t tableEnd = 0;     // where the pixels may begin
  uint32_t pixelOffset = 0;
  // Red, green, blue and alpha of 32-bit pixels; a zero alpha mask means opaque.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
};

// Bit fields of a whole byte each are the only kind read: the shift of the byte, or -1.
int ByteShift(uint32_t mask) {
  // 0x0000FF00 gives 8, while 0x0000F800 and 0 give -1. ReadColourRow relies on the -1 for an
  // alpha mask of 0 to make pixels opaque.
  for (int shift = 0; shift < 32; shift += 8)
    if (mask == 0xFFu << shift) return shift;
  return -1;
}

bool ReadHeader(const uint8_t* bytes, size_t size, BmpHeader& header, std::string& error) {
  // Eighteen bytes reach just past the two fields read next: the pixel offset at 10 and the
  // header's own size at 14.
  if (size < FILE_HEADER_SIZE + 4) {
    error = "the BMP file is cut short in its header";
    return false;
  }
  header.pixelOffset = ReadLe32(bytes + 10);
  const uint32_t headerSize = ReadLe32(bytes + FILE_HEADER_SIZE);
  header.core = headerSize == CORE_HEADER_SIZE;
  if (!header.core && headerSize < INFO_HEADER_SIZE) {
    error = "unknown BMP header (" + std::to_string(headerSize) + " bytes)";
    return false;
  }
  // Compared with what is left rather than added to an offset, so a huge header size cannot wrap.
  // A 40-byte header in a 50-byte file fails here: 40 > 36.
  if (headerSize > size - FILE_HEADER_SIZE) {
    error = "the BMP file is cut short in its header";
    return false;
  }
  const uint8_t* h = bytes + FILE_HEADER_SIZE;
  header.tableOffset = FILE_HEADER_SIZE + headerSize;
  header.tableEnd = header.tableOffset;
  // A core header has unsigned 16-bit sizes and neither compression nor colour count, so those
  // fields keep their defaults: uncompressed, bottom-up, a full colour table.
  if (header.core) {
    header.width = ReadLe16(h + 4);
    header.height = ReadLe16(h + 6);
    header.bits = ReadLe16(h + 10);
    return true;
  }
  // The cast to int32_t comes before the widening to keep the sign: a stored height of 0xFFFFFFF0
  // is -16, which becomes 16 rows, top-down.
  header.width = static_cast<int32_t>(ReadLe32(h + 4));
  header.height = static_cast<int32_t>(ReadLe32(h + 8));
  header.bits = ReadLe16(h + 14);
  header.compression = ReadLe32(h + 16);
  header.coloursUsed = ReadLe32(h + 32);
  if (header.height < 0) {
    header.topDown = true;
    header.height = -header.height;
  }
  if (header.compression == BI_BITFIELDS) {
    // A 40-byte header is followed by the three masks; later headers hold them.
    const uint8_t* masks = h + INFO_HEADER_SIZE;
    // The masks push the colour table back from offset 54 to 66, and the earliest place for pixels
    // with it.
    if (headerSize == INFO_HEADER_SIZE) {
      if (size - header.tableOffset < BITFIELDS_SIZE) {
        error = "the BMP file is cut short in its header";
        return false;
      }
      header.tableOffset += BITFIELDS_SIZE;
      header.tableEnd = header.tableOffset;
    } else if (headerSize < INFO_HEADER_SIZE + BITFIELDS_SIZE) {
      error = "unknown BMP header (" + std::to_string(headerSize) + " bytes) with bit fields";
      return false;
    }
    // Both layouts have the masks 40 bytes into the header, so one pointer serves them.
    for (int i = 0; i < 3; ++i) header.masks[i] = ReadLe32(masks + 4 * i);
  }
  // Taken whatever the compression, so a BI_RGB picture with a long header can have alpha too. At
  // 56 bytes the header just covers the mask's four bytes, 52 to 55.
  if (headerSize >= V3_HEADER_SIZE) header.masks[3] = ReadLe32(h + 52);
  return true;
}

// The depth and compression must be a pair this reader knows.
bool CheckForm(const BmpHeader& header, std::string& error) {
  const uint32_t bits = header.bits;
  if (bits == 16) {
    error = "16-bit BMP files are not read; save the picture with 24 bits per pixel or a palette";
    return false;
  }
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    error = "damaged BMP file: " + std::to_string(bits) + " bits per pixel";
    return false;
  }
  // The channels of 32-bit pixels must be apart: a byte cannot be two of them.
  if (bits == 32)
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if ((header.masks[i] & header.masks[j]) != 0) {
          error = "damaged BMP file: the masks of its colour channels overlap";
          return false;
        }
  switch (header.compression) {
    case BI_RGB: return true;
    case BI_RLE8:
    case BI_RLE4:
      // DecodeRle unpacks by `bits` alone, so the depth has to agree with the compression before
      // it runs.
      if (bits != (header.compression == BI_RLE8 ? 8u : 4u)) {
        error = "damaged BMP file: RLE" + std::string(header.compression == BI_RLE8 ? "8" : "4") +
                " compression with " + std::to_string(bits) + " bits per pixel";
        return false;
      }
      // DecodeRle places its rows from the bottom up and takes no row order.
      if (header.topDown) {
        error = "damaged BMP file: an RLE picture with its rows top-down";
        return false;
      }
      return true;
    case BI_BITFIELDS:
      if (bits != 32) {
        error = "damaged BMP file: bit fields with " + std::to_string(bits) + " bits per pixel";
        return false;
      }
      for (int i = 0; i < 4; ++i) {
        // Only alpha may have an empty mask. Red, green and blue must each fill a byte, because
        // ReadColourRow shifts by their ByteShift without testing for -1.
        if ((i < 3 || header.masks[i] != 0) && ByteShift(header.masks[i]) < 0) {
          error = "BMP bit fields other than 8 bits per channel are not read; save the picture "
                  "with 24 bits per pixel or a palette";
          return false;
        }
      }
      return true;
    default:
      error = "unknown BMP compression " + std::to_string(header.compression);
      return false;
  }
}

// The decoder counts rows from the bottom, the message from the top: row 2 of 10 is reported as
// row 7. Past the top row that subtraction would wrap, hence the other wording.
std::string RunError(uint32_t row, uint32_t height) {
  return "damaged BMP file: an RLE run goes past the picture's edge" +
         (row < height ? " (row " + std::to_string(height - 1 - row) + ")" : std::string(" (above its top row)"));
}

// RLE4 and RLE8 rows, bottom row first, into indices top row first. Pixels the data skips
// (by a delta or an early end of line) keep index 0.
bool DecodeRle(const uint8_t* data, size_t length, uint32_t bits, uint32_t width,
               uint32_t height, uint8_t* indices, std::string& error) {
  const auto cutShort = [&] {
    error = "the BMP file is cut short in its RLE data";
    return false;
  };
  // `at` never passes `length`, since each advance follows a check of the bytes left; that keeps
  // `length - at` from wrapping. Likewise `x` never passes `width`.
  size_t at = 0;
  uint32_t x = 0, row = 0;  // row 0 is the bottom one
  // Checks nothing itself: callers first make sure that the row exists and has room. In a 5 x 3
  // picture, x = 2 of the bottom row lands at (3 - 1 - 0) * 5 + 2 = 12.
  const auto put = [&](uint8_t index) {
    indices[size_t(height - 1 - row) * width + x++] = index;
  };
  for (;;) {
    if (length - at < 2) return cutShort();
    const uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index, or of two alternating ones
      // A run may not flow into the next row: at x = 8 of 10 columns, a count of 3 is refused.
      if (row >= height || count > width - x) {
        error = RunError(row, height);
        return false;
      }
      // In RLE4 the two halves of the byte take turns, high half first: count 5 with value 0x36
      // gives 3, 6, 3, 6, 3.
      for (uint32_t i = 0; i < count; ++i)
        put(bits == 8 ? value : i % 2 == 0 ? value >> 4 : value & 0x0F);
      continue;
    }
    // The row is not judged here, as the top row may also end with this mark before the end of the
    // bitmap; a run that wants to write there is refused.
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      // The only successful way out: data that stop without this mark count as cut short, and
      // bytes after it are not looked at.
      return true;
    } else if (value == 2) {  // delta: move right and up
      if (length - at < 2) return cutShort();
      const uint32_t right = data[at], up = data[at + 1];
      at += 2;
      if (right > width - x || up > height - row) {
        error = "damaged BMP file: an RLE delta leaves the picture";
        return false;
      }
      x += right;
      row += up;
    } else {  // an absolute run of `value` indices, padded to a whole word
      const uint32_t n = value;
      // RLE4 packs two indices to a byte, rounded up: 5 indices take 3 bytes and one of padding.
      // The padding must be present too, or `at` would pass the end.
      const size_t runBytes = bits == 8 ? n : (n + 1) / 2;
      if (length - at < runBytes + runBytes % 2) return cutShort();
      if (row >= height || n > width - x) {
        error = RunError(row, height);
        return false;
      }
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t byte = data[at + (bits == 8 ? i : i / 2)];
        put(bits == 8 ? byte : i % 2 == 0 ? byte >> 4 : byte & 0x0F);
      }
      at += runBytes + runBytes % 2;
    }
  }
}

// Meant for depths of 8 bits or fewer, where the shift below gives at most 256. Sets the palette
// flag that makes ReadPixels produce indices.
bool ReadColourTable(const uint8_t* bytes, size_t size, BmpHeader& header,
                     SourcePicture& picture, std::string& error) {
  // A count of 0 stands for the full table of the depth, 16 entries at 4 bits.
  uint32_t colours = header.coloursUsed == 0 ? 1u << header.bits : header.coloursUsed;
  if (colours > PICTURE_MAX_COLOURS) {
    error = "the BMP colour table claims " + std::to_string(colours) + " entries";
    return false;
  }
  // Core headers go with three-byte entries, without the fourth byte of the later form.
  const size_t entrySize = header.core ? 3 : 4;
  if (header.tableOffset > size || colours * entrySize > size - header.tableOffset) {
    error = "the BMP file is cut short in its colour table";
    return false;
  }
  // With a 40-byte header and 256 colours the table ends at 54 + 1024 = 1078; ReadPixels refuses
  // pixels that begin earlier.
  header.tableEnd = header.tableOffset + colours * entrySize;
  picture.hasPalette = true;
  picture.palette.resize(colours);
  picture.paletteAlpha.assign(colours, 255);
  for (size_t i = 0; i < colours; ++i) {
    const uint8_t* entry = bytes + header.tableOffset + i * entrySize;
    // The file has blue first, as RgbQuad does. The fourth byte is replaced by 0, not read as
    // alpha.
    picture.palette[i] = RgbQuad{entry[0], entry[1], entry[2], 0};
  }
  return true;
}

// Writes red, green, blue, alpha for one row of 24- or 32-bit pixels; the file's 24-bit pixels
// have blue first.
void ReadColourRow(const uint8_t* row, const BmpHeader& header, uint32_t width, uint8_t* out) {
  if (header.bits == 24) {
    for (uint32_t x = 0; x < width; ++x, row += 3, out += 4) {
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
      out[3] = 255;
    }
    return;
  }
  int shifts[4];
  for (int i = 0; i < 4; ++i) shifts[i] = ByteShift(header.masks[i]);
  for (uint32_t x = 0; x < width; ++x, row += 4, out += 4) {
    const uint32_t pixel = ReadLe32(row);
    // The cast keeps the low byte after the shift: with the default masks, 0x00112233 gives red
    // 0x11, green 0x22, blue 0x33.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(pixel >> shifts[i]);
    out[3] = shifts[3] < 0 ? 255 : static_cast<uint8_t>(pixel >> shifts[3]);
  }
}

bool ReadPixels(const uint8_t* bytes, size_t size, const BmpHeader& header,
                SourcePicture& picture, std::string& error) {
  const auto width = static_cast<uint32_t>(header.width);
  const auto height = static_cast<uint32_t>(header.height);
  const size_t pixels = size_t(width) * height;
  // A gap between the table and the pixels is allowed, an overlap is not.
  if (header.pixelOffset < header.tableEnd) {
    error = "damaged BMP file: its pixel rows would begin inside its header or colour table";
    return false;
  }
  if (header.pixelOffset > size) {
    error = "the BMP file is cut short in its pixel rows";
    return false;
  }
  const uint8_t* data = bytes + header.pixelOffset;
  const size_t length = size - header.pixelOffset;
  if (header.compression == BI_RLE4 || header.compression == BI_RLE8) {
    picture.indices.assign(pixels, 0);
    return DecodeRle(data, length, header.bits, width, height, picture.indices.data(), error);
  }
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 *
  // 4 = 16 bytes.
  const uint64_t stride = (uint64_t(width) * header.bits + 31) / 32 * 4;
  if (stride * height > length) {
    error = "the BMP file is cut short in its pixel rows";
    return false;
  }
  const auto rowAt = [&](uint32_t y) {
    return data + stride * (header.topDown ? y : height - 1 - y);
  };
  if (!picture.hasPalette) {
    picture.rgba.assign(pixels * 4, 0);
    for (uint32_t y = 0; y < height; ++y)
      ReadColourRow(rowAt(y), header, width, picture.rgba.data() + size_t(y) * width * 4);
    // Many programs name an alpha mask and leave its bytes 0; viewers show such a picture
    // opaque, and so does this reader.
    bool anyAlpha = false;
    // Without an alpha mask the first pixel already has 255, so the search ends at once.
    for (size_t i = 3; i < picture.rgba.size() && !anyAlpha; i += 4) anyAlpha = picture.rgba[i] != 0;
    if (!anyAlpha)
      for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return true;
  }
  picture.indices.assign(pixels, 0);
  const uint32_t mask = (1u << header.bits) - 1;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rowAt(y);
    uint8_t* out = picture.indices.data() + size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      // The leftmost pixel sits in the highest bits of its byte.
      const uint32_t bit = x * header.bits;
      // At 4 bits, x = 3 starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0, its low half.
      out[x] = static_cast<uint8_t>(row[bit / 8] >> (8 - header.bits - bit % 8) & mask);
    }
  }
  return true;
}

}  // namespace

bool IsBmp(const uint8_t* bytes, size_t size) {
  return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool ReadBmpPicture(const uint8_t* bytes, size_t size, SourcePicture& picture,
                    std::string& error) {
  picture = SourcePicture{};
  if (!IsBmp(bytes, size)) {
    error = "not a BMP file";
    return false;
  }
  BmpHeader header;
  // CheckPictureSize comes before the narrowing casts and the pixel buffers, which both depend on
  // its limits.
  if (!ReadHeader(bytes, size, header, error) || !CheckForm(header, error) ||
      !CheckPictureSize(header.width, header.height, error))
    return false;
  return DecodeOrClear(picture, error, [&] {
    if (!(header.bits > 8 || ReadColourTable(bytes, size, header, picture, error)) ||
        !ReadPixels(bytes, size, header, picture, error))
      return false;
    // Set last, so that only a fully decoded picture gets a size.
    picture.width = static_cast<int32_t>(header.width);
    picture.height = static_cast<int32_t>(header.height);
    return true;
  });
}

bool ReadBmp(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error) {
  picture = PalettePicture{};
  SourcePicture source;
  if (!ReadBmpPicture(bytes, size, source, error)) return false;
  if (!source.hasPalette) {
    // Parsed a second time just to name the depth; the same bytes have already passed, so the
    // result needs no test.
    BmpHeader header;
    ReadHeader(bytes, size, header, error);
    error = "not a palette picture (" + std::to_string(header.bits) + " bits per pixel)";
    return false;
  }
  MoveToPaletteForm(source, picture);
  return true;
}

// Expects width * height indices and a palette of at most 256 entries. The file is header, table,
// then rows.
std::vector<uint8_t> WriteBmp(const PalettePicture& picture) {
  const uint32_t width = static_cast<uint32_t>(picture.width);
  const uint32_t height = static_cast<uint32_t>(picture.height);
  const uint32_t stride = DibStride(width);
  const uint32_t colours = static_cast<uint32_t>(picture.palette.size());
  // With 256 colours the pixels begin at 14 + 40 + 1024 = 1078.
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
  // The true number of entries: 0 would tell a reader to expect all 256.
  Put32(out, colours);
  Put32(out, 0);
  for (const RgbQuad& entry : picture.palette) {
    out.push_back(entry.rgbBlue);
    out.push_back(entry.rgbGreen);
    out.push_back(entry.rgbRed);
    out.push_back(0);
  }
  // Testing before decrementing lets the unsigned `y` run from height - 1 down to 0 and skips a
  // picture of no rows.
  for (uint32_t y = height; y-- > 0;) {
    const uint8_t* row = picture.indices.data() + size_t(y) * width;
    out.insert(out.end(), row, row + width);
    out.insert(out.end(), stride - width, 0);
  }
  return out;
}

}  // namespace fr::tools
