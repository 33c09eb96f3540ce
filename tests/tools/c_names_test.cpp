// File names made C names, the same way for every header and palette the tools write.
#include <gtest/gtest.h>

#include <string>

#include "c_names.h"

namespace fr::tools {
namespace {

struct NameRow {
  std::string base;
  std::string name;
};

TEST(CNames, EveryFileNameBecomesANameThatCompiles) {
  const NameRow rows[] = {
      {"sprite", "sprite"},
      {"Sprite_2", "Sprite_2"},
      {"_hidden", "_hidden"},
      {"my-sprite.v2", "my_sprite_v2"},
      {"two words", "two_words"},
      {"8bit", "_8bit"},
      {"1-up", "_1_up"},
      {"", "picture"},
      {"\xe7\xb5\xb5", "_"},                      // one character of three bytes: one _
      {"caf\xc3\xa9", "caf_"},                    // an accented letter
      {"\xe7\xb5\xb5-\xe8\xa1\xa8\xe7\xa4\xba", "____"},
      {"a\xff" "b", "a_b"},                       // a byte that is no UTF-8
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.base);
    EXPECT_EQ(CNameOf(row.base), row.name);
    EXPECT_TRUE(IsCName(CNameOf(row.base)));
  }
  for (const char* bad : {"", "9lives", "a-b", "a.b", "a b", "\xe7\xb5\xb5"})
    EXPECT_FALSE(IsCName(bad)) << bad;
}

}  // namespace
}  // namespace fr::tools
