// The records that cross the boundary between D-Pixed and a plug-in. The host reads and writes
// them by offset, so in the 32-bit build their layout is pinned by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fr {

// The editor's main window, by which the export finds the owner of its windows.
inline constexpr char DP_FRAME_CLASS[] = "D-Pixed frame window";
inline constexpr char DP_FRAME_TITLE[] = "D-Pixed";

constexpr uint32_t DP_ENCODER = 0x2001;
constexpr uint32_t DP_DECODER = 0x2002;
constexpr uint32_t DP_IMAGE_RECORD_SIZE = 28;

struct DPInfo {
  uint32_t reserved;  // the host's; never written
  uint32_t pluginKind;
  const char* name;
  const char* filterText;
  const char* extension;
  const char* notice;
  const char* version;
  const char* longName;
};

// The in-memory BITMAPINFOHEADER and RGBQUAD, spelled without <windows.h> so that the core
// builds everywhere. Both are fixed Windows layouts.
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

struct RgbQuad {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

// A cell is a pointer-sized slot in a block of its own: the host reaches the bitmap and the
// pixel rows through one level of indirection.
using BitmapCell = BitmapInfoHeader*;
using PixelCell = uint8_t*;

struct DPImage {
  uint32_t recordSize;
  int32_t loadCode;
  int32_t transparentIndex;
  int32_t transparentIndex2;
  int32_t loadFlag;
  BitmapCell* bitmapCell;
  PixelCell* pixelCell;
};

static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(sizeof(RgbQuad) == 4);
static_assert(offsetof(BitmapInfoHeader, biWidth) == 4);
static_assert(offsetof(BitmapInfoHeader, biHeight) == 8);
static_assert(offsetof(BitmapInfoHeader, biBitCount) == 14);
static_assert(offsetof(BitmapInfoHeader, biSizeImage) == 20);
static_assert(offsetof(BitmapInfoHeader, biClrImportant) == 36);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DPInfo) == 32);
static_assert(offsetof(DPInfo, pluginKind) == 4);
static_assert(offsetof(DPInfo, name) == 8);
static_assert(offsetof(DPInfo, filterText) == 12);
static_assert(offsetof(DPInfo, extension) == 16);
static_assert(offsetof(DPInfo, notice) == 20);
static_assert(offsetof(DPInfo, version) == 24);
static_assert(offsetof(DPInfo, longName) == 28);
static_assert(sizeof(DPImage) == DP_IMAGE_RECORD_SIZE);
static_assert(offsetof(DPImage, loadCode) == 4);
static_assert(offsetof(DPImage, transparentIndex) == 8);
static_assert(offsetof(DPImage, transparentIndex2) == 12);
static_assert(offsetof(DPImage, loadFlag) == 16);
static_assert(offsetof(DPImage, bitmapCell) == 20);
static_assert(offsetof(DPImage, pixelCell) == 24);
#endif

// DIB rows are padded to whole 32-bit words.
constexpr uint32_t DibStride(uint32_t width) { return (width + 3u) & ~3u; }

}  // namespace fr
