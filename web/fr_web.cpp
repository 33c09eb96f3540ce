// What the web page asks of the core besides frconv's commands: a picture's size and highest
// palette index, and an FR file's pixels as the console shows them. The page runs
// in a worker and calls these one at a time; the results live until the next call.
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
#include "tool_files.h"

namespace {

using namespace fr;
using namespace fr::tools;

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

// The picture as frconv's encode takes it with no options: read in any of its forms, its
// colours mapped to palette entries.
bool ReadMappedPicture(const char* path, SourcePicture& source, MappedPicture& mapped) {
  std::vector<uint8_t> bytes;
  std::string error;
  return ReadFile(path, bytes) && ReadSourcePicture(bytes.data(), bytes.size(), source, error) &&
         MapColours(source, nullptr, false, mapped, error);
}

// width, height, highest index, whether entry 0 stands for the picture's transparent pixels
int32_t pictureFacts[4];

struct Preview {
  int32_t width;
  int32_t height;
  int32_t transparentIndex;  // -1: none
  int32_t mode;
  uint8_t* rgba;             // width * height * 4, row 0 at the top
};
Preview preview;
std::vector<uint8_t> previewPixels;

}  // namespace

extern "C" {

// The size and the highest palette index of the picture at `path`, as the save dialog shows
// them, or null when the picture cannot be read (frconv's encode then says why).
EMSCRIPTEN_KEEPALIVE const int32_t* fr_web_picture(const char* path) {
  SourcePicture source;
  MappedPicture mapped;
  if (!ReadMappedPicture(path, source, mapped)) return nullptr;
  pictureFacts[0] = source.width;
  pictureFacts[1] = source.height;
  pictureFacts[2] = mapped.picture.HighestIndex();
  pictureFacts[3] = mapped.transparent ? 1 : 0;
  return pictureFacts;
}

// The language of frconv's messages from the next command on: the locale variables a C
// program reads, set as a shell would set them ("ja_JP.UTF-8", "en_US.UTF-8").
EMSCRIPTEN_KEEPALIVE void fr_web_locale(const char* locale, const char* language) {
  setenv("LANGUAGE", language, 1);
  setenv("LC_ALL", locale, 1);
  setenv("LC_MESSAGES", locale, 1);
  setenv("LANG", locale, 1);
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
  std::vector<uint8_t> head;
  ReadFile(path, head);
  const FrReport report = DescribeFr(head.data(), head.size(), head.size());
  preview = {picture.width, picture.height, transparent, report.mode(), previewPixels.data()};
  return &preview;
}

}  // extern "C"
