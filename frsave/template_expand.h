// The opening text of a C header: the user's "format" template, a printf-style format with six
// arguments. The template comes from outside, so it is never handed to a printf function: each
// conversion is parsed here, and only those that fit the argument at their position are
// formatted; everything else is copied as written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sjis_path.h"

namespace fr {

// Only this much of a template is used; the text ends earlier at its first zero byte.
constexpr size_t TEMPLATE_TEXT_LIMIT = 998;
// The cleared buffer the template is read into: the text and two zero bytes after it, so that
// it always ends inside the buffer.
constexpr size_t TEMPLATE_BUFFER_SIZE = TEMPLATE_TEXT_LIMIT + 2;
static_assert(TEMPLATE_BUFFER_SIZE == 1000);
// Widths and precisions above this are not expanded: one conversion could otherwise write
// gigabytes into the header.
constexpr uint32_t TEMPLATE_FIELD_LIMIT = 1024;
// The most that any template can expand to, with strings shorter than PATH_LIMIT: every
// template byte copied, and six conversions as wide as the field limit allows (plus a sign or
// a 0x prefix).
constexpr size_t TEMPLATE_OUTPUT_LIMIT = TEMPLATE_TEXT_LIMIT + 6 * (TEMPLATE_FIELD_LIMIT + 2);
static_assert(PATH_LIMIT <= TEMPLATE_FIELD_LIMIT);

// The six arguments: 1 base name, 2 tilesAcross, 3 base name, 4 tilesDown, 5 element type,
// 6 base name.
struct TemplateArgs {
  const char* baseName;
  uint32_t tilesAcross;
  uint32_t tilesDown;
  const char* elementType;  // "char", "short" or "long"
};

// Expands the template bytes `text` (the first TEMPLATE_TEXT_LIMIT at most, up to the first
// zero byte) into `out`. Returns the count of bytes written, never more than `capacity`;
// output beyond `capacity` is dropped (TEMPLATE_OUTPUT_LIMIT is always enough for strings
// shorter than PATH_LIMIT). Depends on nothing but its arguments.
size_t ExpandTemplate(const char* text, size_t length, const TemplateArgs& args, char* out,
                      size_t capacity);

}  // namespace fr
