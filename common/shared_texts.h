// Texts that both plug-ins report through _DPGetInfo. UTF-8 here, Shift-JIS in the build.
#pragma once

#include "fr_version.h"  // generated from the project's version

namespace fr {

inline constexpr char TEXT_FILTER[] = "WonderWitch Freya ｲﾒｰｼﾞﾘｿｰｽﾌｧｲﾙ (*.FR)";
inline constexpr char TEXT_EXTENSION[] = "fr";
inline constexpr char TEXT_NOTICE[] = "Copyright (C) 2026 FR プラグイン開発チーム";
inline constexpr char TEXT_VERSION[] = FR_VERSION_TEXT;
inline constexpr char TEXT_CANNOT_WRITE[] = "ファイルが書き込めません";
inline constexpr char TEXT_RECORD_SIZE_FIRST_LINE[] =
    "このプラグインは 使用されているアプリケーションに対応していません";

}  // namespace fr
