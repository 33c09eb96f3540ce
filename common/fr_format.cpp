/*
 * Converts rows of eight pixels to and from their stored bytes, and the header and palette to and
 * from an FrHead. The mode governs both: its traits choose the row layout and whether shades
 * belong in the header. Checking a file parses its header first, since the expected length comes
 * from the mode and tile counts found there.
 */
#include "fr_format.h"

namespace fr {

void PackRow(FrMode mode, const uint8_t pixels[8], uint8_t out[4]) {
  const FrModeTraits& traits = TraitsOf(mode);
  // Two pixels share a byte, the left one in the high nibble: 3 then 10 gives 0x3A.
  if (traits.packed) {
    for (int k = 0; k < 4; ++k)
      out[k] = static_cast<uint8_t>((pixels[2 * k] & 0xF) << 4 | (pixels[2 * k + 1] & 0xF));
    return;
  }
  // Only bitsPerPixel bytes of `out` are written; the rest keep their contents. A leftmost pixel
  // of 5 sets bit 7 in planes 0 and 2.
  for (int plane = 0; plane < traits.bitsPerPixel; ++plane) {
    uint8_t byte = 0;
    for (int x = 0; x < 8; ++x) byte |= static_cast<uint8_t>(((pixels[x] >> plane) & 1) << (7 - x));
    out[plane] = byte;
  }
}

void UnpackRow(FrMode mode, const uint8_t* in, uint8_t pixels[8]) {
  const FrModeTraits& traits = TraitsOf(mode);
  if (traits.packed) {
    for (int x = 0; x < 8; ++x)
      pixels[x] = static_cast<uint8_t>(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0xF);
    return;
  }
  for (int x = 0; x < 8; ++x) {
    uint8_t value = 0;
    for (int plane = 0; plane < traits.bitsPerPixel; ++plane)
      value |= static_cast<uint8_t>(((in[plane] >> (7 - x)) & 1) << plane);
    pixels[x] = value;
  }
}

void WriteFrHeader(const FrHead& head, uint8_t out[FR_HEADER_SIZE]) {
  // Clearing first leaves zeros in bytes no field sets, including the shades when the mode has a
  // colour palette.
  for (size_t i = 0; i < FR_HEADER_SIZE; ++i) out[i] = 0;
  out[FR_OFFSET_SIGNATURE] = FR_SIGNATURE[0];
  out[FR_OFFSET_SIGNATURE + 1] = FR_SIGNATURE[1];
  out[FR_OFFSET_TYPE_TAG] = FR_TYPE_TAG[0];
  out[FR_OFFSET_TYPE_TAG + 1] = FR_TYPE_TAG[1];
  WriteLe16(out + FR_OFFSET_SIZE_UNITS,
            FrSizeUnits(FrFileLength(head.mode, head.tilesAcross, head.tilesDown)));
  out[FR_OFFSET_TILES_ACROSS] = head.tilesAcross;
  out[FR_OFFSET_TILES_DOWN] = head.tilesDown;
  out[FR_OFFSET_MODE] = head.mode;
  if (!TraitsOf(head.mode).hasColourPalette) {
    for (size_t i = 0; i < FR_SHADE_COUNT; ++i)
      out[FR_OFFSET_SHADES + i] = FrShadeOfGreyLevel(head.greyLevels[i]);
  }
}

void WriteFrPalette(const FrHead& head, uint8_t out[FR_PALETTE_SIZE]) {
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) WriteLe16(out + 2 * i, head.colourWords[i]);
}

FrHeaderCheck ParseFrHeader(const uint8_t in[FR_HEADER_SIZE], FrHead& head) {
  if (in[FR_OFFSET_SIGNATURE] != FR_SIGNATURE[0] || in[FR_OFFSET_SIGNATURE + 1] != FR_SIGNATURE[1])
    return FrHeaderCheck::NotFr;
  // Must precede the cast and the TraitsOf lookup. Either rejection leaves `head` untouched.
  if (!IsFrMode(in[FR_OFFSET_MODE])) return FrHeaderCheck::BadMode;
  head.tilesAcross = in[FR_OFFSET_TILES_ACROSS];
  head.tilesDown = in[FR_OFFSET_TILES_DOWN];
  head.mode = static_cast<FrMode>(in[FR_OFFSET_MODE]);
  if (!TraitsOf(head.mode).hasColourPalette) {
    for (size_t i = 0; i < FR_SHADE_COUNT; ++i)
      head.greyLevels[i] = FrGreyLevelOfShade(in[FR_OFFSET_SHADES + i]);
  }
  return FrHeaderCheck::Valid;
}

void ParseFrPalette(const uint8_t in[FR_PALETTE_SIZE], FrHead& head) {
  for (size_t i = 0; i < FR_PALETTE_ENTRIES; ++i) head.colourWords[i] = ReadLe16(in + 2 * i);
}

FrFileCheck CheckFrFile(const uint8_t header[FR_HEADER_SIZE], int64_t length, FrHead& head) {
  switch (ParseFrHeader(header, head)) {
    case FrHeaderCheck::NotFr: return FrFileCheck::NotFr;
    case FrHeaderCheck::BadMode: return FrFileCheck::BadMode;
    case FrHeaderCheck::Valid: break;
  }
  // Exact match, compared in 64 bits so that a huge length isn't truncated. On WrongLength `head`
  // is already filled in.
  return length == int64_t{FrFileLength(head.mode, head.tilesAcross, head.tilesDown)}
             ? FrFileCheck::Valid
             : FrFileCheck::WrongLength;
}

}  // namespace fr
