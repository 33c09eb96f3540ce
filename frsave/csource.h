// The C-source output: the tiles as a C header laid out by the "format" template that the
// user keeps beside the destination.
#pragma once

#include <cstdint>

#include "encode.h"
#include "sjis_path.h"

namespace fr {

// The names derived from the destination: the template drive + folder + "format", the header
// drive + folder + base name + ".h", and the base name that the template receives.
struct CSourcePaths {
  char templatePath[PATH_LIMIT];
  char outputPath[PATH_LIMIT];
  char baseName[PATH_LIMIT];
};

// False when the destination, one of its parts or a derived path does not fit PATH_LIMIT.
// `rules`: how the destination splits (the plug-ins' Windows paths, or native POSIX paths).
bool ComposeCSourcePaths(const char* path, CSourcePaths& paths,
                         PathRules rules = PathRules::ShiftJis);

// The C type of one tile row: "char", "short" or "long".
const char* ElementTypeName(ElementKind kind);

// Writes drive + folder + base name + ".h" from the template drive + folder + "format", the
// tiles taken from `workBuffer` (which stays the caller's). The header replaces an earlier one
// only once it is complete.
EncodeStatus WriteCSource(const char* path, const uint8_t* workBuffer, uint32_t padW,
                          uint32_t padH, ElementKind kind, Platform& platform,
                          PathRules rules = PathRules::ShiftJis);

}  // namespace fr
