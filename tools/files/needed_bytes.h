// How much of an input file its reader can need, known from its first bytes, so that what
// follows (padding after a PNG file's IEND chunk, say) is never read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fr::tools {

constexpr size_t NEEDED_UNKNOWN = SIZE_MAX;

// The length through a PNG file's IEND chunk, when `bytes` holds the file's start up to and
// beyond it; NEEDED_UNKNOWN otherwise (not yet known, not a PNG file, chunks that do not
// add up: the whole file is then read, and the reader says what is wrong). `walked` keeps
// where the walk over the chunks got to, for the next call as more bytes arrive (0 at first).
size_t NeededBytes(const uint8_t* bytes, size_t size, size_t& walked);

// Fills up to `room` bytes of `block` from an input, fewer only at its end, `got` saying how
// many; false when the read failed.
using ReadBlock = std::function<bool(uint8_t* block, size_t room, size_t& got)>;

enum class InputRead { Read, Failed, TooLarge };

// Reads an input through `readBlock` to its end, or only as far as its reader can need
// (NeededBytes), in blocks, so that memory grows with what is read and not with what the file
// claims; more than `limit` bytes is TooLarge. `expected` reserves room when known.
InputRead ReadNeeded(const ReadBlock& readBlock, size_t expected, size_t limit,
                     std::vector<uint8_t>& bytes);

// The refusals of an input over its limit, the same on every platform.
std::string FileTooLarge(uint64_t length, size_t limit);
std::string InputTooLarge(size_t limit);
std::string FileGrewTooLarge(size_t limit);  // a file that grew past its limit as it was read

}  // namespace fr::tools
