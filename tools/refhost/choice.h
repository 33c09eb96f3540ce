// The choice that frhost makes in the save dialog when it runs by script:
//   MODE[,packed][,csource][,channel=R|G|B]   or   ok   or   cancel
// MODE is the FR mode (0, 1, 2, 4, 5, 6, 7); ",packed" turns 4 into 5 and 6 into 7. "ok"
// takes what the dialog preselects.
#pragma once

#include <string>

// The save dialog's control identifiers, from frsave.dll's own resource header.
#include "save_dialog_ids.h"

namespace fr::tools {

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
