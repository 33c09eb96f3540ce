// Every text that the export plug-in shows or reports. UTF-8 here, Shift-JIS in the build.
#pragma once

#include "encode.h"
#include "shared_texts.h"

namespace fr {

inline constexpr char FRSAVE_NAME[] = "FR 保存プラグイン";
inline constexpr char FRSAVE_LONG_NAME[] = "WonderWitch Freya イメージリソース 保存プラグイン";

inline constexpr char FRSAVE_RECORD_SIZE_MESSAGE[] =
    "このプラグインは 使用されているアプリケーションに対応していません\n"
    "\n"
    "ｴﾗｰ:構造体のサイズが不正";
inline constexpr char FRSAVE_INDEX_MESSAGE[] =
    "使用しているパレットインデックスが１７以上を使用しています。\n"
    "使用している色が１６色以下であれば、\n"
    "D-Pixed のパレットメニューより、[未使用色の削除]等を\n"
    "実行して、使用しているパレットをインデックスの先頭に詰めて下さい\n"
    "ｴﾗｰ:中断しました";
inline constexpr char FRSAVE_WORK_MEMORY_MESSAGE[] =
    "作業用のメモリが確保できませんでし\n"
    "保存を中断しました";
inline constexpr char FRSAVE_TOO_LARGE_MESSAGE[] =
    "画像が大きすぎます。\n"
    "FreyaImageResource 形式の画像は幅も高さも 2040 ドット (255 タイル) までです。\n"
    "\n"
    "ｴﾗｰ:中断しました";
inline constexpr char FRSAVE_EMPTY_MESSAGE[] =
    "画像の幅か高さが 0 ドット以下のため保存できません。\n"
    "\n"
    "ｴﾗｰ:中断しました";
inline constexpr char FRSAVE_TEMPLATE_MISSING_MESSAGE[] =
    "format ファイルが保存先フォルダに見つかりません";
inline constexpr char FRSAVE_PATH_TOO_LONG_MESSAGE[] =
    "保存先のパスが長すぎます (260 バイトまで)。\n"
    "\n"
    "ｴﾗｰ:中断しました";

// The message box for a status, or null where none is shown (written, cancelled).
const char* MessageFor(EncodeStatus status);

}  // namespace fr
