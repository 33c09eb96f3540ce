// A command's options as a table, read by getopt_long.
#include "frconv_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

namespace fr::tools {

Option Flag(const char* name, char letter, bool& flag, bool value) {
  return {name, letter, false, [&flag, value](const char*) {
            flag = value;
            return std::string();
          }};
}

Option Text(const char* name, char letter, std::string& text) {
  return {name, letter, true, [&text](const char* value) {
            text = value;
            return std::string();
          }};
}

std::string RangeProblem(const std::string& command, const char* name, long low, long high,
                         const char* what) {
  return command + ": --" + name + " takes " + std::to_string(low) + " to " +
         std::to_string(high) + (*what != '\0' ? " " : "") + what;
}

bool ParseNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
  value = number;
  return true;
}

namespace {

// What was wrong with an option getopt did not take: `letter` (getopt's optopt) unknown, a
// value given to an option that takes none (`row`), an abbreviation of more than one option,
// or a long option no row has. `read` is the word it came in.
std::string UnknownOption(const std::string& command, const std::string& read, int letter,
                          const Option* row, const std::vector<Option>& options) {
  const bool isLong = read.rfind("--", 0) == 0;
  if (!isLong) return command + ": unknown option: -" + std::string(1, char(letter));
  if (row != nullptr) return command + ": --" + row->name + " takes no value";
  const std::string word = read.substr(0, read.find('='));
  std::vector<std::string> meant;
  for (const Option& o : options)
    if (std::string(o.name).rfind(word.substr(2), 0) == 0)
      meant.push_back(std::string("--") + o.name);
  if (meant.size() < 2) return command + ": unknown option: " + word;
  std::string list;
  for (size_t i = 0; i < meant.size(); ++i)
    list += (i == 0 ? "" : i + 1 == meant.size() ? " or " : ", ") + meant[i];
  return command + ": " + word + " could be " + list;
}

}  // namespace

std::string ParseOptions(const std::string& command, int argc, char** argv,
                         const std::vector<Option>& options) {
  // An option's number in getopt's answer: its letter, or past every letter its row.
  constexpr int ROW = 256;
  std::string letters = ":";  // ':' first: a missing value is told apart from an unknown option
  std::vector<option> longOptions;
  for (size_t row = 0; row < options.size(); ++row) {
    const Option& o = options[row];
    const int answer = o.letter != 0 ? o.letter : ROW + int(row);
    longOptions.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr, answer});
    if (o.letter != 0) letters += std::string(1, o.letter) + (o.takesValue ? ":" : "");
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  const auto rowOf = [&](int answer) -> const Option* {
    if (answer == 0) return nullptr;  // getopt's optopt for a word no option has
    if (answer >= ROW)
      return size_t(answer - ROW) < options.size() ? &options[answer - ROW] : nullptr;
    for (const Option& o : options)
      if (o.letter == answer) return &o;
    return nullptr;
  };
  for (int c; (c = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr)) != -1;) {
    if (c == ':') {
      const Option* o = rowOf(optopt);
      return command + ": --" + (o != nullptr ? o->name : "?") + " needs a value";
    }
    const Option* o = c == '?' ? nullptr : rowOf(c);
    if (o == nullptr)
      return UnknownOption(command, argv[optind - 1], optopt, rowOf(optopt), options);
    std::string problem = o->take(optarg);
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace fr::tools
