#include "save_dialog_logic.h"

#include <cstdio>
#include <cstring>

#include "save_dialog_ids.h"
#include "save_dialog_texts.h"

namespace fr {

const int SAVE_DIALOG_BUTTON_IDS[BUTTON_COUNT] = {
    IDC_MONO2, IDC_GREY3_TRANSPARENT, IDC_GREY4, IDC_COLOUR15_TRANSPARENT, IDC_COLOUR16,
    IDC_PACKED, IDC_RED, IDC_GREEN, IDC_BLUE, IDC_CSOURCE,
};

namespace {

constexpr SaveDialogStep Continue(const char* remark, bool remarkFirst = true) {
  return {remark, remarkFirst, DialogEnd::None};
}

constexpr int32_t RoundedToTile(int32_t n) { return (n + 7) / 8 * 8; }

bool IsMonochromeChoice(SaveDialogButton button) {
  return button == BUTTON_MONO2 || button == BUTTON_GREY3_TRANSPARENT || button == BUTTON_GREY4;
}

void SetEnabled(SaveDialogState& state, SaveDialogButton button, bool enabled) {
  state.buttons[button].enabled = enabled;
}

void SetChannelsEnabled(SaveDialogState& state, bool enabled) {
  SetEnabled(state, BUTTON_RED, enabled);
  SetEnabled(state, BUTTON_GREEN, enabled);
  SetEnabled(state, BUTTON_BLUE, enabled);
}

// The packed box belongs to the colour formats, R, G and B to the monochrome ones. Disabling
// keeps a check mark, so an earlier choice returns with its format.
void EnableForChoice(SaveDialogState& state, SaveDialogButton choice) {
  const bool monochrome = IsMonochromeChoice(choice);
  SetEnabled(state, BUTTON_PACKED, !monochrome);
  SetChannelsEnabled(state, monochrome);
}

void FillSizeText(const BitmapInfoHeader& header, SaveDialogState& state, const char*& remark) {
  const int32_t w = header.biWidth;
  const int32_t h = header.biHeight;
  if (w % 8 != 0 || h % 8 != 0) {
    const int32_t w8 = RoundedToTile(w);
    const int32_t h8 = RoundedToTile(h);
    std::snprintf(state.sizeText, sizeof state.sizeText, SIZE_TEXT_CORRECTED, int{w}, int{h},
                  int{w8}, int{w8 / 8}, int{h8}, int{h8 / 8});
    std::snprintf(state.remark, sizeof state.remark, REMARK_SIZE_CORRECTION, int{w8 - w},
                  int{h8 - h});
    remark = state.remark;
  } else {
    std::snprintf(state.sizeText, sizeof state.sizeText, SIZE_TEXT, int{w}, int{w / 8}, int{h},
                  int{h / 8});
    remark = REMARK_PROMPT;
  }
}

const char* ModeRemark(SaveDialogButton choice) {
  switch (choice) {
    case BUTTON_MONO2: return REMARK_MONO2;
    case BUTTON_GREY3_TRANSPARENT: return REMARK_GREY3_TRANSPARENT;
    case BUTTON_GREY4: return REMARK_GREY4;
    case BUTTON_COLOUR15_TRANSPARENT: return REMARK_COLOUR15_TRANSPARENT;
    default: return REMARK_COLOUR16;
  }
}

// OK: the first checked mode choice gives the format; R, G, B only matter for the monochrome
// formats, so a colour save keeps the grey channel of the last monochrome one.
void WriteOptions(const SaveDialogState& state, SaveOptions& options) {
  const bool packed = state.buttons[BUTTON_PACKED].checked;
  if (state.buttons[BUTTON_MONO2].checked) {
    options.elementKind = ElementKind::Char;
    options.transparent = 0;
    options.packed = 0;
  } else if (state.buttons[BUTTON_GREY3_TRANSPARENT].checked) {
    options.elementKind = ElementKind::Short;
    options.transparent = 1;
    options.packed = 0;
  } else if (state.buttons[BUTTON_GREY4].checked) {
    options.elementKind = ElementKind::Short;
    options.transparent = 0;
    options.packed = 0;
  } else if (state.buttons[BUTTON_COLOUR15_TRANSPARENT].checked) {
    options.elementKind = ElementKind::Long;
    options.transparent = 1;
    options.packed = packed;
  } else if (state.buttons[BUTTON_COLOUR16].checked) {
    options.elementKind = ElementKind::Long;
    options.transparent = 0;
    options.packed = packed;
  }
  if (options.elementKind == ElementKind::Char || options.elementKind == ElementKind::Short) {
    options.greyChannel = state.buttons[BUTTON_RED].checked     ? GreyChannel::Red
                          : state.buttons[BUTTON_GREEN].checked ? GreyChannel::Green
                                                                : GreyChannel::Blue;
  }
  options.cSource = state.buttons[BUTTON_CSOURCE].checked;
}

}  // namespace

void FileNameText(const char* path, bool cSource, char (&text)[FILE_NAME_TEXT_LIMIT]) {
  text[0] = '\0';
  PathParts parts;
  if (!SplitPath(path, parts)) return;
  const char* extension = parts.extension[0] == '.' ? parts.extension + 1 : parts.extension;
  if (cSource) extension = CSOURCE_EXTENSION;
  std::snprintf(text, sizeof text, FILE_NAME_TEXT, parts.base, extension);
}

SaveDialogStep OpenSaveDialog(const SaveRequest& request, SaveDialogState& state) {
  // As the template makes them: every button enabled and unchecked, the texts empty.
  std::memset(&state, 0, sizeof state);
  for (ButtonState& button : state.buttons) button.enabled = true;

  const uint8_t offered = request.offeredKinds;
  SetEnabled(state, BUTTON_MONO2, offered & OFFER_MONO2);
  SetEnabled(state, BUTTON_GREY3_TRANSPARENT, offered & OFFER_GREY);
  SetEnabled(state, BUTTON_GREY4, offered & OFFER_GREY);
  SetEnabled(state, BUTTON_COLOUR15_TRANSPARENT, offered & OFFER_COLOUR);
  SetEnabled(state, BUTTON_COLOUR16, offered & OFFER_COLOUR);

  const char* remark = nullptr;
  FillSizeText(**request.image->bitmapCell, state, remark);
  std::snprintf(state.colourText, sizeof state.colourText, COLOUR_TEXT,
                int{request.highestIndex} + 1);
  FileNameText(request.path, false, state.fileName);

  // Packed and C source start unchecked and R checked at every opening, whatever the last
  // save chose.
  SetEnabled(state, BUTTON_PACKED, false);
  state.buttons[BUTTON_RED].checked = true;
  SetChannelsEnabled(state, false);

  const bool transparent = request.image->transparentIndex == 0;
  SaveDialogButton choice;
  if (offered & OFFER_MONO2)
    choice = BUTTON_MONO2;
  else if (offered & OFFER_GREY)
    choice = transparent ? BUTTON_GREY3_TRANSPARENT : BUTTON_GREY4;
  else
    choice = transparent ? BUTTON_COLOUR15_TRANSPARENT : BUTTON_COLOUR16;
  state.buttons[choice].checked = true;
  EnableForChoice(state, choice);

  return Continue(remark, false);
}

SaveDialogStep SaveDialogCommand(int id, const SaveRequest& request, SaveDialogState& state,
                                 SaveOptions& options) {
  switch (id) {
    case IDC_MONO2:
    case IDC_GREY3_TRANSPARENT:
    case IDC_GREY4:
    case IDC_COLOUR15_TRANSPARENT:
    case IDC_COLOUR16: {
      const auto choice = static_cast<SaveDialogButton>(BUTTON_MONO2 + (id - IDC_MONO2));
      if (state.buttons[choice].checked) EnableForChoice(state, choice);
      return Continue(ModeRemark(choice));
    }
    case IDC_PACKED:
      return Continue(state.buttons[BUTTON_PACKED].checked ? REMARK_PACKED : REMARK_PLANAR);
    case IDC_RED: return Continue(REMARK_RED);
    case IDC_GREEN: return Continue(REMARK_GREEN);
    case IDC_BLUE: return Continue(REMARK_BLUE);
    case IDC_CSOURCE: {
      const bool cSource = state.buttons[BUTTON_CSOURCE].checked;
      FileNameText(request.path, cSource, state.fileName);
      return Continue(cSource ? REMARK_CSOURCE : REMARK_BINARY, false);
    }
    case SAVE_DIALOG_OK: {
      const char* remark =
          state.buttons[BUTTON_CSOURCE].checked ? REMARK_OK_CSOURCE : REMARK_OK_FR;
      WriteOptions(state, options);
      return {remark, true, DialogEnd::Confirmed};
    }
    case SAVE_DIALOG_CANCEL: return {REMARK_CANCEL, true, DialogEnd::Cancelled};
    default: return Continue(nullptr);
  }
}

SaveDialogStep SaveDialogDestroyed() { return {nullptr, true, DialogEnd::Cancelled}; }

ScreenPoint CentredOrigin(const ScreenRect& window, const ScreenRect& reference) {
  const int32_t windowWidth = window.right - window.left;
  const int32_t windowHeight = window.bottom - window.top;
  const int32_t referenceWidth = reference.right - reference.left;
  const int32_t referenceHeight = reference.bottom - reference.top;
  return {reference.left + (referenceWidth - windowWidth) / 2,
          reference.top + (referenceHeight - windowHeight) / 2};
}

}  // namespace fr
