// The tools' own file handling around the core: reading inputs without blocking or reading
// more than a picture can need, checking a destination before anything is written, writing
// a whole file in one replacement, and removing a half-written file when a signal ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

namespace fr::tools {

// No picture of at most 2040 x 2040 pixels needs a file this large, even as 32-bit BMP.
constexpr size_t PICTURE_FILE_LIMIT = size_t{32} << 20;

// The whole of a regular file of at most `limit` bytes. Anything else (a folder, a pipe, a
// device, a larger file) is refused with a reason, without blocking and without reading it.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);

// The first bytes of a regular file (up to `room`) and its length, for describing a file
// from its header alone however long it is.
bool ReadFileHead(const std::string& path, uint8_t* head, size_t room, size_t& got,
                  uint64_t& length, std::string& error);

// Whether `path` may be read as an input: a regular file, checked without blocking.
bool CheckInputFile(const std::string& path, std::string& error);

// Whether `path` may be written: it is no input (compared by device and inode, through
// symbolic links), it is a regular file or does not exist yet, it is not read-only, and it
// exists only when `mayReplace`. `warning` tells of a replacement the user may not expect.
bool CheckDestination(const std::string& path, const std::vector<std::string>& inputs,
                      bool mayReplace, std::string& error, std::string& warning);

// Writes `bytes` as the whole new content of `path` in one replacement (see CreateBeside).
bool WriteOutput(Platform& platform, const std::string& path, const std::vector<uint8_t>& bytes);

// SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary file of a write in progress, then
// end the process as the signal would have. Signals that are ignored stay ignored.
void RemoveTempFilesOnSignals();

}  // namespace fr::tools
