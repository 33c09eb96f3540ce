// The export's message boxes; compiled to Shift-JIS like every *_texts.cpp.
#include "frsave_texts.h"

namespace fr {

// The header included above matters here: its extern declarations give these constexpr arrays
// external linkage. Without them each array would be private to this file and its users would not
// link.
constexpr char FRSAVE_NAME[] = "FR 保存プラグイン";
constexpr char FRSAVE_LONG_NAME[] = "WonderWitch Freya イメージリソース 保存プラグイン";
constexpr char FRSAVE_RECORD_SIZE_MESSAGE[] =
    "このプラグインは 使用されているアプリケーションに対応していません\n"
    "\n"
    "ｴﾗｰ:構造体のサイズが不正";
constexpr char FRSAVE_INDEX_MESSAGE[] =
    "使用しているパレットインデックスが１７以上を使用しています。\n"
    "使用している色が１６色以下であれば、\n"
    "D-Pixed のパレットメニューより、[未使用色の削除]等を\n"
    "実行して、使用しているパレットをインデックスの先頭に詰めて下さい\n"
    "ｴﾗｰ:中断しました";
constexpr char FRSAVE_WORK_MEMORY_MESSAGE[] =
    "作業用のメモリが確保できませんでし\n"
    "保存を中断しました";
// The limits are plain text, so they do not follow a change in the code: 255 tiles of 8 dots make
// the 2040.
constexpr char FRSAVE_TOO_LARGE_MESSAGE[] =
    "画像が大きすぎます。\n"
    "FreyaImageResource 形式の画像は幅も高さも 2040 ドット (255 タイル) までです。\n"
    "\n"
    "ｴﾗｰ:中断しました";
constexpr char FRSAVE_EMPTY_MESSAGE[] =
    "画像の幅か高さが 0 ドット以下のため保存できません。\n"
    "\n"
    "ｴﾗｰ:中断しました";
constexpr char FRSAVE_TEMPLATE_MISSING_MESSAGE[] =
    "format ファイルが保存先フォルダに見つかりません";
constexpr char FRSAVE_PATH_TOO_LONG_MESSAGE[] =
    "保存先のパスが長すぎます (260 バイトまで)。\n"
    "\n"
    "ｴﾗｰ:中断しました";
// MessageFor does not return this one; SaveDialog::Choose asks it, and any answer but OK makes
// Choose return false.
constexpr char FRSAVE_INDEX16_QUESTION[] =
    "使用しているパレットインデックスに１６が含まれています。\n"
    "どの保存形式もインデックス１５までしか保存できないため、\n"
    "インデックス１６のピクセルはインデックス０として保存されます。\n"
    "\n"
    "OK を押すと保存を続け、キャンセルを押すと保存を中止します。";

// The switch has no default, so a compiler can warn when a new status lacks a case; the last
// return serves values outside the enumeration.
const char* MessageFor(EncodeStatus status) {
  switch (status) {
    // Null makes DPEncode skip the box, yet a cancelled save still returns 0 to the host.
    case EncodeStatus::Written:
    case EncodeStatus::Cancelled: return nullptr;
    case EncodeStatus::BadRecordSize: return FRSAVE_RECORD_SIZE_MESSAGE;
    case EncodeStatus::PictureEmpty: return FRSAVE_EMPTY_MESSAGE;
    case EncodeStatus::PictureTooLarge: return FRSAVE_TOO_LARGE_MESSAGE;
    case EncodeStatus::IndexTooHigh: return FRSAVE_INDEX_MESSAGE;
    case EncodeStatus::NoWorkMemory: return FRSAVE_WORK_MEMORY_MESSAGE;
    case EncodeStatus::CannotWrite: return TEXT_CANNOT_WRITE;
    case EncodeStatus::TemplateMissing: return FRSAVE_TEMPLATE_MISSING_MESSAGE;
    case EncodeStatus::PathTooLong: return FRSAVE_PATH_TOO_LONG_MESSAGE;
  }
  return nullptr;
}

}  // namespace fr
