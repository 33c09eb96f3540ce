#include "sjis_path.h"

#include <gtest/gtest.h>

#include <string>

namespace fr {
namespace {

// A path and its parts, under one set of rules. Most rows hold both ways: the path splits
// into the parts and the parts join back into the path. Join-only rows give parts that split
// never yields (no dot on the extension, no separator after the folder, no colon after the
// drive letter) to show what join adds.
enum Way { kBoth, kJoinOnly };

struct PathCase {
  Way way;
  std::string path, drive, folder, base, extension;
};

template <size_t N>
void ExpectSplits(const PathCase (&cases)[N], PathRules rules) {
  for (const PathCase& c : cases) {
    if (c.way == kJoinOnly) continue;
    PathParts parts;
    ASSERT_TRUE(SplitPath(c.path.c_str(), parts, rules)) << c.path;
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.base, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

template <size_t N>
void ExpectJoins(const PathCase (&cases)[N], PathRules rules) {
  for (const PathCase& c : cases) {
    char out[PATH_LIMIT];
    ASSERT_TRUE(
        JoinPath(c.drive.c_str(), c.folder.c_str(), c.base.c_str(), c.extension.c_str(), out, rules))
        << c.path;
    EXPECT_EQ(std::string(out), c.path);
  }
}

const PathCase kShiftJisCases[] = {
    {kBoth, "C:\\dir\\sub\\pic.FR", "C:", "\\dir\\sub\\", "pic", ".FR"},
    {kBoth, "C:\\dir\\pic", "C:", "\\dir\\", "pic", ""},
    {kBoth, "C:\\dir\\a.b.FR", "C:", "\\dir\\", "a.b", ".FR"},
    {kBoth, "pic.fr", "", "", "pic", ".fr"},
    {kBoth, "C:pic.fr", "C:", "", "pic", ".fr"},
    {kBoth, "d:/work/tiles/pic.fr", "d:", "/work/tiles/", "pic", ".fr"},
    {kBoth, "\\\\server\\share\\x.fr", "", "\\\\server\\share\\", "x", ".fr"},
    {kBoth, "C:\\dir.d\\pic", "C:", "\\dir.d\\", "pic", ""},
    {kBoth, "C:\\dir\\.fr", "C:", "\\dir\\", "", ".fr"},
    {kBoth, "C:\\dir\\", "C:", "\\dir\\", "", ""},
    {kBoth, "", "", "", "", ""},
    {kBoth, "C:\\dir\\sub\\format", "C:", "\\dir\\sub\\", "format", ""},
    {kJoinOnly, "C:\\dir\\sub\\pic.h", "C:", "\\dir\\sub\\", "pic", "h"},
    {kBoth, "C:\\dir\\sub\\pic.h", "C:", "\\dir\\sub\\", "pic", ".h"},
    {kBoth, "format", "", "", "format", ""},
    {kJoinOnly, "dir\\pic.h", "", "dir", "pic", "h"},
    {kJoinOnly, "d:/work/pic.h", "d:", "/work/", "pic", "h"},
    {kJoinOnly, "C:\\dir\\a.b.h", "C:", "\\dir\\", "a.b", "h"},
    {kBoth, "C:", "C:", "", "", ""},
    // "ソ" is 0x83 0x5C: its second byte is no separator.
    // "C:\ソフト\pic.fr", "\ソフト\"
    {kBoth, "C:\\\x83\x5C\x83\x74\x83\x67\\pic.fr", "C:", "\\\x83\x5C\x83\x74\x83\x67\\", "pic",
     ".fr"},
    // "C:\ソフト\format", "\ソフト\"
    {kBoth, "C:\\\x83\x5C\x83\x74\x83\x67\\format", "C:", "\\\x83\x5C\x83\x74\x83\x67\\",
     "format", ""},
    // "C:\dir\ソ", "ソ"
    {kBoth, "C:\\dir\\\x83\x5C", "C:", "\\dir\\", "\x83\x5C", ""},
    // "C:\ソ\x.h", "\ソ": the trail byte 0x5C ends no folder
    {kJoinOnly, "C:\\\x83\x5C\\x.h", "C:", "\\\x83\x5C", "x", "h"},
    // "C:\ソフト\表.fr", "\ソフト\", "表"
    {kBoth, "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.fr", "C:", "\\\x83\x5C\x83\x74\x83\x67\\",
     "\x95\x5C", ".fr"},
    // "表" is 0x95 0x5C; a lone lead byte at the very end is taken as it stands.
    // "C:\表\x.fr", "\表\"
    {kBoth, "C:\\\x95\x5C\\x.fr", "C:", "\\\x95\x5C\\", "x", ".fr"},
    // "表.h", "表"
    {kJoinOnly, "\x95\x5C.h", "", "", "\x95\x5C", "h"},
    {kBoth, "a\x81", "", "", "a\x81", ""},
};

// Native paths: '/' alone separates and every byte is a byte of the name, so the UTF-8 of
// "тест" (D1 82 D0 B5 D1 81 D1 82), whose last byte 0x82 would lead a Shift-JIS character,
// hides neither the dot nor the slash after it.
const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";
const PathCase kPosixBytesCases[] = {
    {kBoth, kTest + ".fr", "", "", kTest, ".fr"},
    {kBoth, kTest + "/pic.fr", "", kTest + "/", "pic", ".fr"},
    {kBoth, "dir/" + kTest + ".png", "", "dir/", kTest, ".png"},
    {kBoth, "/abs/dir/pic.fr", "", "/abs/dir/", "pic", ".fr"},
    {kBoth, "dir/a.b.fr", "", "dir/", "a.b", ".fr"},
    {kBoth, "dir.d/pic", "", "dir.d/", "pic", ""},
    {kBoth, "dir/.fr", "", "dir/", ".fr", ""},
    {kBoth, ".fr", "", "", ".fr", ""},
    {kBoth, "dir/..", "", "dir/", "..", ""},
    {kBoth, "dir/.pic.fr", "", "dir/", ".pic", ".fr"},
    {kBoth, "pic.", "", "", "pic", "."},
    {kBoth, "dir/", "", "dir/", "", ""},
    {kBoth, "C:pic.fr", "", "", "C:pic", ".fr"},
    {kBoth, "dir\\pic.fr", "", "", "dir\\pic", ".fr"},
    {kBoth, "\x83\x5C/\x95.x", "", "\x83\x5C/", "\x95", ".x"},
    {kBoth, "", "", "", "", ""},
    {kJoinOnly, "dir/pic.h", "", "dir", "pic", "h"},
    {kBoth, "dir/format", "", "dir/", "format", ""},
    {kJoinOnly, "/pic.h", "", "/", "pic", "h"},
    {kJoinOnly, ".fr.h", "", "", ".fr", "h"},
    {kJoinOnly, "dir\\/pic.h", "", "dir\\", "pic", "h"},
    {kJoinOnly, "\x83/pic.h", "", "\x83", "pic", "h"},
};

// Windows outside code page 932: 0xE9 ("é" in code page 1252) begins no double-byte character.
const PathCase kWindowsBytesCases[] = {
    {kBoth, "C:\\caf\xe9\\pic.fr", "C:", "\\caf\xe9\\", "pic", ".fr"},
    {kBoth, "d:/caf\xe9/a.b.fr", "d:", "/caf\xe9/", "a.b", ".fr"},
    {kBoth, "caf\xe9.fr", "", "", "caf\xe9", ".fr"},
    {kBoth, "\\\\server\\share\\x", "", "\\\\server\\share\\", "x", ""},
    {kJoinOnly, "C:\\caf\xe9\\pic.fr", "C", "\\caf\xe9", "pic", ".fr"},
    {kJoinOnly, "caf\xe9\\pic.fr", "", "caf\xe9\\", "pic", "fr"},
    {kBoth, "d/pic", "", "d/", "pic", ""},
};

TEST(SplitPathTest, Parts) { ExpectSplits(kShiftJisCases, PathRules::ShiftJis); }

TEST(SplitPathTest, PosixBytesParts) { ExpectSplits(kPosixBytesCases, PathRules::PosixBytes); }

TEST(SplitPathTest, WindowsBytesParts) {
  ExpectSplits(kWindowsBytesCases, PathRules::WindowsBytes);
}

TEST(SplitPathTest, RefusesPathsBeyondTheLimit) {
  PathParts parts;
  EXPECT_TRUE(SplitPath(std::string(259, 'a').c_str(), parts));
  EXPECT_FALSE(SplitPath(std::string(260, 'a').c_str(), parts));
}

TEST(JoinPathTest, Joins) { ExpectJoins(kShiftJisCases, PathRules::ShiftJis); }

TEST(JoinPathTest, PosixBytesJoinsWithSlashes) {
  ExpectJoins(kPosixBytesCases, PathRules::PosixBytes);
}

TEST(JoinPathTest, WindowsBytesJoinsWithBackslashes) {
  ExpectJoins(kWindowsBytesCases, PathRules::WindowsBytes);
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
