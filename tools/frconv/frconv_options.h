// A command's options as a table: each row names the option and says what to do with it, and
// one parser reads every command's line from its table.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fr::tools {

struct Option {
  const char* name;  // the long name, without "--"
  char letter;       // the short name, 0 where there is none
  bool takesValue;
  // Takes the option (its value, or nullptr); "" or the usage error to report.
  std::function<std::string(const char* value)> take;
};

// An option without a value that sets `flag`.
Option Flag(const char* name, char letter, bool& flag, bool value = true);
// An option whose value is kept as it is.
Option Text(const char* name, char letter, std::string& text);
// A whole number from `low` to `high`, all of `text`.
bool ParseNumber(const char* text, long low, long high, long& value);
// "COMMAND: --NAME takes LOW to HIGH WHAT".
std::string RangeProblem(const std::string& command, const char* name, long low, long high,
                         const char* what);

// An option whose value is a whole number from `low` to `high`; `what` follows the range in
// its refusal ("cells").
template <typename Whole>
Option Number(const std::string& command, const char* name, char letter, long low, long high,
              Whole& number, const char* what = "") {
  return {name, letter, true, [=, &number](const char* value) {
            long parsed = 0;
            if (!ParseNumber(value, low, high, parsed))
              return RangeProblem(command, name, low, high, what);
            number = Whole(parsed);
            return std::string();
          }};
}

// Reads `argv` (argv[0] the command's name) by `options`; afterwards `optind` is at the first
// operand. "" or the usage error: an unknown option, a missing value, or what `take` said.
std::string ParseOptions(const std::string& command, int argc, char** argv,
                         const std::vector<Option>& options);

}  // namespace fr::tools
