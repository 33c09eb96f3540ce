/*
 * Composes SakuraScript remarks in a fixed buffer on the stack and passes them to SstpNotify. The
 * composing functions only fill the caller's buffer, while the SstpLoadRemarks methods hold that
 * buffer for one call and do the sending. The load remark is joined from constant texts without
 * length checks, resting on the static_assert beside those texts; the broken-file remark takes a
 * path of any length and so bounds it itself.
 */
#include "load_remarks.h"

#include <cstdio>
#include <cstring>

#include "frload_texts.h"
#include "load_remark_texts.h"
#include "sjis_path.h"
#include "sstp.h"

namespace fr {

namespace {

constexpr unsigned char BACKSLASH = 0x5C;
constexpr uint8_t SCREEN_TILES = 18;  // 144 pixels
constexpr uint8_t LARGE_TILES = 28;   // 224 pixels

// The first two tests need exactly one direction above 18, so 20 x 20 passes both by and counts as
// readable, as does 29 x 28; 29 x 29 is huge.
const char* SizeRemarkFor(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode) {
  if (tilesAcross > SCREEN_TILES && tilesDown <= SCREEN_TILES) return LOAD_SIZE_WIDE;
  if (tilesAcross <= SCREEN_TILES && tilesDown > SCREEN_TILES) return LOAD_SIZE_TALL;
  if (tilesAcross == 2 && tilesDown == 2 && mode == FR_GREY3_TRANSPARENT) return LOAD_SIZE_GED_ICON;
  if (tilesAcross > LARGE_TILES && tilesDown > LARGE_TILES) return LOAD_SIZE_HUGE;
  return LOAD_SIZE_READABLE;
}

const char* ModeRemarkFor(FrMode mode) {
  switch (mode) {
    case FR_MONO2: return LOAD_MODE_0;
    case FR_GREY4: return LOAD_MODE_1;
    case FR_GREY3_TRANSPARENT: return LOAD_MODE_2;
    case FR_COLOUR16_PLANAR: return LOAD_MODE_4;
    case FR_COLOUR16_PACKED: return LOAD_MODE_5;
    case FR_COLOUR15_TRANSPARENT_PLANAR: return LOAD_MODE_6;
    case FR_COLOUR15_TRANSPARENT_PACKED: return LOAD_MODE_7;
  }
  return nullptr;
}

// Copies the terminator too, so `out` is a complete string after each call and the next call
// overwrites that NUL. Nothing here checks the room left.
void Append(RemarkBuffer& out, size_t& used, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(out + used, text, length + 1);
  used += length;
}

}  // namespace

bool ComposeLoadRemark(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode, RemarkBuffer& out) {
  out[0] = '\0';
  // Looked up before anything is appended, so a refused mode leaves the empty text set above.
  const char* modeRemark = ModeRemarkFor(mode);
  if (modeRemark == nullptr) return false;
  size_t used = 0;
  Append(out, used, LOAD_REMARK_OPENING);
  // Mode 7's remark carries its own exchange between the two characters.
  if (mode != FR_COLOUR15_TRANSPARENT_PACKED) {
    Append(out, used, LOAD_SIZE_LEAD_IN);
    Append(out, used, SizeRemarkFor(tilesAcross, tilesDown, mode));
    Append(out, used, LOAD_SIZE_CLOSE);
  }
  Append(out, used, modeRemark);
  return true;
}

void ComposeBrokenFileRemark(const char* path, RemarkBuffer& out) {
  if (path == nullptr) path = "";
  // What the template leaves of the buffer without its "%s" is the room for the path (with NUL).
  const size_t pathRoom = REMARK_BUFFER_SIZE - (std::strlen(BROKEN_FILE_TEMPLATE) - 2);
  char escaped[REMARK_BUFFER_SIZE];
  size_t used = 0;
  for (size_t at = 0; path[at] != '\0';) {
    const unsigned char c = static_cast<unsigned char>(path[at]);
    // A double-byte character goes whole, whatever its second byte; a lone backslash doubled.
    const bool doubleByte = IsSjisLeadByte(c) && path[at + 1] != '\0';
    // A lead byte that ends the path counts as a single byte; taking two would step over the
    // terminator.
    const size_t taken = doubleByte ? 2 : 1;
    const size_t written = (!doubleByte && c == BACKSLASH) ? 2 : taken;
    // The whole unit is tested before it is copied, and >= keeps a byte for the NUL: with room 10
    // and 8 used, a doubled backslash stops the loop but a single byte still fits.
    if (used + written >= pathRoom) break;
    if (doubleByte || c != BACKSLASH) {
      std::memcpy(escaped + used, path + at, taken);
    } else {
      escaped[used] = escaped[used + 1] = '\\';
    }
    used += written;
    at += taken;
  }
  escaped[used] = '\0';
  // The path goes in as an argument, so a percent sign in it is plain text.
  std::snprintf(out, sizeof out, BROKEN_FILE_TEMPLATE, escaped);
}

void SstpLoadRemarks::SendLoadRemark(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode) {
  RemarkBuffer remark;
  if (ComposeLoadRemark(tilesAcross, tilesDown, mode, remark)) SstpNotify(FRLOAD_NAME, remark);
}

void SstpLoadRemarks::SendBrokenFileRemark(const char* path) {
  RemarkBuffer remark;
  ComposeBrokenFileRemark(path, remark);
  SstpNotify(FRLOAD_NAME, remark);
}

}  // namespace fr
