#include "save_dialog_win32.h"

#include <cstring>

#include "frsave_texts.h"
#include "save_dialog_ids.h"
#include "save_dialog_logic.h"
#include "save_dialog_texts.h"
#include "sstp.h"

namespace fr {

static_assert(SAVE_DIALOG_OK == IDOK && SAVE_DIALOG_CANCEL == IDCANCEL);

namespace {

// One run of the dialog: what it is asked and what its controls show now. SaveDialog::Choose
// owns it for the length of DialogBoxParamA. The creation parameter is 0, so the dialog
// procedure reaches the run through `activeRun`, which only Choose sets and clears; the dialog
// is modal, so no second run can begin before the first has ended.
struct DialogRun {
  const SaveRequest& request;
  SaveOptions& options;
  HWND owner;
  SaveDialogState shown;
};
DialogRun* activeRun = nullptr;

void MoveCentred(HWND window, const RECT& reference) {
  RECT own;
  GetWindowRect(window, &own);
  const ScreenPoint origin = CentredOrigin({own.left, own.top, own.right, own.bottom},
                                           {reference.left, reference.top, reference.right,
                                            reference.bottom});
  MoveWindow(window, origin.x, origin.y, own.right - own.left, own.bottom - own.top, TRUE);
}

// Copies `next` to the controls where it differs from `before` (null: everywhere).
void Show(HWND dialog, const SaveDialogState* before, const SaveDialogState& next) {
  for (int b = 0; b < BUTTON_COUNT; ++b) {
    const int id = SAVE_DIALOG_BUTTON_IDS[b];
    const ButtonState& now = next.buttons[b];
    if (before == nullptr || before->buttons[b].enabled != now.enabled)
      EnableWindow(GetDlgItem(dialog, id), now.enabled);
    if (before == nullptr || before->buttons[b].checked != now.checked)
      CheckDlgButton(dialog, id, now.checked ? BST_CHECKED : BST_UNCHECKED);
  }
  auto text = [&](int id, const char* was, const char* now) {
    if (before == nullptr || std::strcmp(was, now) != 0)
      SetWindowTextA(GetDlgItem(dialog, id), now);
  };
  text(IDC_SIZE_TEXT, before ? before->sizeText : "", next.sizeText);
  text(IDC_COLOUR_TEXT, before ? before->colourText : "", next.colourText);
  text(IDC_FILE_NAME, before ? before->fileName : "", next.fileName);
}

void SendRemark(const char* remark) {
  if (remark != nullptr) SstpNotify(FRSAVE_NAME, remark);
}

void Perform(DialogRun& run, HWND dialog, const SaveDialogStep& step,
             const SaveDialogState& next, bool first) {
  if (step.remarkFirst) SendRemark(step.remark);
  Show(dialog, first ? nullptr : &run.shown, next);
  run.shown = next;
  if (!step.remarkFirst) SendRemark(step.remark);
  if (step.end != DialogEnd::None) EndDialog(dialog, step.end == DialogEnd::Confirmed ? 1 : 0);
}

INT_PTR CALLBACK SaveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // Messages outside a run (none are expected) find nothing to act on.
  if (activeRun == nullptr) return FALSE;
  DialogRun& run = *activeRun;
  switch (message) {
    case WM_INITDIALOG: {
      if (run.owner != nullptr) {
        CenterWindowOver(dialog, run.owner);
      } else {
        // No editor window to stand over: the middle of the screen's work area.
        RECT workArea;
        if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0)) MoveCentred(dialog, workArea);
      }
      SaveDialogState next;
      const SaveDialogStep step = OpenSaveDialog(run.request, next);
      Perform(run, dialog, step, next, true);
      break;
    }
    case WM_COMMAND: {
      // The user moves the check marks; the enabling is ours alone.
      SaveDialogState next = run.shown;
      for (int b = 0; b < BUTTON_COUNT; ++b) {
        const UINT check = IsDlgButtonChecked(dialog, SAVE_DIALOG_BUTTON_IDS[b]);
        next.buttons[b].checked = check == BST_CHECKED;
      }
      const SaveDialogStep step =
          SaveDialogCommand(LOWORD(wParam), run.request, next, run.options);
      Perform(run, dialog, step, next, false);
      break;
    }
    case WM_DESTROY: {
      const SaveDialogStep step = SaveDialogDestroyed();
      EndDialog(dialog, step.end == DialogEnd::Confirmed ? 1 : 0);
      break;
    }
    default:
      break;
  }
  // FALSE throughout: in particular the system is not asked to set the first focus.
  return FALSE;
}

}  // namespace

void CenterWindowOver(HWND window, HWND reference) {
  RECT referenceRect;
  GetWindowRect(reference, &referenceRect);
  MoveCentred(window, referenceRect);
}

bool SaveDialog::Choose(const SaveRequest& request, SaveOptions& options) {
  // No format holds index 16: the user hears of it before choosing one, and may stop here.
  if (SaveTurnsIndex16ToZero(request) &&
      MessageBoxA(owner_, FRSAVE_INDEX16_QUESTION, FRSAVE_NAME, MB_OKCANCEL | MB_ICONWARNING) !=
          IDOK)
    return false;
  DialogRun run{request, options, owner_, {}};
  activeRun = &run;
  const INT_PTR result = DialogBoxParamA(module_, MAKEINTRESOURCEA(IDD_SAVE_OPTIONS), owner_,
                                         SaveDialogProc, 0);
  activeRun = nullptr;
  // -1: the dialog could not be made at all. Nothing was chosen, so nothing is written.
  if (result == -1) {
    MessageBoxA(owner_, DIALOG_FAILED_MESSAGE, FRSAVE_NAME, MB_OK);
    return false;
  }
  return result != 0;
}

}  // namespace fr
