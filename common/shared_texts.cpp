// The texts both plug-ins report through _DPGetInfo. This file is UTF-8; the build compiles it
// to Shift-JIS (code page 932), as it does every *_texts.cpp.
#include "shared_texts.h"

#include "fr_version.h"  // generated from the project's version

namespace fr {

constexpr char TEXT_FILTER[] = "WonderWitch Freya ｲﾒｰｼﾞﾘｿｰｽﾌｧｲﾙ (*.FR)";
constexpr char TEXT_EXTENSION[] = "fr";
constexpr char TEXT_NOTICE[] = "Copyright (C) 2026 FR プラグイン開発チーム";
constexpr char TEXT_VERSION[] = FR_VERSION_TEXT;
constexpr char TEXT_CANNOT_WRITE[] = "ファイルが書き込めません";

}  // namespace fr
