// The save-options dialog of the real frsave.dll under Wine: its template read back out of the
// DLL, and the dialog driven as a user would through _DPEncode, with a recording mascot.
#include "sstp_test_listener.h"  // before <windows.h>: it brings <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fr_version.h"
#include "expected_messages.h"
#include "expected_remarks.h"
#include "frsave_texts.h"
#include "save_dialog_ids.h"
#include "save_dialog_texts.h"
#include "save_dialog_win32.h"
#include "test_picture.h"
#include "win_support.h"

namespace fr::wintest {
namespace {

using test::SstpConnection;
using test::SstpListener;

using test::TestPicture;
using Bytes = std::vector<uint8_t>;

// ---- The template ----

// A name-or-ordinal field of a dialog template.
struct NameOrOrdinal {
  uint16_t ordinal = 0;  // 0: a name (or nothing, when the name is empty)
  std::wstring name;
  bool operator==(const NameOrOrdinal&) const = default;
};

// One control of the template. Coordinates stay in dialog units as stored, and are signed, so
// TemplateReader casts each WORD to int16_t.
struct TemplateItem {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  NameOrOrdinal windowClass, text;
  // Length of the creation data that follows the item. The reader steps over the data itself, so a
  // test can check only that there is none.
  uint16_t extraBytes = 0;
};

// The dialog's own record plus its items in template order. That order is kept because the test
// matches items to kItems by position.
struct DialogTemplate {
  uint32_t style = 0, exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu, windowClass;
  std::wstring caption;
  // pointSize and font are present in the template only when style has DS_SETFONT. Otherwise the
  // reader leaves 0 and an empty name here and goes straight on to the items.
  uint16_t pointSize = 0;
  std::wstring font;
  std::vector<TemplateItem> items;
};

// Reads a DLGTEMPLATE and its DLGITEMTEMPLATEs; every field is WORD aligned, every item
// DWORD aligned from the start of the template.
class TemplateReader {
 public:
  // Borrows the bytes without copying, so they must outlive the reader. For a resource that means
  // the DLL has to stay loaded.
  TemplateReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  // Walks the template once, front to back; the order of the reads is the file format, so no two
  // may be swapped. A reader serves for one Read(), as at_ is not rewound. Check `overrun` before
  // using the result: a truncated template still yields a DialogTemplate, filled up with zeros.
  DialogTemplate Read() {
    DialogTemplate dialog;
    dialog.style = Dword();
    dialog.exStyle = Dword();
    const uint16_t count = Word();
    dialog.x = static_cast<int16_t>(Word());
    dialog.y = static_cast<int16_t>(Word());
    dialog.cx = static_cast<int16_t>(Word());
    dialog.cy = static_cast<int16_t>(Word());
    dialog.menu = Field();
    dialog.windowClass = Field();
    dialog.caption = String();
    if (dialog.style & DS_SETFONT) {
      dialog.pointSize = Word();
      dialog.font = String();
    }
    // The overrun test keeps a bad count, at worst 65535, from producing that many empty items.
    // The item in which the data ran out is still appended.
    for (uint16_t i = 0; i < count && !overrun; ++i) {
      // Rounds up to the next multiple of 4: 50 becomes 52, while 52 stays 52. The strings and
      // fields before it can end on any WORD, so without this step the next style could be read
      // two bytes early.
      at_ = (at_ + 3) & ~size_t{3};
      TemplateItem item;
      item.style = Dword();
      item.exStyle = Dword();
      item.x = static_cast<int16_t>(Word());
      item.y = static_cast<int16_t>(Word());
      item.cx = static_cast<int16_t>(Word());
      item.cy = static_cast<int16_t>(Word());
      item.id = Word();
      item.windowClass = Field();
      item.text = Field();
      item.extraBytes = Word();
      // May move at_ beyond the end of the data; a following item then meets the bounds check in
      // Word().
      at_ += item.extraBytes;
      dialog.items.push_back(item);
    }
    return dialog;
  }
  // Set by Word() at the first read past the end and not cleared afterwards, so one check after
  // Read() covers all the reads.
  bool overrun = false;

 private:
  // Reads a little-endian WORD: the bytes 34 12 give 0x1234. Every other read goes through here,
  // so this is the one bounds check. Past the end it returns 0 without advancing, and that 0 also
  // ends a string.
  uint16_t Word() {
    if (at_ + 2 > size_) {
      overrun = true;
      return 0;
    }
    const uint16_t value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  uint32_t Dword() {
    // The low half needs a statement of its own: the operands of | have no fixed order of
    // evaluation, so two Word() calls in one expression could come out swapped.
    const uint32_t low = Word();
    return low | uint32_t{Word()} << 16;
  }
  std::wstring String() {
    std::wstring text;
    // The terminating zero is consumed too, which leaves at_ on the next field. An empty string
    // therefore takes one WORD.
    for (uint16_t c; (c = Word()) != 0 && !overrun;) text += static_cast<wchar_t>(c);
    return text;
  }
  // The first WORD decides the form: 0xFFFF is followed by an ordinal, 0 means nothing is there,
  // and anything else is already the first character of a name.
  NameOrOrdinal Field() {
    NameOrOrdinal field;
    const size_t start = at_;
    const uint16_t first = Word();
    if (first == 0xFFFF) {
      field.ordinal = Word();
    } else if (first != 0) {
      // Goes back so that String() sees the first character again.
      at_ = start;
      field.name = String();
    }
    return field;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

// Predefined window classes stand in a template as ordinals, not names: 0xFFFF, then this number.
// Field() returns them with an empty name.
constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kDefaultButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr uint32_t kPushButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr uint32_t kGroupBox = kChild | BS_GROUPBOX;
constexpr uint32_t kInfoText = kChild | WS_GROUP | SS_CENTER | SS_SUNKEN | SS_CENTERIMAGE;
constexpr uint32_t kRadio = kChild | BS_AUTORADIOBUTTON;
// WS_GROUP opens a group that runs to the next control with that style, and an automatic radio
// button clears only the others of its group. In kItems the five formats and the three shades each
// begin with kFirstRadio, so choosing a shade leaves the format checked.
constexpr uint32_t kFirstRadio = kRadio | WS_GROUP;
constexpr uint32_t kCheckBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr uint32_t kLeftText = kChild | WS_GROUP | SS_LEFT;
constexpr uint32_t kRightText = kChild | WS_GROUP | SS_RIGHT;

// The class is always an ordinal and the text always a name here, so one plain value for each is
// enough; the test wraps them in NameOrOrdinal to compare.
struct ExpectedItem {
  uint16_t id;
  uint16_t windowClass;
  const wchar_t* text;
  int16_t x, y, cx, cy;
  uint32_t style;
};
// -1 as a WORD, the id for controls that no code looks up. Several rows share it, so rows are
// matched by position and not by id.
constexpr uint16_t kNoId = 0xFFFF;
// The rows stand in template order, which is also the order of the Tab key and of the radio
// groups. Moving a row is a change of behaviour, not of layout alone.
const ExpectedItem kItems[] = {
    {IDOK, kButtonClass, L"保存", 174, 228, 50, 14, kDefaultButton},
    {kNoId, kButtonClass, L" 画像情報", 7, 7, 217, 50, kGroupBox},
    {kNoId, kStaticClass, L"画像サイズ", 12, 21, 42, 12, kInfoText},
    {IDC_SIZE_TEXT, kStaticClass, L"", 57, 21, 162, 12, kInfoText},
    {kNoId, kStaticClass, L"使用色", 12, 36, 42, 12, kInfoText},
    {IDC_COLOUR_TEXT, kStaticClass, L"", 57, 36, 30, 12, kInfoText},
    {kNoId, kButtonClass, L" 保存形式", 7, 64, 217, 156, kGroupBox},
    {kNoId, kButtonClass, L" モノクロ形式", 12, 75, 96, 99, kGroupBox},
    {kNoId, kButtonClass, L" カラー形式 (WSC専用)", 117, 75, 93, 63, kGroupBox},
    {IDC_MONO2, kButtonClass, L"白黒 ２階調 (&1)", 18, 90, 61, 10, kFirstRadio},
    {IDC_GREY3_TRANSPARENT, kButtonClass, L"グレー３階調＋透明* (&3)", 18, 105, 87, 10, kRadio},
    {IDC_GREY4, kButtonClass, L"グレー４階調 (&4)", 18, 120, 63, 10, kRadio},
    {IDC_COLOUR15_TRANSPARENT, kButtonClass, L"15色＋透明* (&5)", 126, 90, 64, 10, kRadio},
    {IDC_COLOUR16, kButtonClass, L"16色 (&6)", 126, 105, 40, 10, kRadio},
    {IDC_PACKED, kButtonClass, L"パックト形式 (&P)", 141, 120, 63, 10, kCheckBox},
    {kNoId, kButtonClass, L" 階調要素", 18, 138, 81, 30, kGroupBox},
    {IDC_RED, kButtonClass, L"&R", 24, 150, 21, 10, kFirstRadio},
    {IDC_GREEN, kButtonClass, L"&G", 51, 150, 21, 10, kRadio},
    {IDC_BLUE, kButtonClass, L"&B", 75, 150, 21, 10, kRadio},
    {kNoId, kStaticClass, L"透明 指定を行なうと、ｶﾗｰｲﾝﾃﾞｯｸｽ 0 番が透過色になります。", 126, 147, 84, 27,
     kLeftText},
    {IDCANCEL, kButtonClass, L"ｷｬﾝｾﾙ", 119, 228, 50, 14, kPushButton},
    {kNoId, kStaticClass, L"(*)", 114, 147, 9, 8, kRightText},
    {IDC_CSOURCE, kButtonClass, L"Ｃソースとして出力 (拡張子が h に変更されます) (&C)", 15, 186, 169, 10,
     kCheckBox},
    {kNoId, kStaticClass, L"ファイル名", 93, 36, 42, 12, kInfoText},
    {IDC_FILE_NAME, kStaticClass, L"", 138, 36, 81, 12, kInfoText},
    {kNoId, kStaticClass, L"Version " FR_VERSION_TEXT "  (2001/01/05)", 7, 234, 80, 8, kLeftText},
    {kNoId, kStaticClass, L"保存先のﾌｫﾙﾀﾞに bmpcnv.exe で使用する format ﾌｧｲﾙが必要です", 17, 201, 196,
     8, kLeftText},
};

// Returning TRUE keeps the enumeration going, so that a second language of the same dialog would
// be collected as well and fail the comparison.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
  return TRUE;
}

// Finds the dialog in the loaded DLL, parses its raw bytes with TemplateReader and compares every
// field with the constants above. No window is made, so fonts and screen settings have no
// influence.
TEST(SaveDialogTemplate, ResourceOneHundredAndOneIsTheDialogOfTheTable) {
  const Plugin plugin = LoadPlugin("frsave.dll");
  std::vector<WORD> languages;
  EnumResourceLanguagesA(plugin.module, RT_DIALOG, MAKEINTRESOURCEA(IDD_SAVE_OPTIONS),
                         CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
  // 1041 is Japanese. The vector must hold just this one entry, so an added translation fails here
  // too.
  EXPECT_EQ(languages, std::vector<WORD>{1041});

  HRSRC found = FindResourceExA(plugin.module, RT_DIALOG,
                                MAKEINTRESOURCEA(IDD_SAVE_OPTIONS), 1041);
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(plugin.module, found);
  ASSERT_NE(loaded, nullptr);
  TemplateReader reader(static_cast<const uint8_t*>(LockResource(loaded)),
                        SizeofResource(plugin.module, found));
  const DialogTemplate dialog = reader.Read();
  // Stops here if the data ran short, since the checks below would otherwise compare made-up
  // zeros.
  ASSERT_FALSE(reader.overrun);

  // The bare number and the named styles are checked separately: 0x80000000 + 0x00C00000 + 0x80 +
  // 0x40 gives 0x80C000C0. The first pins the stored bits, the second says what they are.
  EXPECT_EQ(dialog.style, 0x80C000C0u);
  EXPECT_EQ(dialog.style,
            static_cast<uint32_t>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 231);
  EXPECT_EQ(dialog.cy, 249);
  EXPECT_EQ(dialog.menu, NameOrOrdinal{});
  EXPECT_EQ(dialog.windowClass, NameOrOrdinal{});
  EXPECT_EQ(dialog.caption, L"WonderWitch Freyaｲﾒｰｼﾞﾘｿｰｽ  保存形式設定");
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.font, L"ＭＳ Ｐゴシック");

  // Must be an ASSERT: the loop below indexes both lists with the same i.
  ASSERT_EQ(dialog.items.size(), std::size(kItems));
  for (size_t i = 0; i < std::size(kItems); ++i) {
    const ExpectedItem& want = kItems[i];
    const TemplateItem& item = dialog.items[i];
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(item.id, want.id);
    EXPECT_EQ(item.windowClass, (NameOrOrdinal{want.windowClass, L""}));
    EXPECT_EQ(item.text, (NameOrOrdinal{0, want.text}));
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    // Prints the actual style in hexadecimal on failure, the form in which the style bits can be
    // told apart.
    EXPECT_EQ(item.style, want.style) << std::hex << item.style;
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.extraBytes, 0u);
  }
}

// ---- The dialog, driven through _DPEncode ----

constexpr int kEscape = -1;  // closes the dialog with the Escape key instead of a button
// Both values are negative so that Driver::close can hold either of them or a control id without
// confusion.
constexpr int kEnter = -2;   // with the Enter key: the default button

// Control states in the order 1002 1003 1004 1005 1006, packed, R G B, C source:
// 'x' enabled and checked, 'o' enabled, 'X' disabled but checked, '-' disabled.
constexpr int kStateIds[] = {IDC_MONO2, IDC_GREY3_TRANSPARENT, IDC_GREY4, IDC_COLOUR15_TRANSPARENT,
                             IDC_COLOUR16, IDC_PACKED, IDC_RED, IDC_GREEN, IDC_BLUE, IDC_CSOURCE};

// What a user could read off the dialog at one moment, copied into strings, because the comparison
// happens when the window is already gone. The texts are Shift_JIS bytes, as the ANSI calls
// deliver them.
struct Snapshot {
  std::string buttons, sizeText, colourText, fileName;
};

// Builds `buttons` in the order of kStateIds, one letter for each control. "xoooo-xooo" thus
// reads: first format chosen, the other four available, packed disabled and clear, red chosen out
// of three shades, C source clear.
Snapshot SnapshotOf(HWND dialog) {
  Snapshot seen;
  for (int id : kStateIds) {
    const bool enabled = IsWindowEnabled(GetDlgItem(dialog, id));
    const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    seen.buttons += enabled ? (checked ? 'x' : 'o') : (checked ? 'X' : '-');
  }
  seen.sizeText = WindowTextOf(GetDlgItem(dialog, IDC_SIZE_TEXT));
  seen.colourText = WindowTextOf(GetDlgItem(dialog, IDC_COLOUR_TEXT));
  seen.fileName = WindowTextOf(GetDlgItem(dialog, IDC_FILE_NAME));
  return seen;
}

// A key pressed on the keyboard, while the dialog is the active window: the dialog manager
// turns Escape into IDCANCEL and Enter into the default button's command.
void PressKey(HWND dialog, WORD key) {
  // SendInput has no target window; the keys go to whatever has the foreground. Without this line
  // they could land in another window and the dialog would stay open.
  SetForegroundWindow(dialog);
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = key;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Only queues the key press and release. Unlike Driver::Click, it returns before the dialog has
  // reacted, so it is used as the last action on a dialog.
  SendInput(2, keys, sizeof(INPUT));
}

// Drives the dialog from the watcher's thread: a snapshot when it opens and after each click,
// then the closing button or key. Every click returns only after the dialog has handled it,
// remark included. Observations are checked later, on the test's own thread.
struct Driver {
  // Set `clicks` and `close` before the save; the remaining fields are results, to be read once
  // the save has returned.
  std::vector<int> clicks;
  int close = IDOK;

  // Counts openings, so that a test can tell a dialog that never appeared (0) from one that was
  // driven (1).
  int dialogs = 0;
  std::vector<Snapshot> snapshots;
  RECT rect{};
  HWND owner = nullptr;
  // Filled on the watcher's thread and turned into test failures by SaveDialogTest::Save().
  std::vector<std::string> problems;

  // Called by the DialogWatcher with the open dialog. It must end by closing it, since the encode
  // call on the test's thread does not return before that.
  void operator()(HWND dialog) {
    ++dialogs;
    GetWindowRect(dialog, &rect);
    owner = GetWindow(dialog, GW_OWNER);
    // The opening state is snapshots[0], so the state after clicks[i] is snapshots[i + 1]. The
    // tests rely on this offset.
    snapshots.push_back(SnapshotOf(dialog));
    for (int id : clicks) {
      Click(dialog, id);
      snapshots.push_back(SnapshotOf(dialog));
    }
    if (close == kEscape)
      PressKey(dialog, VK_ESCAPE);
    else if (close == kEnter)
      PressKey(dialog, VK_RETURN);
    else
      Click(dialog, close);
  }

  // BM_CLICK acts like a mouse click, notification of the dialog included. The limit of 30000 ms
  // keeps a dialog that hangs from blocking the run: it becomes an entry in `problems`, and the
  // driver carries on.
  void Click(HWND dialog, int id) {
    DWORD_PTR ignored;
    if (!SendMessageTimeoutA(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &ignored))
      problems.push_back("click on " + std::to_string(id) + " not handled");
  }
};

// Loads both plug-ins once for the whole suite, while the listener, the temporary folder and the
// counters are new for each test. A typical test fills a picture and a Driver, calls Save(), then
// compares the snapshots, Remarks() and the files in `dir`.
class SaveDialogTest : public testing::Test {
 protected:
  // The name is asked of the plug-in itself, because it serves as the expected sender of the
  // remarks and as the caption of the message boxes.
  static void SetUpTestSuite() {
    plugin = LoadPlugin("frsave.dll");
    loader = LoadPlugin("frload.dll");
    DPInfo info{};
    plugin.getInfo(&info);
    name = info.name;
  }
  // Without a listener no remark could arrive, so the test ends here with the listener's own error
  // instead of failing later for want of remarks.
  void SetUp() override { ASSERT_TRUE(listener.listening()) << listener.error(); }

  // One save of `picture` to `dest`, the dialog driven by `driver`.
  int Save(TestPicture& picture, Driver& driver) {
    // The watcher has to exist before encode(), which blocks while the dialog is open. std::ref
    // makes it drive the caller's Driver; a copy would keep the snapshots to itself.
    DialogWatcher watcher(std::ref(driver), messageBoxAnswer);
    const int result = plugin.encode(dest.c_str(), &picture.image);
    // Replaces the boxes of the previous Save(), so `boxes` and `messages` always describe the
    // latest one.
    boxes = watcher.messageBoxes();
    messages = boxes.size();
    for (const std::string& problem : driver.problems) ADD_FAILURE() << problem;
    return result;
  }
  // The scripts of the remarks that have arrived since the last call; each must have come
  // from frsave by name and as one well-formed request.
  std::vector<std::string> Remarks(size_t expected) {
    // The listener counts connections over the whole test, so the wait is for the running total:
    // with 2 seen and 2 expected it asks for 4 and returns numbers 3 and 4. Surplus remarks are
    // returned as well and make the caller's comparison fail.
    const std::vector<SstpConnection> ended = listener.WaitForEnded(seen + expected);
    std::vector<std::string> scripts;
    for (size_t i = seen; i < ended.size(); ++i) {
      const std::string& request = ended[i].received;
      const std::string lead = "SEND SSTP/1.0\r\nSender: " + name + "\r\nScript: ";
      const std::string end = "\\e\r\n\r\n";
      // The length is tested first, so that the lead and the end cannot overlap and the
      // subtractions on unsigned sizes below cannot wrap around.
      if (request.size() >= lead.size() + end.size() &&
          request.compare(0, lead.size(), lead) == 0 &&
          request.compare(request.size() - end.size(), end.size(), end) == 0)
        scripts.push_back(request.substr(lead.size(), request.size() - lead.size() - end.size()));
      else
        scripts.push_back("malformed request: " + request);
    }
    // Advances by what really arrived, not by `expected`, so a remark is never reported twice.
    seen = ended.size();
    return scripts;
  }

  static Plugin plugin;
  static Plugin loader;  // frload.dll, to read a saved file back as the editor would
  static std::string name;
  SstpListener listener;
  // How many of the listener's connections have been dealt with. Whatever reads the listener
  // without Remarks() has to keep this in step.
  size_t seen = 0;
  int messageBoxAnswer = IDOK;  // how the message boxes of the next Save are closed
  std::vector<SeenMessageBox> boxes;
  size_t messages = 0;
  // Must stay above `dest`: members are initialised in the order of declaration, and dest is built
  // from the folder's path.
  TempDir dir;
  std::string dest = dir.Path("pic.fr");
};
Plugin SaveDialogTest::plugin;
Plugin SaveDialogTest::loader;
std::string SaveDialogTest::name;

// Opens the dialog once for each picture and cancels it, so that only the opening state is under
// test and no file is written. The highest index decides which formats are enabled, the
// transparent index which of them is preselected.
TEST_F(SaveDialogTest, OpeningShowsOffersSizeAndColours) {
  struct Case {
    int width, height;
    uint8_t highestIndex;
    int32_t transparentIndex;
    const char* buttons;
    const char* sizeText;
    const char* colourText;
    std::string remark;
  };
  // Sizes are rounded up to multiples of 8, with the number of tiles in brackets: 60 x 30 becomes
  // 64(8) x 32(4). The correction remark is given the pixels added, here 4 and 2; 1 x 1 grows by 7
  // and 7. The colour text is the highest index plus one, so index 16 gives 17.
  const Case cases[] = {
      // "1 色"
      {64, 32, 0, 255, "xoooo-xooo", "64(8) x 32(4)", "1 \x90\x46", test::kPromptSjis},
      // "60 x 30 ＝(補正)⇒ 64(8) x 32(4)", "3 色"
      {60, 30, 2, 0, "oxooo-xooo", "60 x 30 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 64(8) x 32(4)",
       "3 \x90\x46", test::CorrectionRemarkSjis(4, 2)},
      // "64 x 30 ＝(補正)⇒ 64(8) x 32(4)", "4 色"
      {64, 30, 3, 0, "-xooo-xooo", "64 x 30 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 64(8) x 32(4)",
       "4 \x90\x46", test::CorrectionRemarkSjis(0, 2)},
      // "1 x 1 ＝(補正)⇒ 8(1) x 8(1)", "5 色"
      {1, 1, 4, 255, "-oooxoX--o", "1 x 1 \x81\x81(\x95\xE2\x90\xB3)\x81\xCB 8(1) x 8(1)",
       "5 \x90\x46", test::CorrectionRemarkSjis(7, 7)},
      // "6 色"
      {16, 8, 5, 0, "---xooX--o", "16(2) x 8(1)", "6 \x90\x46", test::kPromptSjis},
      // "17 色"
      {16, 8, 16, 255, "---oxoX--o", "16(2) x 8(1)", "17 \x90\x46", test::kPromptSjis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", highest " +
                 std::to_string(c.highestIndex));
    TestPicture picture(c.width, c.height);
    // This single pixel carries the highest index, and with it everything the row expects about
    // colours.
    picture.Set(0, 0, c.highestIndex);
    picture.image.transparentIndex = c.transparentIndex;
    Driver driver;
    driver.close = IDCANCEL;
    EXPECT_EQ(Save(picture, driver), 0);
    ASSERT_EQ(driver.dialogs, 1);
    // Guards the snapshots[0] below, which would be out of range if the dialog had not been seen.
    ASSERT_EQ(driver.snapshots.size(), 1u);
    EXPECT_EQ(driver.snapshots[0].buttons, c.buttons);
    EXPECT_EQ(driver.snapshots[0].sizeText, c.sizeText);
    EXPECT_EQ(driver.snapshots[0].colourText, c.colourText);
    EXPECT_EQ(driver.snapshots[0].fileName, "pic.fr");
    // One remark on opening, either the prompt or the size correction in its place, and one for
    // the cancel.
    EXPECT_EQ(Remarks(2), (std::vector<std::string>{c.remark, test::kCancelSjis}));
    EXPECT_EQ(messages, c.highestIndex == 16 ? 1u : 0u);  // the question on index 16, answered OK
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// Each click with the remark it draws and the control states after it.
struct Step {
  // Control to click; `remark` and `buttons` are what must follow from it, the latter in
  // SnapshotOf()'s notation.
  int id;
  const char* remark;
  const char* buttons;
  const char* fileName = "pic.fr";
};

// Makes all the clicks in one dialog, then saves, so it also shows what the dialog remembers while
// a group is disabled.
TEST_F(SaveDialogTest, ClicksAsAUserWould) {
  // Each row builds on those before it, so their order matters. Green, chosen in row 4, stays
  // checked but disabled ("-X-") through the 16-colour rows 5 to 10, and is enabled again, still
  // checked, when four greys are chosen in row 11.
  const Step steps[] = {
      {IDC_COLOUR15_TRANSPARENT, test::kColour15TransparentSjis, "oooxooX--o"},
      {IDC_PACKED, test::kPackedSjis, "oooxoxX--o"},
      {IDC_MONO2, test::kMono2Sjis, "xooooXxooo"},  // packed: disabled, still checked
      {IDC_GREEN, test::kGreenSjis, "xooooXoxoo"},
      {IDC_COLOUR16, test::kColour16Sjis, "ooooxx-X-o"},  // packed back with its check mark
      {IDC_COLOUR16, test::kColour16Sjis, "ooooxx-X-o"},  // the checked choice again
      {IDC_PACKED, test::kPlanarSjis, "ooooxo-X-o"},
      {IDC_PACKED, test::kPackedSjis, "ooooxx-X-o"},
      {IDC_CSOURCE, test::kCSourceSjis, "ooooxx-X-x", "pic.h"},
      {IDC_CSOURCE, test::kBinarySjis, "ooooxx-X-o", "pic.fr"},
      {IDC_GREY4, test::kGrey4Sjis, "ooxooXoxoo"},
      {IDC_BLUE, test::kBlueSjis, "ooxooXooxo"},
      {IDC_GREY3_TRANSPARENT, test::kGrey3TransparentSjis, "oxoooXooxo"},
      {IDC_RED, test::kRedSjis, "oxoooXxooo"},
  };
  TestPicture picture(8, 8);
  Driver driver;
  // The expected remarks are put together in the order they are sent: the prompt, one for each of
  // the 14 clicks, then the success remark, 16 in all.
  std::vector<std::string> remarks = {test::kPromptSjis};
  for (const Step& step : steps) {
    driver.clicks.push_back(step.id);
    remarks.push_back(step.remark);
  }
  remarks.push_back(test::kOkFrSjis);
  EXPECT_EQ(Save(picture, driver), 1);
  ASSERT_EQ(driver.snapshots.size(), std::size(steps) + 1);
  EXPECT_EQ(driver.snapshots[0].buttons, "xoooo-xooo");
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("after click " + std::to_string(i + 1) + " on " + std::to_string(steps[i].id));
    EXPECT_EQ(driver.snapshots[i + 1].buttons, steps[i].buttons);
    EXPECT_EQ(driver.snapshots[i + 1].fileName, steps[i].fileName);
    EXPECT_EQ(driver.snapshots[i + 1].sizeText, "8(1) x 8(1)");
  }
  EXPECT_EQ(Remarks(remarks.size()), remarks);
  // Three grey levels and transparent, shades from red, as the last choices said.
  const Bytes saved = ReadFileBytes(dest);
  // 16 bytes of header and one 8 x 8 tile at two bits a pixel, which is another 16.
  ASSERT_EQ(saved.size(), 32u);
  // The mode is the byte at offset 10 of an FR file, as in the header that SampleFile() builds.
  EXPECT_EQ(saved[10], FR_GREY3_TRANSPARENT);
  EXPECT_EQ(messages, 0u);
}

// An 8 x 8 picture with index 1 at (0, 0) and 2 at (1, 0), and four palette entries whose red,
// green and blue differ, so that the mode, the layout and the grey channel all show.
void PaintSample(TestPicture& picture) {
  picture.Set(0, 0, 1);
  picture.Set(1, 0, 2);
  // The bytes of a quad run blue, green, red: this entry is blue 0x80, green 0x00, red 0xFF.
  picture.colours()[0] = RgbQuad{0x80, 0x00, 0xFF, 0};
  picture.colours()[1] = RgbQuad{0x12, 0x34, 0x56, 0};
  picture.colours()[2] = RgbQuad{0x40, 0xFF, 0x00, 0};
  picture.colours()[3] = RgbQuad{0x30, 0x20, 0x10, 0};
}

// The sample as an FR file: the header, the colour palette of the colour modes, and one tile
// whose first row is `firstRow`.
Bytes SampleFile(uint8_t mode, const Bytes& shades, const Bytes& firstRow) {
  const bool colour = mode >= 4;
  // 64 pixels at 4 bits take 32 bytes, at 1 bit 8 bytes, at 2 bits 16 bytes.
  const size_t tileBytes = colour ? 32 : mode == 0 ? 8 : 16;
  // Colour modes add 16 palette entries of two bytes to the 16 bytes of header.
  const size_t headerBytes = colour ? 48 : 16;
  Bytes file(headerBytes + tileBytes, 0);
  // Counts whole blocks of 16 bytes, rounded down: 24 bytes in mode 0 give 1, 32 bytes for the
  // greys give 2, 80 bytes for the colour modes give 5.
  const uint8_t units = static_cast<uint8_t>(file.size() / 16);
  const uint8_t header[] = {'F', 'R', 'B', 'M', units, 0, 0, 0, 1, 1, mode};
  std::memcpy(file.data(), header, sizeof header);
  // The shades fill bytes 12 to 15. Byte 11 lies between the header array and them and keeps its
  // zero.
  std::memcpy(file.data() + 12, shades.data(), 4);
  if (colour) {
    // The first four entries as little-endian words of 4 bits each for red, green and blue. Blue
    // 0x80, green 0x00, red 0xFF keeps the upper halves 8, 0 and F, giving 0x0F08, stored as 08
    // 0F.
    const uint8_t palette[] = {0x08, 0x0F, 0x31, 0x05, 0xF4, 0x00, 0x23, 0x01};
    std::memcpy(file.data() + 16, palette, sizeof palette);
    // Starts at offset 24, behind the four painted entries. Values from 251 (0xFB) down to 240
    // (0xF0) all have F as their upper half, hence 0x0FFF throughout.
    for (size_t at = 16 + sizeof palette; at < 48; at += 2) {  // entries 4 to 15: 255 - entry
      file[at] = 0xFF;
      file[at + 1] = 0x0F;
    }
  }
  std::memcpy(file.data() + headerBytes, firstRow.data(), firstRow.size());
  return file;
}

// Compares whole files, so header, palette, shades and pixels are all covered. Every case saves
// over the file of the one before, and none may inherit its choices.
TEST_F(SaveDialogTest, EachOfTheSevenModesIsWrittenAsChosen) {
  // A shade is 255 minus the chosen channel of the palette entry. Red of the four entries is FF,
  // 56, 00, 10, which gives 00, A9, FF, EF.
  const Bytes red = {0x00, 0xA9, 0xFF, 0xEF}, green = {0xFF, 0xCB, 0x00, 0xDF},
              blue = {0x7F, 0xED, 0xBF, 0xCF}, none = {0, 0, 0, 0};
  struct Case {
    std::vector<Step> steps;
    Bytes file;
  };
  // The row bytes show the layout. Planar modes put one bit of the index in each byte, leftmost
  // pixel highest: index 1 at x = 0 sets 0x80 in the first byte, index 2 at x = 1 sets 0x40 in the
  // second. Packed modes hold two pixels in a byte, so the same pair is 0x12.
  const Case cases[] = {
      // Two levels drop index 2 (pixel (1, 0)), as chosen.
      {{{IDC_MONO2, test::kMono2Sjis, "xoooo-xooo"}}, SampleFile(0, red, {0x80})},
      {{{IDC_MONO2, test::kMono2Sjis, "xoooo-xooo"}, {IDC_BLUE, test::kBlueSjis, "xoooo-ooxo"}},
       SampleFile(0, blue, {0x80})},
      {{}, SampleFile(1, red, {0x80, 0x40})},  // the preselection: four greys hold index 2
      {{{IDC_GREY4, test::kGrey4Sjis, "ooxoo-xooo"}}, SampleFile(1, red, {0x80, 0x40})},
      {{{IDC_GREEN, test::kGreenSjis, "ooxoo-oxoo"},
        {IDC_GREY3_TRANSPARENT, test::kGrey3TransparentSjis, "oxooo-oxoo"}},
       SampleFile(2, green, {0x80, 0x40})},
      {{{IDC_COLOUR16, test::kColour16Sjis, "ooooxoX--o"}}, SampleFile(4, none, {0x80, 0x40, 0, 0})},
      {{{IDC_COLOUR16, test::kColour16Sjis, "ooooxoX--o"}, {IDC_PACKED, test::kPackedSjis, "ooooxxX--o"}},
       SampleFile(5, none, {0x12, 0, 0, 0})},
      {{{IDC_COLOUR15_TRANSPARENT, test::kColour15TransparentSjis, "oooxooX--o"}},
       SampleFile(6, none, {0x80, 0x40, 0, 0})},
      {{{IDC_COLOUR15_TRANSPARENT, test::kColour15TransparentSjis, "oooxooX--o"},
        {IDC_PACKED, test::kPackedSjis, "oooxoxX--o"}},
       SampleFile(7, none, {0x12, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.file[10]));
    TestPicture picture(8, 8);
    PaintSample(picture);
    Driver driver;
    std::vector<std::string> remarks = {test::kPromptSjis};
    for (const Step& step : c.steps) {
      driver.clicks.push_back(step.id);
      remarks.push_back(step.remark);
    }
    remarks.push_back(test::kOkFrSjis);
    EXPECT_EQ(Save(picture, driver), 1);
    ASSERT_EQ(driver.snapshots.size(), c.steps.size() + 1);
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(driver.snapshots[i + 1].buttons, c.steps[i].buttons) << "after click " << i + 1;
    EXPECT_EQ(Remarks(remarks.size()), remarks);
    EXPECT_EQ(ReadFileBytes(dest), c.file);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.fr"});
    EXPECT_EQ(messages, 0u);
  }
}

// Changes format, packing and file type before leaving, so that a save carried out by mistake
// would show either as new contents of pic.fr or as an extra pic.h.
TEST_F(SaveDialogTest, CancelAndEscapeLeaveAnExistingFileAlone) {
  const Bytes earlier = {'F', 'R', 'B', 'M', 1, 0, 0, 0, 1, 1, 0, 0,
                         1,   2,   3,   4,   5, 6, 7, 8, 9, 10, 11, 12};
  WriteFileBytes(dest, earlier);
  for (int close : {IDCANCEL, kEscape}) {
    SCOPED_TRACE(close == kEscape ? "Escape" : "Cancel");
    TestPicture picture(16, 16);
    PaintSample(picture);
    Driver driver;
    driver.clicks = {IDC_COLOUR16, IDC_PACKED, IDC_CSOURCE};
    driver.close = close;
    EXPECT_EQ(Save(picture, driver), 0);
    // The prompt, one remark for each of the three clicks, and the cancel remark, which is the
    // same for the button and for Escape.
    EXPECT_EQ(Remarks(5), (std::vector<std::string>{test::kPromptSjis, test::kColour16Sjis, test::kPackedSjis,
                                                      test::kCSourceSjis, test::kCancelSjis}));
    EXPECT_EQ(ReadFileBytes(dest), earlier);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.fr"});
    EXPECT_EQ(messages, 0u);
  }
}

// Saves the same picture twice through the same loaded DLL; the second time nothing is clicked, so
// its result shows what was carried over.
TEST_F(SaveDialogTest, CSourceIsChosenForOneSaveOnly) {
  // The dialog's own note asks for a format file in the destination folder when C source is
  // written. An empty one is enough here.
  WriteFileBytes(dir.Path("format"), {});
  TestPicture picture(8, 8);
  PaintSample(picture);
  Driver cSource;
  cSource.clicks = {IDC_COLOUR16, IDC_PACKED, IDC_CSOURCE};
  EXPECT_EQ(Save(picture, cSource), 1);
  EXPECT_EQ(Remarks(5), (std::vector<std::string>{test::kPromptSjis, test::kColour16Sjis, test::kPackedSjis,
                                                    test::kCSourceSjis, test::kOkCSourceSjis}));
  // The extension given by the caller was replaced: there is a pic.h and no pic.fr.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"format", "pic.h"}));

  // The next opening starts with the packed and C-source boxes clear again.
  Driver next;
  EXPECT_EQ(Save(picture, next), 1);
  ASSERT_EQ(next.snapshots.size(), 1u);
  // The 16-colour choice is gone as well: four greys are preselected, as for a first save of this
  // picture.
  EXPECT_EQ(next.snapshots[0].buttons, "ooxoo-xooo");
  EXPECT_EQ(next.snapshots[0].fileName, "pic.fr");
  EXPECT_EQ(Remarks(2), (std::vector<std::string>{test::kPromptSjis, test::kOkFrSjis}));
  EXPECT_EQ(ReadFileBytes(dest), SampleFile(1, {0x00, 0xA9, 0xFF, 0xEF}, {0x80, 0x40}));
}

// What frload.dll reads back from `path`, top row first; empty when it does not load.
std::vector<uint8_t> LoadedIndices(const Plugin& loader, const std::string& path) {
  BitmapCell oldBitmap = nullptr;
  PixelCell oldPixels = nullptr;
  // The two cells start out on null locals. A successful decode points them at memory of its own,
  // which this function then has to free.
  DPImage image{DP_IMAGE_RECORD_SIZE, 0, 0, 0, 0, &oldBitmap, &oldPixels};
  std::vector<uint8_t> indices;
  if (loader.decode(path.c_str(), &image) != 1) return indices;
  const int width = (*image.bitmapCell)->biWidth, height = (*image.bitmapCell)->biHeight;
  // Bitmap rows are stored bottom up, so row y from the top is stored row height - 1 - y. With 16
  // x 8 the top row begins at offset 7 * 16 = 112.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      indices.push_back((*image.pixelCell)[size_t(height - 1 - y) * size_t(width) + size_t(x)]);
  // Has to come before the cell is freed, because the handle of the bitmap is read through that
  // cell.
  GlobalFree(*image.bitmapCell);
  GlobalFree(image.pixelCell);
  GlobalFree(image.bitmapCell);
  return indices;
}

// Enter as the dialog opens saves the preselected format: it holds every index of the picture
// but 16, which no format holds, and of that the plug-in asks first.
TEST_F(SaveDialogTest, EnterOnTheOpeningChoiceKeepsEveryPixel) {
  struct Case {
    uint8_t highestIndex;
    int32_t transparentIndex;
    const char* buttons;
    uint8_t mode;
  };
  // Each highest index appears without (255) and with (0) a transparent index, which moves the
  // preselection between the plain format and its transparent counterpart.
  const Case cases[] = {
      {2, 255, "ooxoo-xooo", FR_GREY4},
      {2, 0, "oxooo-xooo", FR_GREY3_TRANSPARENT},
      {4, 255, "-oooxoX--o", FR_COLOUR16_PLANAR},
      {4, 0, "-ooxooX--o", FR_COLOUR15_TRANSPARENT_PLANAR},
      {16, 255, "---oxoX--o", FR_COLOUR16_PLANAR},
      {16, 0, "---xooX--o", FR_COLOUR15_TRANSPARENT_PLANAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("highest " + std::to_string(c.highestIndex) + ", transparent " +
                 std::to_string(c.transparentIndex));
    TestPicture picture(16, 8);
    // Slanted stripes that use every index from 0 to the highest. For 16 the values of x + 3y are
    // taken modulo 17, and row 1, starting at 3, is the first to contain 16.
    picture.Fill([&](int x, int y) { return (x + 3 * y) % (c.highestIndex + 1); });
    picture.image.transparentIndex = c.transparentIndex;
    Driver driver;
    driver.close = kEnter;
    EXPECT_EQ(Save(picture, driver), 1);
    ASSERT_EQ(driver.dialogs, 1);
    EXPECT_EQ(driver.snapshots[0].buttons, c.buttons);
    EXPECT_EQ(Remarks(2), (std::vector<std::string>{test::kPromptSjis, test::kOkFrSjis}));
    // Index 16 needs the user's consent before the dialog opens; messageBoxAnswer is still IDOK,
    // so the save goes on. The smaller indices must raise no question.
    if (c.highestIndex == 16) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, test::kIndex16QuestionSjis);
      EXPECT_EQ(boxes[0].caption, name);
      EXPECT_TRUE(boxes[0].cancel);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    const Bytes saved = ReadFileBytes(dest);
    ASSERT_GT(saved.size(), 10u);
    EXPECT_EQ(saved[10], c.mode);
    const std::vector<uint8_t> loaded = LoadedIndices(loader, dest);
    // Both sides are multiples of 8 already, so no padding is added and the loaded picture has
    // exactly the size of the original.
    ASSERT_EQ(loaded.size(), 16u * 8u);
    int lost = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t index = picture.Get(x, y);
        // Adds 1 for each pixel that differs. Index 16 is expected to come back as 0. Counting
        // first leaves one failure with a total instead of up to 128 separate ones.
        lost += loaded[size_t(y) * 16 + size_t(x)] != (index == 16 ? 0 : index);
      }
    EXPECT_EQ(lost, 0);
    // Without this the next round's Remarks(2) would start with frload's remark.
    seen = listener.WaitForEnded(seen + 1).size();  // frload's remark on the load
  }
}

// The question comes before anything else, so refusing it must leave no trace: no dialog, no
// remark, and the old file unchanged.
TEST_F(SaveDialogTest, CancelOnTheIndex16QuestionEndsTheSaveBeforeTheDialog) {
  const Bytes earlier = {1, 2, 3};
  WriteFileBytes(dest, earlier);
  for (int32_t transparent : {255, 0}) {
    SCOPED_TRACE("transparent " + std::to_string(transparent));
    TestPicture picture(8, 8);
    picture.Set(5, 5, 16);
    picture.image.transparentIndex = transparent;
    Driver driver;
    messageBoxAnswer = IDCANCEL;
    EXPECT_EQ(Save(picture, driver), 0);
    EXPECT_EQ(driver.dialogs, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, test::kIndex16QuestionSjis);
    EXPECT_TRUE(boxes[0].cancel);
    // Asks for one connection more than seen and allows 300 ms for it. Getting only the old number
    // back is the sign that nothing was sent.
    EXPECT_EQ(listener.WaitForEnded(seen + 1, 300).size(), seen);  // no remark at all
    EXPECT_EQ(ReadFileBytes(dest), earlier);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pic.fr"});
  }
}

// Opens the dialog without a host window; it then has no owner and is centred in the work area,
// which leaves out the taskbar.
TEST_F(SaveDialogTest, WithoutAHostWindowTheDialogStandsInTheMiddleOfTheWorkArea) {
  TestPicture picture(8, 8);
  Driver driver;
  driver.close = IDCANCEL;
  EXPECT_EQ(Save(picture, driver), 0);
  ASSERT_EQ(driver.dialogs, 1);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const RECT& at = driver.rect;
  EXPECT_EQ(driver.owner, nullptr);
  // The free space is halved in whole pixels: 1024 wide with a dialog of 351 leaves 673, so the
  // left edge is 336 from the work area's.
  EXPECT_EQ(at.left, work.left + ((work.right - work.left) - (at.right - at.left)) / 2);
  EXPECT_EQ(at.top, work.top + ((work.bottom - work.top) - (at.bottom - at.top)) / 2);
  EXPECT_GT(at.right - at.left, 231);  // the template's size in dialog units, in pixels
  // The texts are not of interest here; the call only waits until both remarks, prompt and cancel,
  // have come in.
  Remarks(2);
}

// With a host window the dialog is owned by it and centred over it, even where that puts it partly
// or wholly off the screen.
TEST_F(SaveDialogTest, OverTheHostWindowTheDialogStandsCentred) {
  struct Case {
    int x, y, width, height;
  };
  // An odd leftover for the halving, a host smaller than the dialog, one off the screen.
  const Case cases[] = {{100, 80, 801, 603}, {300, 200, 120, 90}, {-600, -400, 200, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE("host at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    // Lives for one round of the loop, so there is one host at a time for the plug-in to find.
    HostWindow host(c.x, c.y, c.width, c.height);
    // The rectangle is read back from the window, because the system may not grant the size that
    // was asked for.
    RECT over;
    GetWindowRect(host.hwnd(), &over);
    TestPicture picture(8, 8);
    Driver driver;
    driver.close = IDCANCEL;
    EXPECT_EQ(Save(picture, driver), 0);
    ASSERT_EQ(driver.dialogs, 1);
    const RECT& at = driver.rect;
    EXPECT_EQ(driver.owner, host.hwnd());
    // The difference is negative when the host is smaller than the dialog, and the division rounds
    // towards zero: (120 - 361) / 2 is -120, not -121. The plug-in has to round the same way for
    // the edges to match.
    EXPECT_EQ(at.left, over.left + ((over.right - over.left) - (at.right - at.left)) / 2);
    EXPECT_EQ(at.top, over.top + ((over.bottom - over.top) - (at.bottom - at.top)) / 2);
    // Keeps the count of seen remarks in step and lets this round finish before its host window is
    // destroyed.
    Remarks(2);
  }
}

// Destroys the save-options dialog from the thread that runs it, as a closing host would.
HWND dialogToDestroy = nullptr;
// A window can be destroyed only by the thread that created it, so the watcher's thread merely
// leaves the handle and this timer procedure, run by the dialog's message loop, does the work. The
// exchange takes the handle and clears it in one step, so later ticks find null and do nothing.
void CALLBACK DestroyDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = reinterpret_cast<HWND>(InterlockedExchangePointer(
      reinterpret_cast<PVOID*>(&dialogToDestroy), nullptr));
  if (dialog != nullptr) DestroyWindow(dialog);
}

TEST_F(SaveDialogTest, ADestroyedDialogCountsAsCancelled) {
  const Bytes earlier = {1, 2, 3};
  WriteFileBytes(dest, earlier);
  // A timer without a window belongs to this thread and fires whenever the thread dispatches
  // messages. It must be set before encode(), because from then on only the dialog's loop runs
  // here; it ticks every 20 ms until a handle has been left for it.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, DestroyDialog);
  TestPicture picture(8, 8);
  int dialogs = 0;
  // Runs on the watcher's thread and returns without closing the dialog, which is why this test
  // does not use Save() and a Driver.
  DialogWatcher watcher([&](HWND dialog) {
    ++dialogs;
    InterlockedExchangePointer(reinterpret_cast<PVOID*>(&dialogToDestroy), dialog);
  });
  EXPECT_EQ(plugin.encode(dest.c_str(), &picture.image), 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Remarks(1), std::vector<std::string>{test::kPromptSjis});
  // The one connection is the prompt already read above; a second, awaited for 300 ms, would be
  // the cancel remark.
  EXPECT_EQ(listener.WaitForEnded(2, 300).size(), 1u);  // and no cancel remark after it
  EXPECT_EQ(ReadFileBytes(dest), earlier);
  EXPECT_TRUE(watcher.messageBoxes().empty());
}

// Uses the SaveDialog class directly instead of the DLL, as the module that supplies the template
// can be chosen only there.
TEST_F(SaveDialogTest, ADialogThatCannotBeMadeAbandonsTheSaveWithAMessage) {
  // This program has no resource 101, so the dialog cannot be made from it.
  TestPicture picture(8, 8);
  SaveOptions options = {ElementKind::Long, 1, 1, GreyChannel::Blue, 1};
  // Kept for the byte comparison below: when Choose() fails, the caller's options must be as they
  // were.
  const SaveOptions before = options;
  SaveRequest request{&picture.image, dest.c_str(), 0, 7};
  DialogWatcher watcher;
  // A null name gives the module of the test program itself, not of frsave.dll.
  SaveDialog dialog(GetModuleHandleA(nullptr), nullptr);
  EXPECT_FALSE(dialog.Choose(request, options));
  EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0);
  const auto boxes = watcher.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, DIALOG_FAILED_MESSAGE);
  EXPECT_EQ(boxes[0].caption, FRSAVE_NAME);
  // The failure is told in the message box alone; no remark reaches the listener within 300 ms.
  EXPECT_EQ(listener.WaitForEnded(1, 300).size(), 0u);
}

}  // namespace
}  // namespace fr::wintest
