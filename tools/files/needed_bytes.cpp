#include "needed_bytes.h"

#include <cstring>

namespace fr::tools {

size_t NeededBytes(const uint8_t* bytes, size_t size, size_t& walked) {
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < sizeof SIGNATURE || std::memcmp(bytes, SIGNATURE, sizeof SIGNATURE) != 0)
    return NEEDED_UNKNOWN;
  // Each chunk: a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC.
  if (walked < sizeof SIGNATURE) walked = sizeof SIGNATURE;
  size_t& at = walked;
  while (at <= size && size - at >= 8) {
    const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                            uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length > 0x7FFFFFFFu) {
      at = SIZE_MAX - 8;  // no chunk is walked after one of a length beyond the format's
      return NEEDED_UNKNOWN;
    }
    const size_t end = at + 12 + size_t(length);
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return end;
    if (end > size) return NEEDED_UNKNOWN;
    at = end;
  }
  return NEEDED_UNKNOWN;
}

InputRead ReadNeeded(const ReadBlock& readBlock, size_t expected, size_t limit,
                     std::vector<uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(expected);
  uint8_t block[65536];
  size_t walked = 0;
  for (;;) {
    size_t got = 0;
    if (!readBlock(block, sizeof block, got)) return InputRead::Failed;
    if (bytes.size() + got > limit) return InputRead::TooLarge;
    bytes.insert(bytes.end(), block, block + got);
    const size_t needed = NeededBytes(bytes.data(), bytes.size(), walked);
    if (needed <= bytes.size()) {
      bytes.resize(needed);
      return InputRead::Read;
    }
    // A file that shrank as it was read is taken as it is now.
    if (got < sizeof block) return InputRead::Read;
  }
}

std::string FileTooLarge(uint64_t length, size_t limit) {
  return "the file is too large (" + std::to_string(length) + " bytes; at most " +
         std::to_string(limit) + " bytes)";
}

std::string FileGrewTooLarge(size_t limit) {
  return "the file grew past " + std::to_string(limit) + " bytes as it was read";
}

std::string InputTooLarge(size_t limit) {
  return "standard input holds more than " + std::to_string(limit) + " bytes";
}

}  // namespace fr::tools
