// What the import tells the mascot about a file: a remark on every accepted file, and one on a
// file whose length disagrees with its header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fr_format.h"

namespace fr {

class LoadRemarks {
 public:
  virtual ~LoadRemarks() = default;
  // An accepted file, once its bitmap is set up and before its tiles are read.
  virtual void SendLoadRemark(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode) {
    (void)tilesAcross, (void)tilesDown, (void)mode;
  }
  // A file that passed the signature and mode tests but has the wrong length; it is closed.
  virtual void SendBrokenFileRemark(const char* path) { (void)path; }
};

// A remark is built in a fixed buffer of this many bytes, terminator included.
constexpr size_t REMARK_BUFFER_SIZE = 1024;
using RemarkBuffer = char[REMARK_BUFFER_SIZE];

// The load remark for a picture of `tilesAcross` x `tilesDown` tiles in `mode`. False, with an
// empty text, for a code that is no FR mode (3, or above 7): such a file is never accepted.
bool ComposeLoadRemark(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode, RemarkBuffer& out);

// The broken-file remark naming `path`, each backslash of the path doubled so that the mascot
// shows it instead of reading a tag. A path too long for the buffer is cut after its last whole
// character that fits (a doubled backslash and a double-byte character are never split).
void ComposeBrokenFileRemark(const char* path, RemarkBuffer& out);

// The remarks sent to the mascot through SstpNotify, in the import plug-in's name.
class SstpLoadRemarks : public LoadRemarks {
 public:
  void SendLoadRemark(uint8_t tilesAcross, uint8_t tilesDown, FrMode mode) override;
  void SendBrokenFileRemark(const char* path) override;
};

}  // namespace fr
