/*
 * Reads and writes palette PNGs in memory through libpng. ReadPng and WritePng check their
 * arguments, set up a state object and call ReadInto or WriteFrom, which do all the libpng work.
 * The callbacks reach that state through the pointers registered with libpng, to move bytes and to
 * store an error text. Both workers return a text that is empty on success, and each of their
 * exits destroys the libpng structs.
 */
#include "png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace fr::tools {

namespace {

// libpng leaves by longjmp on errors; everything that must survive the jump lives here, in
// the caller's frame, and nothing with a destructor is created after setjmp.
struct ReadState {
  const uint8_t* bytes;
  size_t size;
  // Never passes `size`, so the subtraction in ReadBytes cannot wrap.
  size_t position;
  PalettePicture* picture;
  std::vector<png_bytep> rows;
  std::string sizeError;
  char message[200];
};

struct WriteState {
  std::vector<uint8_t>* out;
  std::vector<uint8_t> packed;
  std::vector<png_bytep> rows;
  char message[200];
};

template <typename State>
void OnError(png_structp png, png_const_charp text) {
  // The pointer comes back untyped, so State must be the type that was registered when the struct
  // was created.
  auto* state = static_cast<State*>(png_get_error_ptr(png));
  // Longer texts are cut to fit. The copy is needed because the message is read after the jump,
  // when libpng's own buffer may be gone.
  std::snprintf(state->message, sizeof state->message, "%s", text);
  // libpng does not allow an error handler to return; this lands in the setjmp branch of ReadInto
  // or WriteFrom.
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when enough bytes remain. Comparing
  // with the remainder also avoids a sum that could overflow.
  if (length > state->size - state->position) png_error(png, "the PNG file is cut short");
  std::memcpy(data, state->bytes + state->position, length);
  state->position += length;
}

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + length);
}
void Flush(png_structp) {}

// Returns an empty text on success, the reason otherwise.
const char* ReadInto(ReadState& state) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError<ReadState>, OnWarning);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  // Must stand before the first libpng call that can fail from here on. Any later error comes back
  // to this branch, which frees both structs.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return state.message;
  }
  // Set before png_read_info so that the header is already held to these limits. The next line
  // caps the memory for a single chunk at 1 MiB.
  png_set_user_limits(png, PICTURE_MAX_EACH_WAY, PICTURE_MAX_EACH_WAY);
  png_set_chunk_malloc_max(png, 1u << 20);
  png_set_read_fn(png, &state, ReadBytes);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  if (colourType != PNG_COLOR_TYPE_PALETTE) {
    std::snprintf(state.message, sizeof state.message, "not a palette picture (PNG colour type %d)",
                  colourType);
    png_destroy_read_struct(&png, &info, nullptr);
    return state.message;
  }
  if (!CheckPictureSize(width, height, state.sizeError)) {
    std::snprintf(state.message, sizeof state.message, "%s", state.sizeError.c_str());
    png_destroy_read_struct(&png, &info, nullptr);
    return state.message;
  }
  png_colorp colours = nullptr;
  int colourCount = 0;
  // `colours` points into memory that belongs to `info`, so the entries are copied out before the
  // structs are destroyed.
  if (png_get_PLTE(png, info, &colours, &colourCount) == 0 || colourCount <= 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "the PNG file has no palette";
  }
  // One byte per pixel whatever the depth: the values are the indices themselves.
  if (bitDepth < 8) png_set_packing(png);
  // Lets png_read_image run all the passes of an interlaced file by itself.
  png_set_interlace_handling(png);
  // Has to follow the packing and interlace settings and precede the pixel read, as it fixes the
  // row layout that libpng will deliver.
  png_read_update_info(png, info);

  PalettePicture& picture = *state.picture;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.palette.resize(size_t(colourCount));
  for (int i = 0; i < colourCount; ++i)
    picture.palette[size_t(i)] = RgbQuad{colours[i].blue, colours[i].green, colours[i].red, 0};
  // The row pointers set up next point into this buffer, so it must not be resized until the image
  // has been read.
  picture.indices.assign(size_t(width) * height, 0);
  state.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    state.rows[y] = picture.indices.data() + size_t(y) * width;
  png_read_image(png, state.rows.data());
  // Reads on to the end of the file, so a PNG that breaks off after its pixels is refused too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return "";
}

// Relies on the checks in WritePng: the palette has at most 256 entries, and each index fits the
// depth, so no pixel spills into its neighbour's bits.
const char* WriteFrom(const PalettePicture& picture, int bitDepth, WriteState& state) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError<WriteState>, OnWarning);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return state.message;
  }
  const auto width = static_cast<png_uint_32>(picture.width);
  const auto height = static_cast<png_uint_32>(picture.height);
  png_set_write_fn(png, &state, WriteBytes, Flush);
  png_set_IHDR(png, info, width, height, bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[PICTURE_MAX_COLOURS];
  for (size_t i = 0; i < picture.palette.size(); ++i)
    colours[i] = png_color{picture.palette[i].rgbRed, picture.palette[i].rgbGreen,
                           picture.palette[i].rgbBlue};
  png_set_PLTE(png, info, colours, static_cast<int>(picture.palette.size()));
  png_write_info(png, info);

  // Rows packed to the depth by hand, leftmost pixel in the highest bits.
  const size_t rowBytes = (size_t(width) * size_t(bitDepth) + 7) / 8;
  // The bytes must start at zero because the pixels are combined into them with |=.
  state.packed.assign(rowBytes * height, 0);
  state.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    uint8_t* row = state.packed.data() + rowBytes * y;
    for (png_uint_32 x = 0; x < width; ++x) {
      const size_t bit = size_t(x) * size_t(bitDepth);
      // At depth 2, x = 5 starts at bit 10, so the index goes into byte 1 shifted up by 4.
      row[bit / 8] |=
          static_cast<uint8_t>(picture.At(int32_t(x), int32_t(y)) << (8 - bitDepth - bit % 8));
    }
    state.rows[y] = row;
  }
  png_write_image(png, state.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return "";
}

}  // namespace

bool ReadPng(const uint8_t* bytes, size_t size, PalettePicture& picture, std::string& error) {
  // The length is tested first, so the comparison never reads past short input.
  if (size < sizeof PNG_SIGNATURE || std::memcmp(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0) {
    error = "not a PNG file";
    return false;
  }
  ReadState state{bytes, size, 0, &picture, {}, {}, {}};
  const char* reason = ReadInto(state);
  if (*reason == '\0') return true;
  error = reason;
  if (error.empty()) error = "damaged PNG file";
  // An error in mid-image leaves some rows filled in, so the caller gets an empty picture instead.
  picture = PalettePicture{};
  return false;
}

bool WritePng(const PalettePicture& picture, int bitDepth, std::vector<uint8_t>& out,
              std::string& error) {
  if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) {
    error = "PNG palette pictures have 1, 2, 4 or 8 bits per pixel";
    return false;
  }
  if (picture.width <= 0 || picture.height <= 0) {
    error = "a PNG picture needs at least one pixel (this one is " + std::to_string(picture.width) +
            " x " + std::to_string(picture.height) + ")";
    return false;
  }
  // At 4 bits this is 16: up to 16 palette entries, with 15 as the highest index.
  const size_t room = size_t{1} << bitDepth;
  if (picture.palette.empty() || picture.palette.size() > room || picture.HighestIndex() >= room) {
    error = "the picture's colours do not fit " + std::to_string(bitDepth) + " bits per pixel";
    return false;
  }
  // Cleared only once the arguments are accepted; a refusal above leaves the old contents of `out`
  // in place.
  out.clear();
  WriteState state{&out, {}, {}, {}};
  const char* reason = WriteFrom(picture, bitDepth, state);
  if (*reason == '\0') return true;
  error = reason;
  // Drops whatever part of the file was written before the error.
  out.clear();
  return false;
}

}  // namespace fr::tools
