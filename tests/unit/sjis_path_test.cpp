#include "sjis_path.h"

#include <gtest/gtest.h>

#include <string>

namespace fr {
namespace {

struct SplitCase {
  std::string path, drive, folder, base, extension;
};

template <size_t N>
void ExpectSplits(const SplitCase (&cases)[N], PathRules rules) {
  for (const SplitCase& c : cases) {
    PathParts parts;
    ASSERT_TRUE(SplitPath(c.path.c_str(), parts, rules)) << c.path;
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.base, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(SplitPathTest, Parts) {
  const SplitCase cases[] = {
      {"C:\\dir\\sub\\pic.FR", "C:", "\\dir\\sub\\", "pic", ".FR"},
      {"C:\\dir\\pic", "C:", "\\dir\\", "pic", ""},
      {"C:\\dir\\a.b.FR", "C:", "\\dir\\", "a.b", ".FR"},
      {"pic.fr", "", "", "pic", ".fr"},
      {"C:pic.fr", "C:", "", "pic", ".fr"},
      {"d:/work/tiles/pic.fr", "d:", "/work/tiles/", "pic", ".fr"},
      {"\\\\server\\share\\x.fr", "", "\\\\server\\share\\", "x", ".fr"},
      {"C:\\dir.d\\pic", "C:", "\\dir.d\\", "pic", ""},
      {"C:\\dir\\.fr", "C:", "\\dir\\", "", ".fr"},
      {"C:\\dir\\", "C:", "\\dir\\", "", ""},
      {"", "", "", "", ""},
      // "ソ" is 0x83 0x5C: its second byte is no separator.
      // "C:\ソフト\pic.fr", "\ソフト\"
      {"C:\\\x83\x5C\x83\x74\x83\x67\\pic.fr", "C:", "\\\x83\x5C\x83\x74\x83\x67\\", "pic", ".fr"},
      // "C:\dir\ソ", "ソ"
      {"C:\\dir\\\x83\x5C", "C:", "\\dir\\", "\x83\x5C", ""},
      // "C:\ソフト\表.fr", "\ソフト\", "表"
      {"C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.fr", "C:", "\\\x83\x5C\x83\x74\x83\x67\\",
       "\x95\x5C", ".fr"},
      // "表" is 0x95 0x5C; a lone lead byte at the very end is taken as it stands.
      // "C:\表\x.fr", "\表\"
      {"C:\\\x95\x5C\\x.fr", "C:", "\\\x95\x5C\\", "x", ".fr"},
      {"a\x81", "", "", "a\x81", ""},
  };
  ExpectSplits(cases, PathRules::ShiftJis);
}

// Native paths: '/' alone separates and every byte is a byte of the name, so the UTF-8 of
// "тест" (D1 82 D0 B5 D1 81 D1 82), whose last byte 0x82 would lead a Shift-JIS character,
// hides neither the dot nor the slash after it.
TEST(SplitPathTest, PosixBytesParts) {
  const std::string test = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";
  const SplitCase cases[] = {
      {test + ".fr", "", "", test, ".fr"},
      {test + "/pic.fr", "", test + "/", "pic", ".fr"},
      {"dir/" + test + ".png", "", "dir/", test, ".png"},
      {"/abs/dir/pic.fr", "", "/abs/dir/", "pic", ".fr"},
      {"dir/a.b.fr", "", "dir/", "a.b", ".fr"},
      {"dir.d/pic", "", "dir.d/", "pic", ""},
      {"dir/.fr", "", "dir/", ".fr", ""},
      {".fr", "", "", ".fr", ""},
      {"dir/..", "", "dir/", "..", ""},
      {"dir/.pic.fr", "", "dir/", ".pic", ".fr"},
      {"pic.", "", "", "pic", "."},
      {"dir/", "", "dir/", "", ""},
      {"C:pic.fr", "", "", "C:pic", ".fr"},
      {"dir\\pic.fr", "", "", "dir\\pic", ".fr"},
      {"\x83\x5C/\x95.x", "", "\x83\x5C/", "\x95", ".x"},
      {"", "", "", "", ""},
  };
  ExpectSplits(cases, PathRules::PosixBytes);
}

// Windows outside code page 932: 0xE9 ("é" in code page 1252) begins no double-byte character.
TEST(SplitPathTest, WindowsBytesParts) {
  const SplitCase cases[] = {
      {"C:\\caf\xe9\\pic.fr", "C:", "\\caf\xe9\\", "pic", ".fr"},
      {"d:/caf\xe9/a.b.fr", "d:", "/caf\xe9/", "a.b", ".fr"},
      {"caf\xe9.fr", "", "", "caf\xe9", ".fr"},
      {"\\\\server\\share\\x", "", "\\\\server\\share\\", "x", ""},
  };
  ExpectSplits(cases, PathRules::WindowsBytes);
}

TEST(SplitPathTest, RefusesPathsBeyondTheLimit) {
  PathParts parts;
  EXPECT_TRUE(SplitPath(std::string(259, 'a').c_str(), parts));
  EXPECT_FALSE(SplitPath(std::string(260, 'a').c_str(), parts));
}

struct JoinCase {
  std::string drive, folder, base, extension, joined;
};

template <size_t N>
void ExpectJoins(const JoinCase (&cases)[N], PathRules rules) {
  for (const JoinCase& c : cases) {
    char out[PATH_LIMIT];
    ASSERT_TRUE(JoinPath(c.drive.c_str(), c.folder.c_str(), c.base.c_str(), c.extension.c_str(), out,
                         rules));
    EXPECT_EQ(std::string(out), c.joined);
  }
}

TEST(JoinPathTest, Joins) {
  const JoinCase cases[] = {
      {"C:", "\\dir\\sub\\", "format", "", "C:\\dir\\sub\\format"},
      {"C:", "\\dir\\sub\\", "pic", "h", "C:\\dir\\sub\\pic.h"},
      {"C:", "\\dir\\sub\\", "pic", ".h", "C:\\dir\\sub\\pic.h"},
      {"", "", "format", "", "format"},
      {"", "dir", "pic", "h", "dir\\pic.h"},
      {"d:", "/work/", "pic", "h", "d:/work/pic.h"},
      // "\ソ", "C:\ソ\x.h"
      {"C:", "\\\x83\x5C", "x", "h", "C:\\\x83\x5C\\x.h"},  // the trail byte 0x5C ends no folder
      // "\ソフト\", "C:\ソフト\format"
      {"C:", "\\\x83\x5C\x83\x74\x83\x67\\", "format", "", "C:\\\x83\x5C\x83\x74\x83\x67\\format"},
      {"C:", "\\dir\\", "a.b", "h", "C:\\dir\\a.b.h"},
      // "表", "表.h"
      {"", "", "\x95\x5C", "h", "\x95\x5C.h"},
      {"C:", "", "", "", "C:"},
  };
  ExpectJoins(cases, PathRules::ShiftJis);
}

TEST(JoinPathTest, PosixBytesJoinsWithSlashes) {
  const JoinCase cases[] = {
      {"", "dir", "pic", "h", "dir/pic.h"},
      {"", "dir/", "format", "", "dir/format"},
      {"", "/", "pic", "h", "/pic.h"},
      {"", "", ".fr", "h", ".fr.h"},
      {"", "dir\\", "pic", "h", "dir\\/pic.h"},
      {"", "\x83", "pic", "h", "\x83/pic.h"},
  };
  ExpectJoins(cases, PathRules::PosixBytes);
}

TEST(JoinPathTest, WindowsBytesJoinsWithBackslashes) {
  const JoinCase cases[] = {
      {"C", "\\caf\xe9", "pic", ".fr", "C:\\caf\xe9\\pic.fr"},
      {"", "caf\xe9\\", "pic", "fr", "caf\xe9\\pic.fr"},
      {"", "d/", "pic", "", "d/pic"},
  };
  ExpectJoins(cases, PathRules::WindowsBytes);
}

TEST(JoinPathTest, RefusesResultsBeyondTheLimit) {
  char out[PATH_LIMIT];
  const std::string folder = "\\" + std::string(249, 'd') + "\\";
  EXPECT_TRUE(JoinPath("C:", folder.c_str(), "format", "", out));  // 259 bytes and the NUL
  EXPECT_EQ(std::string(out).size(), 259u);
  EXPECT_FALSE(JoinPath("C:", folder.c_str(), "formats", "", out));
}

}  // namespace
}  // namespace fr
