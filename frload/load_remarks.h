// What the import tells the mascot about a file: a remark on every accepted file, and one on a
// file whose length disagrees with its header.
#pragma once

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

}  // namespace fr
