// The C-source output: the tiles as a C header laid out by the "format" template that the
// user keeps beside the destination.
#pragma once

#include <cstdint>

#include "encode.h"

namespace fr {

// Writes drive + folder + base name + ".h" from the template drive + folder + "format".
// Frees `workBuffer` (a host block) on every path.
EncodeStatus WriteCSource(const char* path, uint8_t* workBuffer, uint32_t padW, uint32_t padH,
                          ElementKind kind, Platform& platform);

}  // namespace fr
