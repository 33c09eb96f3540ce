/*
 * Works out what the save dialog shows, says and stores without touching a window. OpenSaveDialog
 * must fill a state first; the dialog procedure then passes a copy with fresh check marks to
 * SaveDialogCommand for each command, and that call adjusts enabling and the file name in place.
 * The options change only on OK, when the check marks are turned into a format. A returned remark
 * may point into the state itself, so the state has to live until the remark is sent.
 */
#include "save_dialog_logic.h"

#include <cstdio>
#include <cstring>

#include "save_dialog_ids.h"
#include "save_dialog_texts.h"
#include "save_mode_choices.h"

namespace fr {

namespace {

// A step that leaves the dialog open. A null remark sends nothing.
constexpr SaveDialogStep Continue(const char* remark, bool remarkFirst = true) {
  return {remark, remarkFirst, DialogEnd::None};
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
void EnableForChoice(SaveDialogState& state, const SaveModeChoice& choice) {
  // Testing the unpacked mode is enough, because the table's static_assert ensures that both modes
  // of a choice agree on having a colour palette.
  const bool monochrome = !TraitsOf(choice.mode).hasColourPalette;
  SetEnabled(state, BUTTON_PACKED, !monochrome);
  SetChannelsEnabled(state, monochrome);
}

// Both sides are padded if either is uneven. For 20 x 16 the text gets 20, 16, then 24 (3 tiles)
// and 16 (2 tiles), and the remark gets 4 and 0 added dots.
void FillSizeText(const BitmapInfoHeader& header, SaveDialogState& state, const char*& remark) {
  const int32_t w = header.biWidth;
  const int32_t h = header.biHeight;
  if (w % FR_TILE_SIZE != 0 || h % FR_TILE_SIZE != 0) {
    const int32_t w8 = int32_t(PaddedToTiles(uint32_t(w)));
    const int32_t h8 = int32_t(PaddedToTiles(uint32_t(h)));
    std::snprintf(state.sizeText, sizeof state.sizeText, SIZE_TEXT_CORRECTED, int{w}, int{h},
                  int{w8}, int{w8 / FR_TILE_SIZE}, int{h8}, int{h8 / FR_TILE_SIZE});
    std::snprintf(state.remark, sizeof state.remark, REMARK_SIZE_CORRECTION, int{w8 - w},
                  int{h8 - h});
    // This points into the caller's state, not at a constant: copying the state does not move the
    // pointer along.
    remark = state.remark;
  } else {
    // The argument order differs from the corrected form: here each side is followed directly by
    // its tile count. It must match the format string.
    std::snprintf(state.sizeText, sizeof state.sizeText, SIZE_TEXT, int{w}, int{w / 8}, int{h},
                  int{h / 8});
    remark = REMARK_PROMPT;
  }
}

// OK: the first checked mode choice gives the format; R, G, B only matter for the monochrome
// formats, so a colour save keeps the grey channel of the last monochrome one.
void WriteOptions(const SaveDialogState& state, SaveOptions& options) {
  // The mark is read even when the box is disabled. A stale mark does no harm to a monochrome
  // choice, whose packedMode equals its mode.
  const bool packed = state.buttons[BUTTON_PACKED].checked;
  for (const SaveModeChoice& choice : SAVE_MODE_CHOICES) {
    if (!state.buttons[choice.button].checked) continue;
    // Only three fields are copied from the result, since assigning it whole would also overwrite
    // the grey channel kept from an earlier save. If no choice is checked, these fields keep their
    // old values.
    const SaveOptions chosen = OptionsFor(packed ? choice.packedMode : choice.mode);
    options.elementKind = chosen.elementKind;
    options.transparent = chosen.transparent;
    options.packed = chosen.packed;
    break;
  }
  if (options.elementKind == ElementKind::Char || options.elementKind == ElementKind::Short) {
    options.greyChannel = state.buttons[BUTTON_RED].checked     ? GreyChannel::Red
                          : state.buttons[BUTTON_GREEN].checked ? GreyChannel::Green
                                                                : GreyChannel::Blue;
  }
  options.cSource = state.buttons[BUTTON_CSOURCE].checked;
}

}  // namespace

FrMode PreselectedMode(uint8_t highestIndex, uint8_t offered, bool transparent) {
  // Two levels hold indices 0 and 1, the greys 0 to 3, the colours 0 to 15; index 16 fits in
  // none, and the colours are the last on offer.
  if ((offered & OFFER_MONO2) && highestIndex <= 1) return FR_MONO2;
  // Reached also for indices 0 and 1 when two levels are not offered. With highest index 2 and
  // greys on offer, a transparent picture gets FR_GREY3_TRANSPARENT, another FR_GREY4.
  if ((offered & OFFER_GREY) && highestIndex <= 3)
    return transparent ? FR_GREY3_TRANSPARENT : FR_GREY4;
  // The planar modes match the packed box, which starts unchecked.
  return transparent ? FR_COLOUR15_TRANSPARENT_PLANAR : FR_COLOUR16_PLANAR;
}

bool SaveTurnsIndex16ToZero(const SaveRequest& request) {
  // Indices count from 0, so one equal to the number of entries is already outside: 15 fits, 16
  // does not.
  return size_t{request.highestIndex} >= FR_PALETTE_ENTRIES;
}

void FileNameText(const char* path, bool cSource, char (&text)[FILE_NAME_TEXT_LIMIT]) {
  text[0] = '\0';
  PathParts parts;
  if (!SplitPath(path, parts)) return;
  // A leading dot is dropped so that the extension has the same bare form as CSOURCE_EXTENSION.
  const char* extension = parts.extension[0] == '.' ? parts.extension + 1 : parts.extension;
  if (cSource) extension = CSOURCE_EXTENSION;
  std::snprintf(text, sizeof text, FILE_NAME_TEXT, parts.base, extension);
}

SaveDialogStep OpenSaveDialog(const SaveRequest& request, SaveDialogState& state) {
  // As the template makes them: every button enabled and unchecked, the texts empty.
  std::memset(&state, 0, sizeof state);
  // Has to follow the memset, which leaves every button disabled.
  for (ButtonState& button : state.buttons) button.enabled = true;

  const uint8_t offered = request.offeredKinds;
  // A choice disabled here stays so while the dialog is open, because later steps change only the
  // enabling of the packed box and R, G and B.
  for (const SaveModeChoice& choice : SAVE_MODE_CHOICES)
    SetEnabled(state, choice.button, offered & OfferOf(choice.mode));

  const char* remark = nullptr;
  FillSizeText(**request.image->bitmapCell, state, remark);
  // Counts entries up to the highest index, including unused ones between: highest index 5 shows
  // 6.
  std::snprintf(state.colourText, sizeof state.colourText, COLOUR_TEXT,
                int{request.highestIndex} + 1);
  FileNameText(request.path, false, state.fileName);

  // Packed and C source start unchecked and R checked at every opening, whatever the last
  // save chose.
  SetEnabled(state, BUTTON_PACKED, false);
  state.buttons[BUTTON_RED].checked = true;
  SetChannelsEnabled(state, false);

  const FrMode preselected =
      PreselectedMode(request.highestIndex, offered, request.image->transparentIndex == 0);
  // The lookup cannot give null here: a static_assert beside the table proves that every FR mode
  // has a choice.
  const SaveModeChoice& choice = *ModeChoiceFor(preselected);
  state.buttons[choice.button].checked = true;
  // Comes after the blanket disabling above, which it partly undoes for the preselected format.
  EnableForChoice(state, choice);

  // The remark goes out after the controls are filled.
  return Continue(remark, false);
}

SaveDialogStep SaveDialogCommand(int id, const SaveRequest& request, SaveDialogState& state,
                                 SaveOptions& options) {
  if (const SaveModeChoice* choice = ModeChoiceWithId(id)) {
    // A command may come from a choice that is not checked; the enabling then stays with the
    // checked one.
    if (state.buttons[choice->button].checked) EnableForChoice(state, *choice);
    return Continue(choice->remark);
  }
  switch (id) {
    case IDC_PACKED:
      return Continue(state.buttons[BUTTON_PACKED].checked ? REMARK_PACKED : REMARK_PLANAR);
    case IDC_RED: return Continue(REMARK_RED);
    case IDC_GREEN: return Continue(REMARK_GREEN);
    case IDC_BLUE: return Continue(REMARK_BLUE);
    case IDC_CSOURCE: {
      const bool cSource = state.buttons[BUTTON_CSOURCE].checked;
      // Rebuilt from the request's path each time, so unchecking the box brings the original
      // extension back.
      FileNameText(request.path, cSource, state.fileName);
      return Continue(cSource ? REMARK_CSOURCE : REMARK_BINARY, false);
    }
    case SAVE_DIALOG_OK: {
      const char* remark =
          state.buttons[BUTTON_CSOURCE].checked ? REMARK_OK_CSOURCE : REMARK_OK_FR;
      // The only write to the options, which is why cancelling leaves the caller's values as they
      // were.
      WriteOptions(state, options);
      return {remark, true, DialogEnd::Confirmed};
    }
    case SAVE_DIALOG_CANCEL: return {REMARK_CANCEL, true, DialogEnd::Cancelled};
    default: return Continue(nullptr);
  }
}

SaveDialogStep SaveDialogDestroyed() { return {nullptr, true, DialogEnd::Cancelled}; }

// For a window 200 wide over a reference from 100 to 700, left is 100 + (600 - 200) / 2 = 300. A
// window wider than its reference starts to the left of it: 700 wide gives 100 - 50 = 50.
ScreenPoint CentredOrigin(const ScreenRect& window, const ScreenRect& reference) {
  const int32_t windowWidth = window.right - window.left;
  const int32_t windowHeight = window.bottom - window.top;
  const int32_t referenceWidth = reference.right - reference.left;
  const int32_t referenceHeight = reference.bottom - reference.top;
  return {reference.left + (referenceWidth - windowWidth) / 2,
          reference.top + (referenceHeight - windowHeight) / 2};
}

}  // namespace fr
