// The save-options dialog's behaviour as data: what its controls show after it opens and after
// each command, which remark goes to the mascot at each step, and what OK writes into
// SaveOptions. The Win32 dialog procedure only copies these states to and from the controls.
#pragma once

#include <cstdint>

#include "encode.h"
#include "save_dialog_ids.h"
#include "sjis_path.h"

namespace fr {

// The command identifiers of the two push buttons (IDOK and IDCANCEL).
constexpr int SAVE_DIALOG_OK = 1;
constexpr int SAVE_DIALOG_CANCEL = 2;

// The buttons whose enabling and check mark the dialog manages.
enum SaveDialogButton : uint8_t {
  BUTTON_MONO2,
  BUTTON_GREY3_TRANSPARENT,
  BUTTON_GREY4,
  BUTTON_COLOUR15_TRANSPARENT,
  BUTTON_COLOUR16,
  BUTTON_PACKED,
  BUTTON_RED,
  BUTTON_GREEN,
  BUTTON_BLUE,
  BUTTON_CSOURCE,
  BUTTON_COUNT
};
// The control of each button, in the order of SaveDialogButton.
inline constexpr int SAVE_DIALOG_BUTTON_IDS[BUTTON_COUNT] = {
    IDC_MONO2, IDC_GREY3_TRANSPARENT, IDC_GREY4, IDC_COLOUR15_TRANSPARENT, IDC_COLOUR16,
    IDC_PACKED, IDC_RED, IDC_GREEN, IDC_BLUE, IDC_CSOURCE,
};

struct ButtonState {
  bool enabled;
  bool checked;
};

constexpr size_t SIZE_TEXT_LIMIT = 96;
constexpr size_t COLOUR_TEXT_LIMIT = 16;
constexpr size_t FILE_NAME_TEXT_LIMIT = 2 * PATH_LIMIT;  // base name, dot, extension
constexpr size_t REMARK_LIMIT = 512;

// Everything of the dialog that changes while it is open.
struct SaveDialogState {
  ButtonState buttons[BUTTON_COUNT];
  char sizeText[SIZE_TEXT_LIMIT];           // 1009
  char colourText[COLOUR_TEXT_LIMIT];       // 1010
  char fileName[FILE_NAME_TEXT_LIMIT];      // 1011
  char remark[REMARK_LIMIT];                // the size-correction remark, filled in
};

enum class DialogEnd : uint8_t { None, Confirmed, Cancelled };

// What one step asks of the dialog procedure besides showing the new state.
struct SaveDialogStep {
  const char* remark;  // the remark to send, or null
  bool remarkFirst;    // sent before the new state is shown, else after it
  DialogEnd end;
};

// The format checked as the dialog opens: the first offered one that holds every index up to
// `highestIndex`, the transparent one of its kind when index 0 is transparent. A picture that
// uses index 16, which no format holds, opens on the colours.
FrMode PreselectedMode(uint8_t highestIndex, uint8_t offered, bool transparent);

// Whether the picture uses index 16, whose pixels every format saves as 0: the user is asked
// before the dialog opens.
bool SaveTurnsIndex16ToZero(const SaveRequest& request);

// The controls as the dialog opens them (WM_INITDIALOG), and the opening remark.
SaveDialogStep OpenSaveDialog(const SaveRequest& request, SaveDialogState& state);

// A command from control `id` (WM_COMMAND). `state` holds the check marks as the controls show
// them now: the auto buttons have already moved theirs. OK writes `options`.
SaveDialogStep SaveDialogCommand(int id, const SaveRequest& request, SaveDialogState& state,
                                 SaveOptions& options);

// The dialog destroyed without OK or Cancel: it counts as cancelled, with no remark.
SaveDialogStep SaveDialogDestroyed();

// "base.ext" of the path, with the extension "h" when `cSource`; empty when the path does not
// split within the path limit.
void FileNameText(const char* path, bool cSource, char (&text)[FILE_NAME_TEXT_LIMIT]);

// Screen rectangles, and where a window of `window`'s size stands centred over `reference`
// (each halving truncated toward zero; nothing keeps it on the screen).
struct ScreenRect {
  int32_t left, top, right, bottom;
};
struct ScreenPoint {
  int32_t x, y;
};
ScreenPoint CentredOrigin(const ScreenRect& window, const ScreenRect& reference);

}  // namespace fr
