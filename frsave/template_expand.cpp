#include "template_expand.h"

#include <cstdio>
#include <cstring>

namespace fr {

namespace {

// What the template's arguments are, position by position: the one table of them.
enum class Argument { BaseName, TilesAcross, TilesDown, ElementType };
constexpr Argument ARGUMENTS[] = {Argument::BaseName,  Argument::TilesAcross,
                                  Argument::BaseName,  Argument::TilesDown,
                                  Argument::ElementType, Argument::BaseName};
constexpr int ARGUMENT_COUNT = sizeof ARGUMENTS / sizeof ARGUMENTS[0];

enum class ArgumentKind { String, Integer };

// `position` counts from 1, as printf's positions do.
Argument ArgumentAt(int position) { return ARGUMENTS[position - 1]; }

ArgumentKind KindAt(int position) {
  const Argument argument = ArgumentAt(position);
  return argument == Argument::TilesAcross || argument == Argument::TilesDown
             ? ArgumentKind::Integer
             : ArgumentKind::String;
}

// Length modifiers as they read in C and in the Windows run-time. Only the ones of 8, 16 and
// 32 bits on the 32-bit target are expanded.
enum class LengthModifier { None, Bits8, Bits16, Bits32, Other };

struct Conversion {
  bool leftAlign = false;  // -
  bool plusSign = false;   // +
  bool spaceSign = false;  // space
  bool alternate = false;  // #
  bool zeroPad = false;    // 0
  bool fromArgument = false;  // a * for the width or the precision
  uint32_t width = 0;
  bool hasPrecision = false;
  uint32_t precision = 0;
  LengthModifier modifier = LengthModifier::None;
  char letter = 0;
};

class Output {
 public:
  Output(char* out, size_t capacity) : out_(out), capacity_(capacity) {}
  void Put(const char* bytes, size_t count) {
    const size_t room = capacity_ - used_;
    if (count > room) count = room;
    std::memcpy(out_ + used_, bytes, count);
    used_ += count;
  }
  void PutRepeated(char c, size_t count) {
    for (size_t i = 0; i < count && used_ < capacity_; ++i) out_[used_++] = c;
  }
  size_t used() const { return used_; }

 private:
  char* out_;
  size_t capacity_;
  size_t used_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from text[at], saturating well above any limit that is tested against.
uint32_t ReadNumber(const char* text, size_t length, size_t& at) {
  uint32_t value = 0;
  while (at < length && IsDigit(text[at])) {
    if (value <= 100000000) value = value * 10 + static_cast<uint32_t>(text[at] - '0');
    ++at;
  }
  return value;
}

bool StartsWith(const char* text, size_t length, size_t at, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return length - at >= n && std::memcmp(text + at, prefix, n) == 0;
}

LengthModifier ReadModifier(const char* text, size_t length, size_t& at) {
  struct Known {
    const char* spelling;
    LengthModifier modifier;
  };
  // Longest spellings first, so that hh is not read as h.
  static const Known known[] = {
      {"hh", LengthModifier::Bits8},  {"h", LengthModifier::Bits16},
      {"ll", LengthModifier::Other},  {"l", LengthModifier::Bits32},
      {"I64", LengthModifier::Other}, {"I32", LengthModifier::Bits32},
      {"I", LengthModifier::Other},   {"j", LengthModifier::Other},
      {"z", LengthModifier::Other},   {"t", LengthModifier::Other},
      {"L", LengthModifier::Other},   {"q", LengthModifier::Other},
      {"w", LengthModifier::Other},
  };
  for (const Known& k : known) {
    if (StartsWith(text, length, at, k.spelling)) {
      at += std::strlen(k.spelling);
      return k.modifier;
    }
  }
  return LengthModifier::None;
}

// The letters that end a conversion and take an argument, in C and in the Windows run-time.
bool IsConversionLetter(char c) {
  return c != '\0' && std::strchr("diouxXcsnpeEfFgGaACSZ", c) != nullptr;
}

bool IsIntegerLetter(char c) { return c != '\0' && std::strchr("diouxXc", c) != nullptr; }

// Parses the conversion whose percent sign is at text[start]. On success `end` is one past
// its letter; false when what follows is no complete conversion (`end` is then where the
// parse stopped).
bool ParseConversion(const char* text, size_t length, size_t start, Conversion& conversion,
                     size_t& end) {
  size_t at = start + 1;
  for (; at < length; ++at) {
    const char c = text[at];
    if (c == '-') conversion.leftAlign = true;
    else if (c == '+') conversion.plusSign = true;
    else if (c == ' ') conversion.spaceSign = true;
    else if (c == '#') conversion.alternate = true;
    else if (c == '0') conversion.zeroPad = true;
    else break;
  }
  if (at < length && text[at] == '*') {
    conversion.fromArgument = true;
    ++at;
  } else {
    conversion.width = ReadNumber(text, length, at);
  }
  if (at < length && text[at] == '.') {
    ++at;
    conversion.hasPrecision = true;
    if (at < length && text[at] == '*') {
      conversion.fromArgument = true;
      ++at;
    } else {
      conversion.precision = ReadNumber(text, length, at);
    }
  }
  conversion.modifier = ReadModifier(text, length, at);
  end = at;
  if (at >= length || !IsConversionLetter(text[at])) return false;
  conversion.letter = text[at];
  end = at + 1;
  return true;
}

bool Expandable(const Conversion& conversion, int position) {
  if (position > ARGUMENT_COUNT || conversion.fromArgument) return false;
  if (conversion.width > TEMPLATE_FIELD_LIMIT || conversion.precision > TEMPLATE_FIELD_LIMIT)
    return false;
  if (KindAt(position) == ArgumentKind::String)
    return conversion.letter == 's' && conversion.modifier == LengthModifier::None;
  return IsIntegerLetter(conversion.letter) && conversion.modifier != LengthModifier::Other;
}

// %s as printf writes it: at most `precision` bytes, padded with blanks to the width.
void WriteString(const Conversion& conversion, const char* value, Output& output) {
  size_t length = 0;
  while (value[length] != '\0' && (!conversion.hasPrecision || length < conversion.precision))
    ++length;
  const size_t pad = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.leftAlign) output.PutRepeated(' ', pad);
  output.Put(value, length);
  if (conversion.leftAlign) output.PutRepeated(' ', pad);
}

// An integer conversion through snprintf, with a format of our own making that holds only the
// parsed flags, width and precision that C defines for the letter. The length modifier is
// applied here, so that the value passed is always a plain int or unsigned int.
void WriteInteger(const Conversion& conversion, uint32_t value, Output& output) {
  const char letter = conversion.letter;
  const bool isSigned = letter == 'd' || letter == 'i';
  const bool isChar = letter == 'c';
  const bool isRadix = letter == 'o' || letter == 'x' || letter == 'X';

  char format[32];
  size_t n = 0;
  format[n++] = '%';
  if (conversion.leftAlign) format[n++] = '-';
  if (isSigned && conversion.plusSign) format[n++] = '+';
  if (isSigned && conversion.spaceSign) format[n++] = ' ';
  if (isRadix && conversion.alternate) format[n++] = '#';
  if (!isChar && conversion.zeroPad) format[n++] = '0';
  if (conversion.width > 0)
    n += static_cast<size_t>(std::snprintf(format + n, sizeof format - n, "%u", conversion.width));
  if (!isChar && conversion.hasPrecision)
    n += static_cast<size_t>(
        std::snprintf(format + n, sizeof format - n, ".%u", conversion.precision));
  format[n++] = letter;
  format[n] = '\0';

  char text[TEMPLATE_FIELD_LIMIT + 16];
  int written;
  if (isChar) {
    written = std::snprintf(text, sizeof text, format, static_cast<int>(value & 0xFF));
  } else if (isSigned) {
    int number = static_cast<int32_t>(value);
    if (conversion.modifier == LengthModifier::Bits8) number = static_cast<int8_t>(value);
    if (conversion.modifier == LengthModifier::Bits16) number = static_cast<int16_t>(value);
    written = std::snprintf(text, sizeof text, format, number);
  } else {
    unsigned number = value;
    if (conversion.modifier == LengthModifier::Bits8) number = static_cast<uint8_t>(value);
    if (conversion.modifier == LengthModifier::Bits16) number = static_cast<uint16_t>(value);
    written = std::snprintf(text, sizeof text, format, number);
  }
  if (written < 0) return;
  // %c of a zero value writes a zero byte, so the count is used, not the string's length.
  output.Put(text, static_cast<size_t>(written) < sizeof text ? static_cast<size_t>(written)
                                                               : sizeof text - 1);
}

}  // namespace

size_t ExpandTemplate(const char* text, size_t length, const TemplateArgs& args, char* out,
                      size_t capacity) {
  if (length > TEMPLATE_TEXT_LIMIT) length = TEMPLATE_TEXT_LIMIT;
  if (const void* zero = std::memchr(text, '\0', length))
    length = static_cast<size_t>(static_cast<const char*>(zero) - text);

  Output output(out, capacity);
  int position = 0;  // argument positions taken so far
  size_t at = 0;
  while (at < length) {
    if (text[at] != '%') {
      output.Put(text + at, 1);
      ++at;
      continue;
    }
    if (at + 1 < length && text[at + 1] == '%') {
      output.Put("%", 1);
      at += 2;
      continue;
    }
    Conversion conversion;
    size_t end = at;
    if (!ParseConversion(text, length, at, conversion, end)) {
      // No conversion: the percent sign and what was read after it stand as text, and the
      // byte that stopped the parse is looked at afresh.
      output.Put(text + at, end - at);
      at = end;
      continue;
    }
    ++position;
    if (!Expandable(conversion, position)) {
      output.Put(text + at, end - at);
    } else {
      switch (ArgumentAt(position)) {
        case Argument::BaseName: WriteString(conversion, args.baseName, output); break;
        case Argument::ElementType: WriteString(conversion, args.elementType, output); break;
        case Argument::TilesAcross: WriteInteger(conversion, args.tilesAcross, output); break;
        case Argument::TilesDown: WriteInteger(conversion, args.tilesDown, output); break;
      }
    }
    at = end;
  }
  return output.used();
}

}  // namespace fr
