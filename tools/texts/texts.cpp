#include "texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fr::tools {
namespace {

// Pieces are matched shortest first; a message of the catalogue inside another goes no deeper
// than this.
constexpr int NESTING_MAX = 4;

// What has been tried within one message: a piece is translated at most once.
using Tried = std::map<std::string, std::pair<bool, std::string>>;

bool Translate(const std::string& message, std::string& out, int depth, Tried& tried);

bool IsWildcard(const char* at) {
  return std::strncmp(at, "{}", 2) == 0 || std::strncmp(at, "{*}", 3) == 0 ||
         std::strncmp(at, "{#}", 3) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `message` from `m` is `pattern` from `p`, with the pieces of its wildcards added to
// `pieces` (translated for {*}).
bool Match(const char* pattern, const std::string& message, size_t m,
           std::vector<std::string>& pieces, int depth, Tried& tried) {
  while (*pattern != '\0' && !IsWildcard(pattern)) {
    if (m >= message.size() || message[m] != *pattern) return false;
    ++pattern;
    ++m;
  }
  if (*pattern == '\0') return m == message.size();
  const bool nested = pattern[1] == '*';
  const bool number = pattern[1] == '#';
  const char* rest = pattern + (nested || number ? 3 : 2);
  for (size_t end = m + 1; end <= message.size(); ++end) {
    // A number is digits alone.
    if (number && !IsDigit(message[end - 1])) return false;
    // The text after the piece must begin as the pattern goes on.
    if (*rest != '\0' && !IsWildcard(rest) && (end >= message.size() || message[end] != *rest))
      continue;
    std::string piece = message.substr(m, end - m);
    if (nested) {
      std::string translated;
      if (!Translate(piece, translated, depth + 1, tried)) continue;
      piece = translated;
    }
    pieces.push_back(piece);
    if (Match(rest, message, end, pieces, depth, tried)) return true;
    pieces.pop_back();
  }
  return false;
}

// The Japanese of a pattern, with {N} the Nth piece.
std::string Compose(const char* japanese, const std::vector<std::string>& pieces) {
  std::string out;
  for (const char* at = japanese; *at != '\0'; ++at) {
    if (at[0] == '{' && at[1] >= '1' && at[1] <= '9' && at[2] == '}') {
      const size_t index = size_t(at[1] - '1');
      if (index < pieces.size()) out += pieces[index];
      at += 2;
      continue;
    }
    out += *at;
  }
  return out;
}

// Whether the pattern's fixed texts all stand in `message`, in their order, the first at its
// start and the last at its end where the pattern begins or ends with one: most patterns are
// ruled out by this alone, before a long message from outside (a sender's name, a file name)
// is cut into pieces.
bool MayMatch(const char* pattern, const std::string& message) {
  size_t from = 0;
  std::string literal;
  for (const char* at = pattern;; ++at) {
    if (*at == '\0' || IsWildcard(at)) {
      if (!literal.empty()) {
        const bool first = at - literal.size() == pattern;
        const bool last = *at == '\0';
        if (first && message.compare(0, literal.size(), literal) != 0) return false;
        if (last)
          return message.size() >= from + literal.size() &&
                 message.compare(message.size() - literal.size(), literal.size(), literal) == 0;
        const size_t found = message.find(literal, from);
        if (found == std::string::npos) return false;
        from = found + literal.size();
        literal.clear();
      }
      if (*at == '\0') return true;
      at += at[1] == '}' ? 1 : 2;
      continue;
    }
    literal += *at;
  }
}

bool Translate(const std::string& message, std::string& out, int depth, Tried& tried) {
  if (depth > NESTING_MAX || message.empty()) return false;
  const auto known = tried.find(message);
  if (known != tried.end()) {
    out = known->second.second;
    return known->second.first;
  }
  bool found = false;
  for (size_t i = 0; i < JAPANESE_TEXT_COUNT && !found; ++i) {
    if (!MayMatch(JAPANESE_TEXTS[i].english, message)) continue;
    std::vector<std::string> pieces;
    if (!Match(JAPANESE_TEXTS[i].english, message, 0, pieces, depth, tried)) continue;
    out = Compose(JAPANESE_TEXTS[i].japanese, pieces);
    found = true;
  }
  tried[message] = {found, found ? out : std::string()};
  return found;
}

bool BeginsWithJa(const char* value) { return value != nullptr && std::strncmp(value, "ja", 2) == 0; }

}  // namespace

Language UserLanguage() {
  if (const char* chosen = std::getenv("FRCONV_LANG"); chosen != nullptr && *chosen != '\0')
    return BeginsWithJa(chosen) ? Language::Japanese : Language::English;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return BeginsWithJa(value) ? Language::Japanese : Language::English;
  }
#ifdef _WIN32
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese
                                                                    : Language::English;
#else
  return Language::English;
#endif
}

std::string Localized(const std::string& message, Language language) {
  if (language == Language::English) return message;
  std::string out;
  Tried tried;
  if (Translate(message, out, 0, tried)) return out;
  if (const char* log = std::getenv("FRCONV_UNTRANSLATED_LOG"); log != nullptr && *log != '\0') {
    if (FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%s\n", message.c_str());
      std::fclose(file);
    }
  }
  return message;
}

}  // namespace fr::tools
