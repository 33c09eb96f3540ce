/*
 * Makes C identifiers from file names: CNameOf hands back what IsCName accepts and rebuilds
 * anything else byte by byte.
 */
#include "c_names.h"

namespace fr::tools {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsCName(const std::string& name) {
  if (name.empty() || IsDigit(name[0])) return false;
  for (const char c : name)
    if (!IsLetter(c) && !IsDigit(c)) return false;
  return true;
}

std::string CNameOf(const std::string& base) {
  if (IsCName(base)) return base;
  std::string name;
  for (size_t i = 0; i < base.size(); ++i) {
    const char c = base[i];
    if (IsLetter(c) || IsDigit(c)) {
      name += c;
      continue;
    }
    // One _ for a whole character: the continuation bytes of UTF-8 add none.
    name += '_';
    // A lead byte swallows its continuation bytes: é (C3 A9) gives one _, while a continuation
    // byte without a lead gets a _ of its own.
    if (static_cast<unsigned char>(c) >= 0xC0)
      while (i + 1 < base.size() && (static_cast<unsigned char>(base[i + 1]) & 0xC0) == 0x80) ++i;
  }
  if (name.empty()) return "picture";
  if (IsDigit(name[0])) name.insert(0, 1, '_');
  return name;
}

}  // namespace fr::tools
