/*
 * Drives the save dialog's logic without a window: a DialogSession opens the dialog over a test
 * picture, turns clicks into control states as the real buttons would, and hands each command to
 * SaveDialogCommand. The request and the dialog state pass through these calls, while the save
 * options are a separate record that the tests compare byte for byte after OK or Cancel. Opening
 * has to come first, since it fills in the offers, the preselection and the texts that later
 * clicks start from. The remaining tests call the helpers for the preselection, file name and
 * window placement directly.
 */
#include "save_dialog_logic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected_remarks.h"
#include "save_dialog_ids.h"
#include "test_picture.h"

namespace fr {
namespace {

using test::CorrectionRemarkSjis;
using test::TestPicture;
using test::kBinarySjis;
using test::kBlueSjis;
using test::kCSourceSjis;
using test::kCancelSjis;
using test::kColour15TransparentSjis;
using test::kColour16Sjis;
using test::kGreenSjis;
using test::kGrey3TransparentSjis;
using test::kGrey4Sjis;
using test::kMono2Sjis;
using test::kOkCSourceSjis;
using test::kOkFrSjis;
using test::kPackedSjis;
using test::kPlanarSjis;
using test::kPromptSjis;
using test::kRedSjis;

// Control states in button order (1002 1003 1004 1005 1006, packed, R G B, C source):
// 'x' enabled and checked, 'o' enabled, 'X' disabled but checked, '-' disabled.
std::string Buttons(const SaveDialogState& state) {
  // For instance "oooxooX--o" reads: 1005 chosen, the packed box enabled and clear, R checked but
  // disabled, G and B disabled, the C source box enabled and clear.
  std::string code;
  for (const ButtonState& button : state.buttons)
    code += button.enabled ? (button.checked ? 'x' : 'o') : (button.checked ? 'X' : '-');
  return code;
}

// Looks the id up in SAVE_DIALOG_BUTTON_IDS, whose positions are the SaveDialogButton values.
// Click takes BUTTON_COUNT to mean that no check mark changes and must not use it as an index into
// the buttons.
SaveDialogButton ButtonOf(int id) {
  for (int b = 0; b < BUTTON_COUNT; ++b)
    if (SAVE_DIALOG_BUTTON_IDS[b] == id) return static_cast<SaveDialogButton>(b);
  return BUTTON_COUNT;  // a push button, or no control with a state
}

// One opening of the dialog over a picture, driven as a user would.
class DialogSession {
 public:
  // The transparent index is set before the opening because the preselection depends on it. The
  // request points at this session's own picture, so a copied or moved session would still refer
  // to the old one. Only the pointer to the path is kept, so the text must outlive the session.
  DialogSession(int width, int height, uint8_t highestIndex, int32_t transparentIndex,
                const char* path = "C:\\pics\\pic.fr")
      : picture(width, height), path_(path) {
    picture.image.transparentIndex = transparentIndex;
    request = {&picture.image, path_, highestIndex, OfferedKindsFor(highestIndex)};
    opening = OpenSaveDialog(request, state);
  }

  // What an auto button does before it reports the command: a radio button checks itself and
  // clears the others of its group, a check box toggles. A disabled control cannot be clicked.
  SaveDialogStep Click(int id) {
    const SaveDialogButton button = ButtonOf(id);
    if (button != BUTTON_COUNT) {
      // A click on a disabled button fails the test but is still carried out, so later failures
      // may follow from this one.
      EXPECT_TRUE(state.buttons[button].enabled) << "clicked disabled " << id;
      // Checks the clicked button and clears the rest of the range, which needs the buttons of a
      // group to stand next to each other in SaveDialogButton.
      auto choose = [&](int first, int last) {
        for (int b = first; b <= last; ++b) state.buttons[b].checked = b == button;
      };
      // The mode choices come first in the enumeration, so one upper bound picks them out. What is
      // in neither radio group, the packed and C source boxes, toggles.
      if (button <= BUTTON_COLOUR16)
        choose(BUTTON_MONO2, BUTTON_COLOUR16);
      else if (button >= BUTTON_RED && button <= BUTTON_BLUE)
        choose(BUTTON_RED, BUTTON_BLUE);
      else
        state.buttons[button].checked = !state.buttons[button].checked;
    }
    // The command comes after the check marks have changed, as it reads the new state and not the
    // click itself.
    return SaveDialogCommand(id, request, state, options);
  }

  TestPicture picture;
  SaveRequest request{};
  SaveDialogState state{};
  SaveDialogStep opening{};
  // Stands for the options of the last save. OpenSaveDialog is not given them, so a test may
  // replace them after the opening without changing what the dialog shows.
  SaveOptions options{};

 private:
  const char* path_;
};

// A kind stays on offer one index beyond what it holds: two levels hold 0 and 1 but are still
// offered at highest 2, and the greys hold up to 3 but are offered at 4. The preselection doesn't
// follow that leeway, so highest 2 checks a grey format and highest 4 a colour one.
TEST(SaveDialogOpening, OffersAndPreselectionFollowThePaletteAndTheTransparentIndex) {
  struct Case {
    uint8_t highestIndex;
    // Only index 0 counts as transparent for the preselection: the last row, with 1, gives the
    // same buttons as 255 does.
    int32_t transparentIndex;
    const char* buttons;
  };
  // The preselection is the first offered format that holds the highest index, the
  // transparent one of its kind when index 0 is transparent (two levels have no such kind).
  const Case cases[] = {
      {0, 255, "xoooo-xooo"},  {1, 0, "xoooo-xooo"},   {2, 255, "ooxoo-xooo"},
      {2, 0, "oxooo-xooo"},    {3, 255, "-oxoo-xooo"}, {3, 0, "-xooo-xooo"},
      {4, 255, "-ooox" "oX--o"}, {4, 0, "-ooxo" "oX--o"}, {5, 0, "---xooX--o"},
      {15, 255, "---oxoX--o"}, {16, 255, "---oxoX--o"}, {16, 0, "---xooX--o"},
      {16, 1, "---oxoX--o"},
  };
  for (const Case& c : cases) {
    DialogSession dialog(8, 8, c.highestIndex, c.transparentIndex);
    EXPECT_EQ(Buttons(dialog.state), c.buttons)
        << "highest " << int{c.highestIndex} << ", transparent " << c.transparentIndex;
  }
}

TEST(SaveDialogOpening, ThePreselectedFormatHoldsEveryIndexOnOffer) {
  // Every highest index and both transparent indices: the format checked on opening is
  // offered, keeps every index up to the highest (16 excepted, which no format holds), is
  // transparent exactly when index 0 is, and no smaller offered format would do.
  for (int highest = 0; highest <= 16; ++highest) {
    for (bool transparent : {false, true}) {
      const uint8_t offered = OfferedKindsFor(static_cast<uint8_t>(highest));
      const FrMode mode = PreselectedMode(static_cast<uint8_t>(highest), offered, transparent);
      const FrModeTraits& traits = TraitsOf(mode);
      // The highest index the format can store: 1, 3 or 15 for one, two or four bits per pixel.
      const int holds = (1 << traits.bitsPerPixel) - 1;
      SCOPED_TRACE("highest " + std::to_string(highest) + (transparent ? ", 0 transparent" : ""));
      EXPECT_TRUE(offered & OfferOf(mode));
      // Highest 2 must give 3 although two levels are still offered, and 16 gives 15, the largest
      // there is.
      EXPECT_EQ(holds, highest <= 1 ? 1 : highest <= 3 ? 3 : 15);
      EXPECT_FALSE(traits.packed);
      // With highest 0 or 1 the two-level format is chosen even when index 0 is transparent, hence
      // the condition on the bits.
      EXPECT_EQ(traits.transparentIndex0, transparent && traits.bitsPerPixel > 1);
    }
  }
}

TEST(SaveDialogOpening, OnlyAPictureWithIndex16IsAskedFirst) {
  for (int highest = 0; highest <= 16; ++highest) {
    // The picture is made alike in every round, so a changed answer can only come from the
    // request's highest index.
    TestPicture picture(8, 8);
    const SaveRequest request{&picture.image, "pic.fr", static_cast<uint8_t>(highest),
                              OfferedKindsFor(static_cast<uint8_t>(highest))};
    EXPECT_EQ(SaveTurnsIndex16ToZero(request), highest == 16) << highest;
  }
}

TEST(SaveDialogOpening, SizeTextAndOpeningRemark) {
  struct Case {
    int width, height;
    const char* sizeText;
    std::string remark;
  };
  // Each side is rounded up to whole tiles of 8 pixels, with the tile count in brackets. 60 x 30
  // becomes 64 x 32, so the remark is told 4 and 2 added pixels; 2033 x 9 becomes 2040 x 16, which
  // adds 7 to each. When neither side changes, the text has a single size and the remark is the
  // plain prompt.
  const Case cases[] = {
      {64, 32, "64(8) x 32(4)", kPromptSjis},
      {8, 2040, "8(1) x 2040(255)", kPromptSjis},
      // "60 x 30 ＝(補正)⇒ 64(8) x 32(4)"
      {60, 30, "60 x 30 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 64(8) x 32(4)",
       CorrectionRemarkSjis(4, 2)},
      // "64 x 30 ＝(補正)⇒ 64(8) x 32(4)"
      {64, 30, "64 x 30 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 64(8) x 32(4)",
       CorrectionRemarkSjis(0, 2)},
      // "1 x 1 ＝(補正)⇒ 8(1) x 8(1)"
      {1, 1, "1 x 1 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 8(1) x 8(1)", CorrectionRemarkSjis(7, 7)},
      // "2033 x 9 ＝(補正)⇒ 2040(255) x 16(2)"
      {2033, 9, "2033 x 9 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 2040(255) x 16(2)",
       CorrectionRemarkSjis(7, 7)},
  };
  for (const Case& c : cases) {
    DialogSession dialog(c.width, c.height, 1, 255);
    EXPECT_STREQ(dialog.state.sizeText, c.sizeText);
    // Has to stop the test on null, because the next comparison reads the remark as a string.
    ASSERT_NE(dialog.opening.remark, nullptr);
    EXPECT_EQ(dialog.opening.remark, c.remark) << c.width << " x " << c.height;
    EXPECT_EQ(dialog.opening.end, DialogEnd::None);
  }
}

// The count is the highest index plus one, since entries start at 0: highest 16 gives 17.
TEST(SaveDialogOpening, ColourTextCountsEntriesUpToTheHighest) {
  // "1 色", "3 色", "17 色"
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "1 \x90\x46"}, {2, "3 \x90\x46"}, {16, "17 \x90\x46"}};
  for (const auto& [highest, text] : cases) {
    DialogSession dialog(8, 8, highest, 255);
    EXPECT_STREQ(dialog.state.colourText, text);
  }
}

TEST(SaveDialogFileName, BaseNameAndExtensionJoinedWithOneDot) {
  struct Case {
    const char* path;
    const char* binary;
    const char* cSource;
  };
  // The binary name keeps its extension as written, and its dot even when there is none, while C
  // source puts "h" in its place. Only a dot after the last separator starts an extension, so
  // "C:/a.b/pic" has none, and of two dots in "pic.tile.FR" the last one counts.
  const Case cases[] = {
      {"C:\\pics\\pic.fr", "pic.fr", "pic.h"},
      {"C:\\pics\\pic", "pic.", "pic.h"},
      {"pic.tile.FR", "pic.tile.FR", "pic.tile.h"},
      {"C:/a.b/pic", "pic.", "pic.h"},
      // "D:\表\ソ.fr", "ソ.fr", "ソ.h"
      {"D:\\\x95\x5C\\\x83\x5C.fr", "\x83\x5C.fr",
       "\x83\x5C.h"},  // second bytes 0x5C are no separators
      {"C:\\pics\\", ".", ".h"},
  };
  for (const Case& c : cases) {
    char text[FILE_NAME_TEXT_LIMIT];
    FileNameText(c.path, false, text);
    EXPECT_STREQ(text, c.binary) << c.path;
    FileNameText(c.path, true, text);
    EXPECT_STREQ(text, c.cSource) << c.path;
  }
  char text[FILE_NAME_TEXT_LIMIT];
  // A name of 303 bytes gives an empty text, not a shortened one.
  const std::string tooLong = "C:\\" + std::string(300, 'a') + ".fr";
  FileNameText(tooLong.c_str(), false, text);
  EXPECT_STREQ(text, "");
}

TEST(SaveDialogCommands, EveryRemarkOfTheTable) {
  struct Case {
    uint8_t highestIndex;
    std::vector<int> before;  // clicks before the one whose remark is looked at
    int id;
    const char* remark;
  };
  // The packed box rows use highest index 9, where a colour format is preselected and the box is
  // enabled. With 0 the two-level format is preselected, the box is disabled and Click would
  // report it.
  const Case cases[] = {
      {0, {}, IDC_MONO2, kMono2Sjis},
      {0, {}, IDC_GREY3_TRANSPARENT, kGrey3TransparentSjis},
      {0, {}, IDC_GREY4, kGrey4Sjis},
      {0, {}, IDC_COLOUR15_TRANSPARENT, kColour15TransparentSjis},
      {0, {}, IDC_COLOUR16, kColour16Sjis},
      {9, {}, IDC_PACKED, kPackedSjis},
      {9, {IDC_PACKED}, IDC_PACKED, kPlanarSjis},
      {0, {}, IDC_RED, kRedSjis},
      {0, {}, IDC_GREEN, kGreenSjis},
      {0, {}, IDC_BLUE, kBlueSjis},
      {0, {}, IDC_CSOURCE, kCSourceSjis},
      {0, {IDC_CSOURCE}, IDC_CSOURCE, kBinarySjis},
      {0, {IDC_CSOURCE}, SAVE_DIALOG_OK, kOkCSourceSjis},
      {0, {IDC_CSOURCE, IDC_CSOURCE}, SAVE_DIALOG_OK, kOkFrSjis},
      {0, {}, SAVE_DIALOG_CANCEL, kCancelSjis},
  };
  for (const Case& c : cases) {
    DialogSession dialog(8, 8, c.highestIndex, 255);
    for (int id : c.before) dialog.Click(id);
    const SaveDialogStep step = dialog.Click(c.id);
    ASSERT_NE(step.remark, nullptr) << c.id;
    EXPECT_STREQ(step.remark, c.remark) << c.id;
  }
}

TEST(SaveDialogCommands, ModeChoicesMoveThePackedBoxAndTheChannels) {
  DialogSession dialog(8, 8, 0, 255);
  // Two levels: the packed box is disabled and the channels are enabled. A colour choice swaps the
  // two, and the check marks of the disabled group stay.
  EXPECT_EQ(Buttons(dialog.state), "xoooo-xooo");
  dialog.Click(IDC_COLOUR15_TRANSPARENT);
  EXPECT_EQ(Buttons(dialog.state), "oooxooX--o");
  dialog.Click(IDC_PACKED);
  EXPECT_EQ(Buttons(dialog.state), "oooxoxX--o");
  dialog.Click(IDC_GREY4);  // packed stays checked while disabled
  EXPECT_EQ(Buttons(dialog.state), "ooxooXxooo");
  dialog.Click(IDC_BLUE);
  EXPECT_EQ(Buttons(dialog.state), "ooxooXooxo");
  dialog.Click(IDC_COLOUR16);  // and comes back with its check mark
  EXPECT_EQ(Buttons(dialog.state), "ooooxx--Xo");
  // The checked choice again: its remark again, the same enabling again.
  dialog.state.buttons[BUTTON_PACKED].enabled = false;
  // The packed box was just disabled by hand, so the expected state shows that the command works
  // out the enabling again even when the choice has not changed.
  const SaveDialogStep again = dialog.Click(IDC_COLOUR16);
  EXPECT_STREQ(again.remark, kColour16Sjis);
  EXPECT_EQ(Buttons(dialog.state), "ooooxx--Xo");
}

TEST(SaveDialogCommands, AModeCommandForAnUncheckedChoiceOnlyRemarks) {
  // A command from a choice that is not checked (a double-click's second report, say).
  DialogSession dialog(8, 8, 0, 255);
  const SaveDialogState before = dialog.state;
  // Calls the command directly, because Click would first check the button and so remove the very
  // situation under test.
  const SaveDialogStep step =
      SaveDialogCommand(IDC_COLOUR16, dialog.request, dialog.state, dialog.options);
  EXPECT_STREQ(step.remark, kColour16Sjis);
  EXPECT_EQ(std::memcmp(&before, &dialog.state, sizeof before), 0);
}

TEST(SaveDialogCommands, TheCSourceBoxRenamesTheFileAfterTheChange) {
  DialogSession dialog(8, 8, 0, 255, "C:\\pics\\pic.fr");
  SaveDialogStep step = dialog.Click(IDC_CSOURCE);
  EXPECT_STREQ(dialog.state.fileName, "pic.h");
  // The box's remark may follow the change; OK is the step that asks for its remark first.
  EXPECT_FALSE(step.remarkFirst);
  step = dialog.Click(IDC_CSOURCE);
  EXPECT_STREQ(dialog.state.fileName, "pic.fr");
  EXPECT_STREQ(step.remark, kBinarySjis);
  EXPECT_EQ(Buttons(dialog.state), "xoooo-xooo");
}

TEST(SaveDialogCommands, OtherCommandsChangeNothing) {
  DialogSession dialog(8, 8, 0, 255);
  const SaveDialogState before = dialog.state;
  // None of these ids belongs to a button with a state. If one did, Click would move its check
  // mark and the comparison at the end would fail.
  for (int id : {0, 3, 1001, 1008, 1009, 1011, 1012, 1016, 1018, 0xFFFF}) {
    const SaveDialogStep step = dialog.Click(id);
    EXPECT_EQ(step.remark, nullptr) << id;
    EXPECT_EQ(step.end, DialogEnd::None) << id;
  }
  EXPECT_EQ(std::memcmp(&before, &dialog.state, sizeof before), 0);
}

TEST(SaveDialogOk, EachOfTheSevenModes) {
  struct Case {
    uint8_t highestIndex;
    std::vector<int> clicks;
    FrMode mode;
  };
  // The last row checks the packed box before changing the colour format, to show that the mark
  // carries over from one colour format to the other.
  const Case cases[] = {
      {0, {}, FR_MONO2},
      {0, {IDC_GREY4}, FR_GREY4},
      {0, {IDC_GREY3_TRANSPARENT}, FR_GREY3_TRANSPARENT},
      {9, {IDC_COLOUR16}, FR_COLOUR16_PLANAR},
      {9, {IDC_COLOUR16, IDC_PACKED}, FR_COLOUR16_PACKED},
      {9, {IDC_COLOUR15_TRANSPARENT}, FR_COLOUR15_TRANSPARENT_PLANAR},
      {9, {IDC_PACKED, IDC_COLOUR15_TRANSPARENT}, FR_COLOUR15_TRANSPARENT_PACKED},
  };
  for (const Case& c : cases) {
    DialogSession dialog(8, 8, c.highestIndex, 255);
    for (int id : c.clicks) dialog.Click(id);
    const SaveDialogStep step = dialog.Click(SAVE_DIALOG_OK);
    EXPECT_EQ(step.end, DialogEnd::Confirmed);
    EXPECT_TRUE(step.remarkFirst);
    EXPECT_EQ(ModeOf(dialog.options), c.mode);
    const SaveOptions expected = OptionsFor(c.mode, GreyChannel::Red, false);
    // Compares the whole record, so a wrong value in a field that ModeOf doesn't look at shows
    // too.
    EXPECT_EQ(std::memcmp(&dialog.options, &expected, sizeof expected), 0) << int{c.mode};
  }
}

TEST(SaveDialogOk, WritesFieldByField) {
  struct Case {
    const char* what;
    uint8_t highestIndex;
    // The values are, in order, the element kind (Char for two levels, Short for four, Long for
    // colour), transparent index 0, packed, the grey channel and C source.
    SaveOptions before;
    std::vector<int> clicks;
    SaveOptions after;
  };
  const SaveOptions blue = {ElementKind::Short, 1, 1, GreyChannel::Blue, 1};
  // A packed box that is checked but disabled is saved as 0. A colour save leaves the grey channel
  // as it was: in the fourth row green is clicked, yet blue stays. The grey formats do write the
  // checked channel.
  const Case cases[] = {
      {"packed box checked but disabled", 0, {}, {IDC_COLOUR15_TRANSPARENT, IDC_PACKED, IDC_MONO2},
       {ElementKind::Char, 0, 0, GreyChannel::Red, 0}},
      {"packed box back in play", 0, {},
       {IDC_COLOUR15_TRANSPARENT, IDC_PACKED, IDC_MONO2, IDC_COLOUR16},
       {ElementKind::Long, 0, 1, GreyChannel::Red, 0}},
      {"grey channel kept by colour", 9, blue, {IDC_COLOUR15_TRANSPARENT},
       {ElementKind::Long, 1, 0, GreyChannel::Blue, 0}},
      {"grey channel kept by colour, R G B set before", 0, blue,
       {IDC_GREEN, IDC_COLOUR16, IDC_PACKED, IDC_CSOURCE},
       {ElementKind::Long, 0, 1, GreyChannel::Blue, 1}},
      {"four levels in green", 0, blue, {IDC_GREY4, IDC_GREEN},
       {ElementKind::Short, 0, 0, GreyChannel::Green, 0}},
      {"two levels in blue, C source", 0, {}, {IDC_BLUE, IDC_CSOURCE},
       {ElementKind::Char, 0, 0, GreyChannel::Blue, 1}},
  };
  for (const Case& c : cases) {
    DialogSession dialog(8, 8, c.highestIndex, 255);
    // Filled with values unlike the dialog's, so that a field OK keeps can be told from one it
    // writes.
    dialog.options = c.before;
    for (int id : c.clicks) dialog.Click(id);
    dialog.Click(SAVE_DIALOG_OK);
    EXPECT_EQ(std::memcmp(&dialog.options, &c.after, sizeof c.after), 0) << c.what;
  }
}

TEST(SaveDialogOk, WithNoModeCheckedTheKindIsKept) {
  // Not reachable by the user; should it happen, the format of the last save stands.
  struct Case {
    SaveOptions before;
    SaveOptions after;
  };
  // With no choice checked, the kind and its transparent and packed fields stay. C source is
  // written in both rows, but green only in the second, where the kept kind is a grey one; the
  // colour row keeps blue.
  const Case cases[] = {
      {{ElementKind::Long, 1, 1, GreyChannel::Blue, 0},
       {ElementKind::Long, 1, 1, GreyChannel::Blue, 1}},
      {{ElementKind::Short, 1, 0, GreyChannel::Blue, 0},
       {ElementKind::Short, 1, 0, GreyChannel::Green, 1}},
  };
  for (const Case& c : cases) {
    DialogSession dialog(8, 8, 0, 255);
    dialog.Click(IDC_GREEN);
    dialog.Click(IDC_CSOURCE);
    // Done by hand after the clicks, as a click on a radio button can only move the mark, never
    // remove it.
    for (int b = BUTTON_MONO2; b <= BUTTON_COLOUR16; ++b) dialog.state.buttons[b].checked = false;
    dialog.options = c.before;
    const SaveDialogStep step = dialog.Click(SAVE_DIALOG_OK);
    EXPECT_EQ(step.end, DialogEnd::Confirmed);
    EXPECT_EQ(std::memcmp(&dialog.options, &c.after, sizeof c.after), 0);
  }
}

TEST(SaveDialogCancel, LeavesTheOptionsAlone) {
  const SaveOptions before = {ElementKind::Long, 1, 1, GreyChannel::Green, 1};
  DialogSession dialog(8, 8, 0, 255);
  dialog.options = before;
  // These clicks change the dialog's state only; the options are written on OK.
  dialog.Click(IDC_GREY4);
  dialog.Click(IDC_BLUE);
  const SaveDialogStep step = dialog.Click(SAVE_DIALOG_CANCEL);
  EXPECT_EQ(step.end, DialogEnd::Cancelled);
  EXPECT_STREQ(step.remark, kCancelSjis);
  EXPECT_EQ(std::memcmp(&dialog.options, &before, sizeof before), 0);

  // A dialog destroyed without either button counts as cancelled, but says nothing.
  const SaveDialogStep destroyed = SaveDialogDestroyed();
  EXPECT_EQ(destroyed.end, DialogEnd::Cancelled);
  EXPECT_EQ(destroyed.remark, nullptr);
}

TEST(SaveDialogPlacement, CentredWithEachHalvingTruncatedTowardZero) {
  struct Case {
    ScreenRect window, reference;
    ScreenPoint origin;
  };
  // The origin is the reference's corner plus half the difference in size, and the window's own
  // position plays no part. First row: 100 + (800 - 200) / 2 = 400 and 80 + (600 - 100) / 2 = 330.
  // A window larger than its reference gives a negative difference, where a shift in place of the
  // division would round down: -5 would give -3 and an x of 7, not 8.
  const Case cases[] = {
      {{0, 0, 200, 100}, {100, 80, 900, 680}, {400, 330}},
      {{50, 60, 251, 161}, {0, 0, 1280, 1024}, {539, 461}},    // odd differences: 1079 / 2, 923 / 2
      {{0, 0, 101, 51}, {10, 20, 110, 70}, {10, 20}},          // -1 / 2 is 0, not -1
      {{0, 0, 105, 57}, {10, 20, 110, 70}, {8, 17}},           // -5 / 2 is -2, -7 / 2 is -3
      {{0, 0, 100, 50}, {-500, -300, -100, -100}, {-350, -225}},
  };
  for (const Case& c : cases) {
    const ScreenPoint origin = CentredOrigin(c.window, c.reference);
    EXPECT_EQ(origin.x, c.origin.x);
    EXPECT_EQ(origin.y, c.origin.y);
  }
}

}  // namespace
}  // namespace fr
