// Every text that the import plug-in shows or reports. UTF-8 here, Shift-JIS in the build.
#pragma once

#include "decode.h"
#include "shared_texts.h"

namespace fr {

inline constexpr char FRLOAD_NAME[] = "FR 読込プラグイン";
inline constexpr char FRLOAD_LONG_NAME[] = "WonderWitch Freya イメージリソース 読込プラグイン";

inline constexpr char FRLOAD_RECORD_SIZE_MESSAGE[] =
    "このプラグインは 使用されているアプリケーションに対応していません\n"
    "プラグインの新しいバージョンを取得してください\n"
    "\n"
    "ｴﾗｰ:構造体のサイズが不正";
inline constexpr char FRLOAD_CANNOT_OPEN_MESSAGE[] = "ファイルが見つかりません";
inline constexpr char FRLOAD_NO_MEMORY_MESSAGE[] = "メモリが不足しています";

// The message box for a status, or null where none is shown.
const char* MessageFor(DecodeStatus status);

}  // namespace fr
