/*
 * Turns the text of a scripted choice into a HostChoice and derives from it the buttons to click
 * and a short description. ParseChoice settles the packed flag and the mode against each other, so
 * the later functions can read the final mode. They need a mode that passed its checks, because
 * ModeChoiceFor's result is used without a null test.
 */
#include "choice.h"

#include "fr_report.h"
#include "save_mode_choices.h"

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
  // `first` lets an empty text in once, so that it is refused for its missing mode instead of
  // passing as mode 0.
  while (!rest.empty() || first) {
    const size_t comma = rest.find(',');
    const std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    if (first) {
      if (item.size() != 1 || item[0] < '0' || item[0] > '9' || !IsFrMode(unsigned(item[0] - '0'))) {
        error = "the choice must begin with an FR mode (" + FrModeCodes() + "), not '" + item + "'";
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
  const SaveModeChoice& button = *ModeChoiceFor(static_cast<unsigned>(choice.mode));
  // A mode that is itself packed sets the flag, so "5" and "4,packed" both end as mode 5 with
  // `packed` true.
  if (TraitsOf(static_cast<FrMode>(choice.mode)).packed) choice.packed = true;
  if (choice.packed && !PackingApplies(button)) {
    error = "packed applies to the colour modes 4 to 7 only";
    return false;
  }
  if (choice.packed) choice.mode = button.packedMode;
  // Asked once the mode is final: "4,channel=R" is refused because mode 4 has a colour palette.
  if (choice.channel != 0 && !IsMonochrome(choice)) {
    error = "channel= applies to the monochrome modes 0, 1 and 2 only";
    return false;
  }
  return true;
}

bool IsMonochrome(const HostChoice& choice) {
  return !TraitsOf(static_cast<FrMode>(choice.mode)).hasColourPalette;
}

int ModeButtonOf(const HostChoice& choice) {
  return ModeChoiceFor(static_cast<unsigned>(choice.mode))->controlId;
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
  // The std::string makes + append the character; a bare literal plus a char would move a pointer.
  if (choice.channel != 0) text += std::string(", channel ") + choice.channel;
  if (choice.cSource) text += ", C source";
  return text;
}

}  // namespace fr::tools
