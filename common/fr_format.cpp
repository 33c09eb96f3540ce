#include "fr_format.h"

namespace fr {

void PackRow(FrMode mode, const uint8_t pixels[8], uint8_t out[4]) {
  const FrModeTraits& traits = TraitsOf(mode);
  if (traits.packed) {
    for (int k = 0; k < 4; ++k)
      out[k] = static_cast<uint8_t>((pixels[2 * k] & 0xF) << 4 | (pixels[2 * k + 1] & 0xF));
    return;
  }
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

}  // namespace fr
