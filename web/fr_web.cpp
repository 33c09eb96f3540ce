// What the web page asks of the core besides frconv's commands: the FR modes and the screen
// targets that frconv takes, a picture's size and highest palette index, an FR file's pixels
// as the console shows them, and a picture's pixels (the screen that frconv render drew). The
// page runs in a worker and calls these one at a time; the results live until the next call.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decode.h"
#include "fr_report.h"
#include "host_picture.h"
#include "load_remarks.h"
#include "palette_mapping.h"
#include "picture.h"
#include "picture_reader.h"
#include "screen.h"
#include "tool_files.h"

namespace {

using namespace fr;
using namespace fr::tools;


// The picture file at `path` in any form the readers take.
bool ReadPictureFile(const char* path, SourcePicture& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  return ReadWholeFile(path, PICTURE_FILE_LIMIT, bytes, error) &&
         ReadSourcePicture(bytes.data(), bytes.size(), source, error);
}

// width, height, highest index (-1: the colours fit no FR palette), whether entry 0 stands for
// the picture's transparent pixels
int32_t pictureFacts[4];

struct Preview {
  int32_t width;
  int32_t height;
  int32_t transparentIndex;  // -1: none
  int32_t mode;              // the FR file's; -1 for a picture
  uint8_t* rgba;             // width * height * 4, row 0 at the top
};
Preview preview;
std::vector<uint8_t> previewPixels;

std::string offers;

}  // namespace

extern "C" {

// What frconv takes, as JSON: the FR modes of -m (each with whether it is a grey mode, whose
// levels come from -c), the targets of screen -t, and the target screen takes when none is
// given.
EMSCRIPTEN_KEEPALIVE const char* fr_web_offers() {
  offers = "{\"modes\":[";
  for (const FrMode mode : FR_ALL_MODES)
    offers += std::string(mode == FR_ALL_MODES[0] ? "" : ",") + "{\"code\":" +
              std::to_string(int(mode)) + ",\"grey\":" +
              (TraitsOf(mode).hasColourPalette ? "false" : "true") + "}";
  offers += "],\"targets\":[";
  for (const screen::Target target : screen::ALL_TARGETS)
    offers += std::string(target == screen::ALL_TARGETS[0] ? "" : ",") + "\"" +
              screen::RulesOf(target).name + "\"";
  offers += std::string("],\"target\":\"") + screen::RulesOf(screen::ScreenOptions{}.target).name +
            "\"}";
  return offers.c_str();
}

// The size of the picture at `path` and, when its colours map to palette entries as frconv's
// encode maps them with no options, its highest palette index, as the save dialog shows them;
// null when the picture cannot be read (frconv then says why).
EMSCRIPTEN_KEEPALIVE const int32_t* fr_web_picture(const char* path) {
  SourcePicture source;
  if (!ReadPictureFile(path, source)) return nullptr;
  pictureFacts[0] = source.width;
  pictureFacts[1] = source.height;
  MappedPicture mapped;
  std::string error;
  const bool fits = MapColours(source, nullptr, false, mapped, error);
  pictureFacts[2] = fits ? mapped.picture.HighestIndex() : -1;
  pictureFacts[3] = fits && mapped.transparent ? 1 : 0;
  return pictureFacts;
}

// The language of frconv's messages from the next command on ("ja", "en"), as FRCONV_LANG
// chooses it for the command line.
EMSCRIPTEN_KEEPALIVE void fr_web_language(const char* language) {
  setenv("FRCONV_LANG", language, 1);
}

// The FR file at `path` loaded as frload.dll loads it, in RGBA, the transparent index clear.
// Null when the import refuses the file (frconv's info says why).
EMSCRIPTEN_KEEPALIVE const Preview* fr_web_preview(const char* path) {
  ToolPlatform platform;
  LoadRemarks silent;
  DPImage image{};
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  if (DecodeImage(path, &image, silent, platform) != DecodeStatus::Loaded) return nullptr;
  PalettePicture picture;
  std::string error;
  const bool received = PictureFromHostImage(image, picture, error);
  // The three blocks are the page's now: the bitmap block, and the two cells.
  ReleaseLoadedImage(image, platform);
  if (!received) return nullptr;

  const int32_t transparent =
      image.transparentIndex == DECODE_NO_TRANSPARENT_INDEX ? -1 : image.transparentIndex;
  previewPixels.assign(picture.indices.size() * 4, 0);
  for (size_t i = 0; i < picture.indices.size(); ++i) {
    const uint8_t index = picture.indices[i];
    const RgbQuad& colour = picture.palette[index];
    uint8_t* out = &previewPixels[i * 4];
    out[0] = colour.rgbRed;
    out[1] = colour.rgbGreen;
    out[2] = colour.rgbBlue;
    out[3] = index == transparent ? 0 : 255;
  }
  uint8_t head[FR_REPORT_HEAD_BYTES];
  size_t got = 0;
  uint64_t length = 0;
  std::string unread;
  ReadFileHead(path, head, sizeof head, got, length, unread);
  const FrReport report = DescribeFr(head, got, length);
  preview = {picture.width, picture.height, transparent, report.mode(), previewPixels.data()};
  return &preview;
}

// The picture at `path` (a PNG or BMP, as frconv render writes them) in RGBA, or null when it
// cannot be read.
EMSCRIPTEN_KEEPALIVE const Preview* fr_web_image(const char* path) {
  SourcePicture source;
  if (!ReadPictureFile(path, source)) return nullptr;
  if (source.hasPalette) {
    previewPixels.assign(source.indices.size() * 4, 0);
    for (size_t i = 0; i < source.indices.size(); ++i) {
      const uint8_t index = source.indices[i];
      if (index >= source.palette.size()) return nullptr;
      const RgbQuad& colour = source.palette[index];
      uint8_t* out = &previewPixels[i * 4];
      out[0] = colour.rgbRed;
      out[1] = colour.rgbGreen;
      out[2] = colour.rgbBlue;
      out[3] = source.paletteAlpha[index];
    }
  } else {
    previewPixels = std::move(source.rgba);
  }
  preview = {source.width, source.height, -1, -1, previewPixels.data()};
  return &preview;
}

}  // extern "C"
