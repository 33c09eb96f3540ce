// What an FR file holds and whether a reader accepts it, told field by field for people. The
// verdict follows the import's own order: signature, mode, then the exact length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fr_format.h"

namespace fr::tools {

// Enough of the file's start for every field: header and colour palette.
constexpr size_t FR_REPORT_HEAD_BYTES = FR_HEADER_SIZE + FR_PALETTE_SIZE;

// The verdict of the import's test of a file (CheckFrFile).
using FrVerdict = FrFileCheck;

// The codes of every FR mode, as a list for messages: "0, 1, 2, 4, 5, 6, 7".
std::string FrModeCodes();

struct FrReport {
  uint8_t header[FR_HEADER_SIZE];  // bytes the file lacks read as 0, as the import reads them
  uint8_t palette[FR_PALETTE_SIZE];
  size_t paletteBytes;  // how many palette bytes the file holds (modes 4-7)
  uint64_t actualLength;
  uint32_t expectedLength;  // when the mode is an FR mode
  FrVerdict verdict;

  uint8_t mode() const { return header[FR_OFFSET_MODE]; }
  uint8_t tilesAcross() const { return header[FR_OFFSET_TILES_ACROSS]; }
  uint8_t tilesDown() const { return header[FR_OFFSET_TILES_DOWN]; }
};

// `head` holds the first `headBytes` bytes of a file that is `fileLength` bytes long.
FrReport DescribeFr(const uint8_t* head, size_t headBytes, uint64_t fileLength);

// "three grey levels and transparent" and so on; "not an FR mode" for 3 and above 7.
const char* FrModeName(unsigned mode);

// The field-by-field text of `frconv info`, each line ended by a line feed.
std::string FormatFrReport(const FrReport& report, const std::string& name);
// One line: "mode 4 (16 colours, bit planes), 8 x 4 tiles, 1072 bytes: valid" and the like.
std::string SummariseFrReport(const FrReport& report);

}  // namespace fr::tools
