// The texts of the import's remarks to the mascot, SakuraScript as it is sent. UTF-8 here,
// Shift-JIS in the build. \n, \h, \u, \w7 and the like are SakuraScript tags (a backslash and
// letters or digits), written "\\n" and so on in the literals. The dots "･" are half-width
// katakana middle dots, one byte each.
#pragma once

namespace fr {

// The load remark: opening, then (except in mode 7) lead-in, size remark and close, then the
// mode remark.
inline constexpr char LOAD_REMARK_OPENING[] = "\\s0";
inline constexpr char LOAD_SIZE_LEAD_IN[] = "\\u";
inline constexpr char LOAD_SIZE_CLOSE[] = "\\n\\n\\h\\w7";

// The size remarks, by the picture's tiles across and down (18 tiles are 144 pixels, 28 are 224).
inline constexpr char LOAD_SIZE_WIDE[] = "横画面用なんか？";  // more than 18 across only
inline constexpr char LOAD_SIZE_TALL[] = "縦画面用なんか？";  // more than 18 down only
inline constexpr char LOAD_SIZE_GED_ICON[] = "ＧＥＤのアイコン？";  // 2 x 2 in mode 2
inline constexpr char LOAD_SIZE_HUGE[] = "やたらおおきいなぁ････";  // more than 28 each way
inline constexpr char LOAD_SIZE_READABLE[] = "読めそうやな････";  // anything else

// The mode remarks, by FrMode code; mode 3 has none. Modes 6 and 7 differ on purpose around
// "パレット０": only mode 6 has a blank before "で". Mode 7 speaks its own size part.
inline constexpr char LOAD_MODE_0[] =
    "モノクロ２階調のデータのようです。";
inline constexpr char LOAD_MODE_1[] =
    "モノクロ４階調のデータのようです。";
inline constexpr char LOAD_MODE_2[] =
    "モノクロ４階調に透明色があるようです。\\n透明色は緑色で展開します。";
inline constexpr char LOAD_MODE_4[] =
    "WonderSwanColor 専用の１６色プレーンデータのようです。";
inline constexpr char LOAD_MODE_5[] =
    "WonderSwanColor 専用の１６色パックトデータのようです。";
inline constexpr char LOAD_MODE_6[] =
    "WonderSwanColor 専用の１６色に透明色があるようです。\\n透明色は、パレット０ で D-Pixed の透明色に設定します。\\nえーと、形式はプレーンのようです。";
inline constexpr char LOAD_MODE_7[] =
    "WonderSwanColor 専用の１６色に透明色があるようです。\\n\\w7\\uつまり、１５色やな。\\n\\n\\h\\w7\\n透明色は、パレット０で D-Pixed の透明色に設定しました。\\n\\nそれで、形式はパックトのようです。";

// A file whose length disagrees with its header; "%s" receives its path.
inline constexpr char BROKEN_FILE_TEMPLATE[] =
    "\\s0\\uさくら、[%s]\\n･･･は、どうや？\\n\\n\\w7\\hなんだろ、壊れてるのかな？\\n\\w7････\\w9･･･\\w9\\w9\\s3わからないです。";

}  // namespace fr
