// The five mode choices of the save dialog: which button stands for which FR mode, with the
// packed box and without it, and what the mascot says when the button is clicked. The dialog
// logic, frhost's scripted choices and the tests all read this one table.
#pragma once

#include "fr_format.h"
#include "save_dialog_ids.h"
#include "save_dialog_logic.h"
#include "save_dialog_texts.h"

namespace fr {

struct SaveModeChoice {
  SaveDialogButton button;
  int controlId;
  FrMode mode;        // saved with the packed box unchecked (or disabled)
  FrMode packedMode;  // saved with it checked; the same mode where packing does not apply
  const char* remark;
};

// In the order of the buttons: OK saves the first checked one.
inline constexpr SaveModeChoice SAVE_MODE_CHOICES[] = {
    {BUTTON_MONO2, IDC_MONO2, FR_MONO2, FR_MONO2, REMARK_MONO2},
    {BUTTON_GREY3_TRANSPARENT, IDC_GREY3_TRANSPARENT, FR_GREY3_TRANSPARENT, FR_GREY3_TRANSPARENT,
     REMARK_GREY3_TRANSPARENT},
    {BUTTON_GREY4, IDC_GREY4, FR_GREY4, FR_GREY4, REMARK_GREY4},
    {BUTTON_COLOUR15_TRANSPARENT, IDC_COLOUR15_TRANSPARENT, FR_COLOUR15_TRANSPARENT_PLANAR,
     FR_COLOUR15_TRANSPARENT_PACKED, REMARK_COLOUR15_TRANSPARENT},
    {BUTTON_COLOUR16, IDC_COLOUR16, FR_COLOUR16_PLANAR, FR_COLOUR16_PACKED, REMARK_COLOUR16},
};

// The packed box applies to the choices whose packed mode differs: the colour ones.
constexpr bool PackingApplies(const SaveModeChoice& choice) {
  return choice.packedMode != choice.mode;
}

// The choice with control `id`, or null for any other control.
constexpr const SaveModeChoice* ModeChoiceWithId(int id) {
  for (const SaveModeChoice& choice : SAVE_MODE_CHOICES)
    if (choice.controlId == id) return &choice;
  return nullptr;
}

// The choice that saves `mode` (with the packed box or without), or null for no FR mode.
constexpr const SaveModeChoice* ModeChoiceFor(unsigned mode) {
  for (const SaveModeChoice& choice : SAVE_MODE_CHOICES)
    if (choice.mode == mode || choice.packedMode == mode) return &choice;
  return nullptr;
}

namespace save_mode_checks {

constexpr bool ButtonsMatchTheirIds() {
  for (const SaveModeChoice& choice : SAVE_MODE_CHOICES)
    if (SAVE_DIALOG_BUTTON_IDS[choice.button] != choice.controlId) return false;
  return true;
}
static_assert(ButtonsMatchTheirIds());

// Every FR mode is saved by exactly one choice, one way.
constexpr bool EveryModeHasOneChoice() {
  for (FrMode mode : FR_ALL_MODES) {
    int ways = 0;
    for (const SaveModeChoice& choice : SAVE_MODE_CHOICES)
      ways += (choice.mode == mode) + (PackingApplies(choice) && choice.packedMode == mode);
    if (ways != 1) return false;
  }
  return true;
}
static_assert(EveryModeHasOneChoice());

// Packing changes the layout and nothing else.
constexpr bool PackedModesDifferOnlyInPacking() {
  for (const SaveModeChoice& choice : SAVE_MODE_CHOICES) {
    const FrModeTraits& plain = TraitsOf(choice.mode);
    const FrModeTraits& packed = TraitsOf(choice.packedMode);
    if (plain.packed || (PackingApplies(choice) && !packed.packed) ||
        plain.transparentIndex0 != packed.transparentIndex0 ||
        plain.hasColourPalette != packed.hasColourPalette)
      return false;
  }
  return true;
}
static_assert(PackedModesDifferOnlyInPacking());

}  // namespace save_mode_checks

}  // namespace fr
