#include "dialog_driver_win32.h"

#include <algorithm>

#include "console_win32.h"

namespace fr::tools {

namespace {

constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;
constexpr UINT SEND_TIMEOUT_MS = 30000;
// A dialog still open this long after OK or Cancel was clicked is cancelled.
constexpr DWORD DRIVEN_DIALOG_LIMIT_MS = 30000;
constexpr DWORD POLL_MS = 20;

// A window's text as the plug-in set it: Shift-JIS bytes. Asked of the window's own thread,
// which is inside the plug-in's modal loop and answers.
std::string TextOf(HWND window) {
  char text[4096];
  DWORD_PTR length = 0;
  if (SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                          SMTO_NORMAL, SEND_TIMEOUT_MS, &length) == 0)
    return std::string();
  return std::string(text, std::min<size_t>(length, sizeof text - 1));
}

std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item == nullptr ? L"(none)" : FromSjis(TextOf(item).c_str());
}

// Each line of a text with a line break, indented under its heading.
void SayLines(const std::wstring& heading, const std::wstring& text) {
  Say(heading);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    Say(L"    " + line);
    start = end + 1;
  }
}

}  // namespace

PluginWatcher::PluginWatcher(const WatchPlan& plan)
    : plan_(plan), poller_([this](const std::vector<HWND>& dialogs) { Poll(dialogs); }, POLL_MS) {}

void PluginWatcher::Stop() { poller_.Stop(); }

void PluginWatcher::Poll(const std::vector<HWND>& newDialogs) {
  for (HWND dialog : newDialogs) {
    // The save dialog is known by its first mode button; its group boxes have the id -1
    // that a message box gives its text, so that test alone does not tell them apart.
    if (GetDlgItem(dialog, IDC_MONO2) != nullptr) {
      ReportDialog(dialog);
      if (plan_.scripted) Drive(dialog);
    } else if (GetDlgItem(dialog, MESSAGE_BOX_TEXT_ID) != nullptr) {
      ReportMessageBox(dialog);
    } else {
      Say(L"dialog \"" + FromSjis(TextOf(dialog).c_str()) + L"\" (not one frhost knows)");
      if (plan_.scripted) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }
  if (driven_ != nullptr && IsWindow(driven_) &&
      GetTickCount() - drivenAt_ > DRIVEN_DIALOG_LIMIT_MS) {
    failure_ = L"the save dialog did not close after it was answered; cancelled it";
    PostMessageA(driven_, WM_COMMAND, IDCANCEL, 0);
    driven_ = nullptr;
  }
}

void PluginWatcher::ReportMessageBox(HWND box) {
  ++messageBoxes_;
  const std::wstring caption = FromSjis(TextOf(box).c_str());
  const std::wstring text = FromSjis(TextOf(GetDlgItem(box, MESSAGE_BOX_TEXT_ID)).c_str());
  const HWND owner = GetWindow(box, GW_OWNER);
  SayLines(L"message box \"" + caption + L"\"" + (owner != nullptr ? L"" : L" (no owner)") + L":",
           text);
  if (plan_.scripted) {
    // Closed as the user would close it: with its OK button.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  } else {
    Say(L"    (waiting for you to close it)");
  }
}

void PluginWatcher::ReportDialog(HWND dialog) {
  sawDialog_ = true;
  Say(L"dialog \"" + FromSjis(TextOf(dialog).c_str()) + L"\": size " +
      ItemText(dialog, IDC_SIZE_TEXT) + L", colours " + ItemText(dialog, IDC_COLOUR_TEXT) +
      L", file " + ItemText(dialog, IDC_FILE_NAME));
  if (!plan_.scripted) Say(L"    (waiting for your choice)");
}

bool PluginWatcher::IsChecked(HWND dialog, int id) {
  DWORD_PTR state = 0;
  SendMessageTimeoutA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS,
                      &state);
  return state == BST_CHECKED;
}

bool PluginWatcher::Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button == nullptr) {
    failure_ = L"the save dialog has no control " + std::to_wstring(id);
    return false;
  }
  if (!IsWindowEnabled(button)) {
    failure_ = L"the save dialog does not offer \"" + FromSjis(TextOf(button).c_str()) +
               L"\" (control " + std::to_wstring(id) + L" is disabled) for this picture";
    return false;
  }
  Say(L"    click \"" + FromSjis(TextOf(button).c_str()) + L"\"");
  DWORD_PTR ignored = 0;
  if (SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &ignored) == 0) {
    failure_ = L"the save dialog did not answer a click on control " + std::to_wstring(id);
    return false;
  }
  if (plan_.paceMs > 0) Sleep(DWORD(plan_.paceMs));
  return true;
}

void PluginWatcher::Drive(HWND dialog) {
  const HostChoice& choice = plan_.choice;
  driven_ = dialog;
  drivenAt_ = GetTickCount();
  if (plan_.paceMs > 0) Sleep(DWORD(plan_.paceMs));
  if (choice.cancel || choice.preselected) {
    Click(dialog, choice.cancel ? IDCANCEL : IDOK);
    return;
  }
  bool ok = Click(dialog, ModeButtonOf(choice));
  if (ok && !IsChecked(dialog, ModeButtonOf(choice))) {
    failure_ =
        L"the mode button " + std::to_wstring(ModeButtonOf(choice)) + L" did not take the click";
    ok = false;
  }
  if (ok && !IsMonochrome(choice) && IsChecked(dialog, IDC_PACKED) != choice.packed)
    ok = Click(dialog, IDC_PACKED);
  if (ok && ChannelButtonOf(choice) != 0) ok = Click(dialog, ChannelButtonOf(choice));
  if (ok && IsChecked(dialog, IDC_CSOURCE) != choice.cSource) ok = Click(dialog, IDC_CSOURCE);
  if (ok) {
    Click(dialog, IDOK);
  } else {
    // Whatever went wrong, the dialog is answered, so that the plug-in returns.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS,
                        &ignored);
  }
  drivenAt_ = GetTickCount();
}

}  // namespace fr::tools
