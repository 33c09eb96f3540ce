#include "choice.h"

namespace fr::tools {

bool ParseChoice(const std::string& text, HostChoice& choice, std::string& error) {
  choice = HostChoice{};
  if (text == "cancel") {
    choice.cancel = true;
    return true;
  }
  if (text == "ok") {
    choice.preselected = true;
    return true;
  }
  std::string rest = text;
  bool first = true;
  while (!rest.empty() || first) {
    const size_t comma = rest.find(',');
    const std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    if (first) {
      if (item.size() != 1 || item[0] < '0' || item[0] > '7' || item[0] == '3') {
        error = "the choice must begin with an FR mode (0, 1, 2, 4, 5, 6, 7), not '" + item + "'";
        return false;
      }
      choice.mode = item[0] - '0';
      first = false;
    } else if (item == "packed") {
      choice.packed = true;
    } else if (item == "csource") {
      choice.cSource = true;
    } else if (item.size() == 9 && item.compare(0, 8, "channel=") == 0 &&
               (item[8] == 'R' || item[8] == 'G' || item[8] == 'B')) {
      choice.channel = item[8];
    } else {
      error = "unknown part '" + item + "' of the choice (packed, csource, channel=R|G|B)";
      return false;
    }
    if (comma == std::string::npos) break;
  }
  if (choice.mode == 5 || choice.mode == 7) choice.packed = true;
  if (choice.packed && choice.mode < 4) {
    error = "packed applies to the colour modes 4 to 7 only";
    return false;
  }
  if (choice.packed) choice.mode |= 1;
  if (choice.channel != 0 && choice.mode >= 4) {
    error = "channel= applies to the monochrome modes 0, 1 and 2 only";
    return false;
  }
  return true;
}

bool IsMonochrome(const HostChoice& choice) { return choice.mode < 4; }

int ModeButtonOf(const HostChoice& choice) {
  switch (choice.mode) {
    case 0: return IDC_MONO2;
    case 1: return IDC_GREY4;
    case 2: return IDC_GREY3_TRANSPARENT;
    case 4:
    case 5: return IDC_COLOUR16;
    default: return IDC_COLOUR15_TRANSPARENT;
  }
}

int ChannelButtonOf(const HostChoice& choice) {
  switch (choice.channel) {
    case 'R': return IDC_RED;
    case 'G': return IDC_GREEN;
    case 'B': return IDC_BLUE;
    default: return 0;
  }
}

std::string DescribeChoice(const HostChoice& choice) {
  if (choice.cancel) return "cancel";
  if (choice.preselected) return "OK on the preselected format";
  std::string text = "mode " + std::to_string(choice.mode);
  if (choice.channel != 0) text += std::string(", channel ") + choice.channel;
  if (choice.cSource) text += ", C source";
  return text;
}

}  // namespace fr::tools
