// How much of an input file its reader can need, known from its first bytes, so that what
// follows (padding after a PNG file's IEND chunk, say) is never read into memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fr::tools {

constexpr size_t NEEDED_UNKNOWN = SIZE_MAX;

// The length through a PNG file's IEND chunk, when `bytes` holds the file's start up to and
// beyond it; NEEDED_UNKNOWN otherwise (not yet known, not a PNG file, chunks that do not
// add up: the whole file is then read, and the reader says what is wrong). `walked` keeps
// where the walk over the chunks got to, for the next call as more bytes arrive (0 at first).
size_t NeededBytes(const uint8_t* bytes, size_t size, size_t& walked);

}  // namespace fr::tools
