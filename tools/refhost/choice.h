// The choice that frhost makes in the save dialog when it runs by script:
//   MODE[,packed][,csource][,channel=R|G|B]   or   ok   or   cancel
// MODE is the FR mode (0, 1, 2, 4, 5, 6, 7); ",packed" turns 4 into 5 and 6 into 7. "ok"
// takes what the dialog preselects.
#pragma once

#include <string>

namespace fr::tools {

// Control identifiers of the save dialog (resource 101 of frsave.dll).
constexpr int ID_MONO2 = 1002;             // two levels: mode 0
constexpr int ID_GREY3_TRANSPARENT = 1003;  // mode 2
constexpr int ID_GREY4 = 1004;             // mode 1
constexpr int ID_COLOUR15_TRANSPARENT = 1005;  // modes 6, 7
constexpr int ID_COLOUR16 = 1006;          // modes 4, 5
constexpr int ID_PACKED = 1007;
constexpr int ID_SIZE_TEXT = 1009;
constexpr int ID_COLOUR_TEXT = 1010;
constexpr int ID_FILE_NAME_TEXT = 1011;
constexpr int ID_RED = 1013;
constexpr int ID_GREEN = 1014;
constexpr int ID_BLUE = 1015;
constexpr int ID_C_SOURCE = 1017;

struct HostChoice {
  bool cancel = false;
  bool preselected = false;  // press OK on what the dialog shows
  int mode = 0;
  bool packed = false;
  bool cSource = false;
  char channel = 0;  // 'R', 'G', 'B', or 0 to leave the dialog's own
};

// False with the reason in `error` when `text` is not a choice.
bool ParseChoice(const std::string& text, HostChoice& choice, std::string& error);

// The mode button for the choice, and the channel button (0 when none is to be clicked).
int ModeButtonOf(const HostChoice& choice);
int ChannelButtonOf(const HostChoice& choice);
bool IsMonochrome(const HostChoice& choice);

// "mode 5" or "mode 1, channel G, C source" or "cancel".
std::string DescribeChoice(const HostChoice& choice);

}  // namespace fr::tools
