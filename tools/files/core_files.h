// The files of the core's calls in a tool: what the core writes stays in memory, for the
// tool to deliver to its destinations once every check has passed (or to standard output);
// what it reads comes from the real files, or from bytes the tool already holds under a name
// (standard input). No scratch file is ever made.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform.h"
#include "tool_files.h"

namespace fr::tools {

class CoreFiles : public Platform {
 public:
  // Reads of `name` give `bytes`.
  void Hold(const std::string& name, std::vector<uint8_t> bytes);
  // The bytes that a committed write to `name` left, taken out; empty when there were none.
  std::vector<uint8_t> Take(const std::string& name);

  FR_PLATFORM_OVERRIDES

 private:
  struct File;
  File* Mine(PlatformFile* file) const;

  ToolPlatform real_;
  std::map<std::string, std::vector<uint8_t>> held_;
  std::map<std::string, std::vector<uint8_t>> written_;
  std::set<File*> open_;
};

}  // namespace fr::tools
