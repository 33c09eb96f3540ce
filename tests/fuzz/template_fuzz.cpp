// The "format" template expansion on arbitrary templates and arguments. Template, arguments
// and output live in heap blocks of exactly their size, so that AddressSanitizer sees any read
// or write out of bounds. The output is compared byte for byte with a second expansion made
// here from the rules alone: the template is cut into conversions independently, the ones that
// fit their argument go through the C library's own printf with the conversion as written, and
// every other one (%n, a * width or precision, a wrong type, a 64-bit or floating conversion,
// a seventh argument) must stand in the output unchanged.
//
// Input: a word for the output capacity (bit 15 clear: the full limit), tilesAcross and
// tilesDown as 32-bit words, a byte choosing the element type name (above 2: a text from the
// input), the base name as a text, then the template bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "template_expand.h"

namespace {

using fr::fuzz::ExactCopy;

constexpr int ARGUMENTS = 6;
constexpr uint32_t FIELD_LIMIT = 1024;

struct Token {
  size_t end = 0;  // one past the conversion letter
  bool star = false;
  uint64_t width = 0;
  uint64_t precision = 0;
  std::string modifier;
  char letter = 0;
};

// A complete conversion at text[start] (a percent sign): flags, width, precision, length
// modifier and a letter of C or of the Windows run-time.
bool MatchConversion(const std::string& text, size_t start, Token& token) {
  size_t at = start + 1;
  auto digits = [&](uint64_t& value) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (value < 1000000) value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
    }
  };
  while (at < text.size() && std::strchr("-+ #0", text[at]) != nullptr && text[at] != '\0') ++at;
  if (at < text.size() && text[at] == '*') {
    token.star = true;
    ++at;
  } else {
    digits(token.width);
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (at < text.size() && text[at] == '*') {
      token.star = true;
      ++at;
    } else {
      digits(token.precision);
    }
  }
  for (const char* modifier : {"hh", "h", "ll", "l", "I64", "I32", "I", "j", "z", "t", "L", "q", "w"}) {
    if (text.compare(at, std::strlen(modifier), modifier) == 0) {
      token.modifier = modifier;
      at += token.modifier.size();
      break;
    }
  }
  if (at >= text.size() || std::strchr("diouxXcsnpeEfFgGaACSZ", text[at]) == nullptr) return false;
  token.letter = text[at];
  token.end = at + 1;
  return true;
}

bool IntegerPosition(int position) { return position == 2 || position == 4; }

bool Expands(const Token& token, int position) {
  if (position > ARGUMENTS || token.star || token.letter == 'n') return false;
  if (token.width > FIELD_LIMIT || token.precision > FIELD_LIMIT) return false;
  if (!IntegerPosition(position)) return token.letter == 's' && token.modifier.empty();
  const bool fitsInt = token.modifier.empty() || token.modifier == "hh" || token.modifier == "h" ||
                       token.modifier == "l" || token.modifier == "I32";
  return fitsInt && std::strchr("diouxXc", token.letter) != nullptr;
}

// The conversion as written, through snprintf. On the 32-bit target l and I32 are the width
// of int already; natively they are dropped so that the argument matches.
std::string Printf(const std::string& conversion, const Token& token, int position,
                   const fr::TemplateArgs& args) {
  std::string format = conversion;
  char buffer[2 * FIELD_LIMIT + 64];
  int n;
  if (!IntegerPosition(position)) {
    n = std::snprintf(buffer, sizeof buffer, format.c_str(),
                      position == 5 ? args.elementType : args.baseName);
  } else {
    const uint32_t value = position == 2 ? args.tilesAcross : args.tilesDown;
    if (token.modifier == "l" || token.modifier == "I32" || token.letter == 'c')
      format.erase(format.size() - 1 - token.modifier.size(), token.modifier.size());
    if (token.letter == 'd' || token.letter == 'i' || token.letter == 'c')
      n = std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(static_cast<int32_t>(value)));
    else
      n = std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<unsigned>(value));
  }
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) < sizeof buffer);
  return std::string(buffer, static_cast<size_t>(n));
}

std::string ExpectedExpansion(const std::vector<uint8_t>& bytes, const fr::TemplateArgs& args) {
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                      bytes.size() < 998 ? bytes.size() : 998));
  text = text.substr(0, text.find('\0'));
  std::string out;
  int position = 0;
  for (size_t at = 0; at < text.size();) {
    if (text[at] != '%') {
      out += text[at++];
    } else if (at + 1 < text.size() && text[at + 1] == '%') {
      out += '%';
      at += 2;
    } else {
      Token token;
      if (!MatchConversion(text, at, token)) {
        out += text[at++];
        continue;
      }
      ++position;
      const std::string conversion = text.substr(at, token.end - at);
      out += Expands(token, position) ? Printf(conversion, token, position, args) : conversion;
      at = token.end;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::fuzz::FuzzInput input(data, size);
  const uint16_t capacityWord = input.Word();
  const size_t capacity = capacityWord & 0x8000
                              ? (capacityWord & 0x7FFF) % (fr::TEMPLATE_OUTPUT_LIMIT + 1)
                              : fr::TEMPLATE_OUTPUT_LIMIT;
  const uint32_t tilesAcross = input.Long();
  const uint32_t tilesDown = input.Long();
  const uint8_t typeChoice = input.Byte();
  static const char* const typeNames[] = {"char", "short", "long"};
  // The strings the writer passes are shorter than the path limit.
  const std::string elementType =
      typeChoice < 3 ? typeNames[typeChoice] : input.Text(fr::PATH_LIMIT - 1);
  const std::string baseName = input.Text(fr::PATH_LIMIT - 1);
  const std::vector<uint8_t> templateBytes = input.Rest();

  const auto baseCopy = ExactCopy(baseName);
  const auto typeCopy = ExactCopy(elementType);
  const fr::TemplateArgs args{baseCopy.get(), tilesAcross, tilesDown, typeCopy.get()};
  std::unique_ptr<char[]> text(new char[templateBytes.size()]);
  if (!templateBytes.empty()) std::memcpy(text.get(), templateBytes.data(), templateBytes.size());
  std::unique_ptr<char[]> out(new char[capacity]);

  const size_t written = fr::ExpandTemplate(text.get(), templateBytes.size(), args, out.get(), capacity);
  FUZZ_CHECK(written <= capacity);

  const std::string expected = ExpectedExpansion(templateBytes, args);
  // The limit holds every expansion whole; a smaller room keeps the expansion's beginning.
  if (capacity == fr::TEMPLATE_OUTPUT_LIMIT) FUZZ_CHECK(expected.size() <= capacity);
  const size_t kept = expected.size() < capacity ? expected.size() : capacity;
  FUZZ_CHECK(written == kept);
  FUZZ_CHECK(std::memcmp(out.get(), expected.data(), kept) == 0);
  return 0;
}
