// Palettes that fix the order of a picture's entries (frconv --palette): a palette PNG, a
// GIMP palette (.gpl), an FR file of modes 4-7, or a text file of #RRGGBB lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "palette_mapping.h"

namespace fr::tools {

// Tells the kinds apart by their first bytes. False with the reason in `error`.
bool ReadPaletteFile(const std::string& name, const uint8_t* bytes, size_t size,
                     PaletteOrder& order, std::string& error);

// "#RRGGBB", all of the `size` bytes of `text`, as a colour; false for anything else.
bool ParseHexColour(const char* text, size_t size, RgbQuad& colour);

}  // namespace fr::tools
