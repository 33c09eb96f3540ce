// The tools' messages in Japanese: whole messages found by their patterns, with the pieces
// (names, numbers, reasons) put where the Japanese has them, and shown as they were when the
// catalogue lacks them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "texts.h"

namespace fr::tools {
namespace {

struct TextRow {
  std::string english;
  std::string japanese;
};

TEST(Texts, MessagesAreSaidInJapaneseWithTheirPiecesInPlace) {
  const TextRow rows[] = {
      {"the FR output a b.png is the picture a b.png; frconv never writes over its inputs "
       "(choose another output with -o)",
       "出力の FR ファイル a b.png は入力の画像 a b.png と同じファイルです。frconv は入力に上書き"
       "しません（-o で別の出力先を指定してください）"},
      {"the palette output out.h is the C header output of a.png too; nothing written",
       "出力のパレット out.h は a.png の出力の C ヘッダと重なります。何も書き込みませんでした"},
      {"cannot write x.fr: it is not a regular file but a named pipe; nothing written",
       "x.fr に書き込めません: 通常のファイルではなく名前付きパイプです。何も書き込みませんでした"},
      {"cannot write x.fr: No space left on device", "x.fr に書き込めません: ディスクに空きがありません"},
      {"warning: \"my-sprite\" is no C name; the arrays are called my_sprite (--name gives another)",
       "警告: 「my-sprite」は C の名前になりません。配列の名前は my_sprite にします（--name で別の"
       "名前を指定できます）"},
      {"a.png -> a.fr: mode 7 (15 colours and transparent, packed), 8 x 8 pixels, 80 bytes",
       "a.png -> a.fr: モード 7（15 色と透明色、パックト形式）、8 x 8 ピクセル、80 バイト"},
      // Nothing in the catalogue: as it came.
      {"a message of the future", "a message of the future"},
      {"cannot write x.fr: a reason of the future", "cannot write x.fr: a reason of the future"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.english);
    EXPECT_EQ(Localized(row.english, Language::Japanese), row.japanese);
    EXPECT_EQ(Localized(row.english, Language::English), row.english);
  }
}

// Each pattern's Japanese places only the pieces its English has, and every pattern is unique.
TEST(Texts, TheCatalogueIsWellFormed) {
  for (size_t i = 0; i < JAPANESE_TEXT_COUNT; ++i) {
    const TextPair& pair = JAPANESE_TEXTS[i];
    SCOPED_TRACE(pair.english);
    int pieces = 0;
    for (const char* at = pair.english; (at = std::strchr(at, '{')) != nullptr; ++at)
      if (at[1] == '}' || ((at[1] == '*' || at[1] == '#') && at[2] == '}')) ++pieces;
    for (const char* at = pair.japanese; (at = std::strchr(at, '{')) != nullptr; ++at) {
      if (at[1] >= '1' && at[1] <= '9' && at[2] == '}') {
        EXPECT_LE(at[1] - '0', pieces);
      }
    }
    for (size_t j = i + 1; j < JAPANESE_TEXT_COUNT; ++j)
      EXPECT_STRNE(pair.english, JAPANESE_TEXTS[j].english);
  }
}

}  // namespace
}  // namespace fr::tools
