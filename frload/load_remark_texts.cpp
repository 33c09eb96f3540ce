// The import's remarks to the mascot, SakuraScript as it is sent; compiled to Shift-JIS like
// every *_texts.cpp. \n, \h, \u, \w7 and the like are SakuraScript tags (a backslash and
// letters or digits), written "\\n" and so on in the literals. The dots "･" are half-width
// katakana middle dots, one byte each.
#include "load_remark_texts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "load_remarks.h"

namespace fr {

constexpr char LOAD_REMARK_OPENING[] = "\\s0";
constexpr char LOAD_SIZE_LEAD_IN[] = "\\u";
constexpr char LOAD_SIZE_CLOSE[] = "\\n\\n\\h\\w7";
constexpr char LOAD_SIZE_WIDE[] = "横画面用なんか？";
constexpr char LOAD_SIZE_TALL[] = "縦画面用なんか？";
constexpr char LOAD_SIZE_GED_ICON[] = "ＧＥＤのアイコン？";
constexpr char LOAD_SIZE_HUGE[] = "やたらおおきいなぁ････";
constexpr char LOAD_SIZE_READABLE[] = "読めそうやな････";
constexpr char LOAD_MODE_0[] =
    "モノクロ２階調のデータのようです。";
constexpr char LOAD_MODE_1[] =
    "モノクロ４階調のデータのようです。";
constexpr char LOAD_MODE_2[] =
    "モノクロ４階調に透明色があるようです。\\n透明色は緑色で展開します。";
constexpr char LOAD_MODE_4[] =
    "WonderSwanColor 専用の１６色プレーンデータのようです。";
constexpr char LOAD_MODE_5[] =
    "WonderSwanColor 専用の１６色パックトデータのようです。";
constexpr char LOAD_MODE_6[] =
    "WonderSwanColor 専用の１６色に透明色があるようです。\\n透明色は、パレット０ で D-Pixed の透明色に設定します。\\nえーと、形式はプレーンのようです。";
constexpr char LOAD_MODE_7[] =
    "WonderSwanColor 専用の１６色に透明色があるようです。\\n\\w7\\uつまり、１５色やな。\\n\\n\\h\\w7\\n透明色は、パレット０で D-Pixed の透明色に設定しました。\\n\\nそれで、形式はパックトのようです。";
constexpr char BROKEN_FILE_TEMPLATE[] =
    "\\s0\\uさくら、[%s]\\n･･･は、どうや？\\n\\n\\w7\\hなんだろ、壊れてるのかな？\\n\\w7････\\w9･･･\\w9\\w9\\s3わからないです。";

namespace {

constexpr size_t Longest(std::initializer_list<const char*> texts) {
  size_t longest = 0;
  for (const char* text : texts) longest = std::max(longest, std::char_traits<char>::length(text));
  return longest;
}

// The longest load remark fits with room to spare, so composing it can never be cut short.
static_assert(sizeof LOAD_REMARK_OPENING - 1 + sizeof LOAD_SIZE_LEAD_IN - 1 +
                  Longest({LOAD_SIZE_WIDE, LOAD_SIZE_TALL, LOAD_SIZE_GED_ICON, LOAD_SIZE_HUGE,
                           LOAD_SIZE_READABLE}) +
                  sizeof LOAD_SIZE_CLOSE - 1 +
                  Longest({LOAD_MODE_0, LOAD_MODE_1, LOAD_MODE_2, LOAD_MODE_4, LOAD_MODE_5,
                           LOAD_MODE_6, LOAD_MODE_7}) <
              REMARK_BUFFER_SIZE);

// The broken-file remark leaves room for the path it takes.
static_assert(sizeof BROKEN_FILE_TEMPLATE - 1 - 2 < REMARK_BUFFER_SIZE);

}  // namespace

}  // namespace fr
