#include "sjis_path.h"

#include <gtest/gtest.h>

#include <string>

namespace fr {
namespace {

// A path and its parts under one set of rules. Most rows hold both ways: the path splits
// into the parts and the parts join back into the path. Join-only rows give parts that split
// never yields (no dot on the extension, no separator after the folder, no colon after the
// drive letter) to show what join adds.
enum Way { kBoth, kJoinOnly };

struct PathCase {
  PathRules rules;
  Way way;
  std::string path, drive, folder, base, extension;
};

constexpr PathRules kSjis = PathRules::ShiftJis;
constexpr PathRules kPosix = PathRules::PosixBytes;
constexpr PathRules kWindows = PathRules::WindowsBytes;

// The UTF-8 of "тест", whose last byte 0x82 would lead a Shift-JIS character: as a native
// path it hides neither the dot nor the slash after it.
const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";

const PathCase kCases[] = {
    {kSjis, kBoth, "C:\\dir\\sub\\pic.FR", "C:", "\\dir\\sub\\", "pic", ".FR"},
    {kSjis, kBoth, "C:\\dir\\pic", "C:", "\\dir\\", "pic", ""},
    {kSjis, kBoth, "C:\\dir\\a.b.FR", "C:", "\\dir\\", "a.b", ".FR"},
    {kSjis, kBoth, "pic.fr", "", "", "pic", ".fr"},
    {kSjis, kBoth, "C:pic.fr", "C:", "", "pic", ".fr"},
    {kSjis, kBoth, "d:/work/tiles/pic.fr", "d:", "/work/tiles/", "pic", ".fr"},
    {kSjis, kBoth, "\\\\server\\share\\x.fr", "", "\\\\server\\share\\", "x", ".fr"},
    {kSjis, kBoth, "C:\\dir.d\\pic", "C:", "\\dir.d\\", "pic", ""},
    {kSjis, kBoth, "C:\\dir\\.fr", "C:", "\\dir\\", "", ".fr"},
    {kSjis, kBoth, "C:\\dir\\", "C:", "\\dir\\", "", ""},
    {kSjis, kBoth, "", "", "", "", ""},
    {kSjis, kBoth, "C:\\dir\\sub\\format", "C:", "\\dir\\sub\\", "format", ""},
    {kSjis, kJoinOnly, "C:\\dir\\sub\\pic.h", "C:", "\\dir\\sub\\", "pic", "h"},
    {kSjis, kBoth, "C:\\dir\\sub\\pic.h", "C:", "\\dir\\sub\\", "pic", ".h"},
    {kSjis, kBoth, "format", "", "", "format", ""},
    {kSjis, kJoinOnly, "dir\\pic.h", "", "dir", "pic", "h"},
    {kSjis, kJoinOnly, "d:/work/pic.h", "d:", "/work/", "pic", "h"},
    {kSjis, kJoinOnly, "C:\\dir\\a.b.h", "C:", "\\dir\\", "a.b", "h"},
    {kSjis, kBoth, "C:", "C:", "", "", ""},
    // "ソ" is 0x83 0x5C: its second byte is no separator.
    // "C:\ソフト\pic.fr", "\ソフト\"
    {kSjis, kBoth, "C:\\\x83\x5C\x83\x74\x83\x67\\pic.fr", "C:", "\\\x83\x5C\x83\x74\x83\x67\\",
     "pic", ".fr"},
    // "C:\ソフト\format", "\ソフト\"
    {kSjis, kBoth, "C:\\\x83\x5C\x83\x74\x83\x67\\format", "C:", "\\\x83\x5C\x83\x74\x83\x67\\",
     "format", ""},
    // "C:\dir\ソ", "ソ"
    {kSjis, kBoth, "C:\\dir\\\x83\x5C", "C:", "\\dir\\", "\x83\x5C", ""},
    // "C:\ソ\x.h", "\ソ": the trail byte 0x5C ends no folder
    {kSjis, kJoinOnly, "C:\\\x83\x5C\\x.h", "C:", "\\\x83\x5C", "x", "h"},
    // "C:\ソフト\表.fr", "\ソフト\", "表"
    {kSjis, kBoth, "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C.fr",
     "C:", "\\\x83\x5C\x83\x74\x83\x67\\", "\x95\x5C", ".fr"},
    // "表" is 0x95 0x5C; a lone lead byte at the very end is taken as it stands.
    // "C:\表\x.fr", "\表\"
    {kSjis, kBoth, "C:\\\x95\x5C\\x.fr", "C:", "\\\x95\x5C\\", "x", ".fr"},
    // "表.h", "表"
    {kSjis, kJoinOnly, "\x95\x5C.h", "", "", "\x95\x5C", "h"},
    {kSjis, kBoth, "a\x81", "", "", "a\x81", ""},

    // Native paths: '/' alone separates and every byte is a byte of the name.
    {kPosix, kBoth, kTest + ".fr", "", "", kTest, ".fr"},
    {kPosix, kBoth, kTest + "/pic.fr", "", kTest + "/", "pic", ".fr"},
    {kPosix, kBoth, "dir/" + kTest + ".png", "", "dir/", kTest, ".png"},
    {kPosix, kBoth, "/abs/dir/pic.fr", "", "/abs/dir/", "pic", ".fr"},
    {kPosix, kBoth, "dir/a.b.fr", "", "dir/", "a.b", ".fr"},
    {kPosix, kBoth, "dir.d/pic", "", "dir.d/", "pic", ""},
    {kPosix, kBoth, "dir/.fr", "", "dir/", ".fr", ""},
    {kPosix, kBoth, ".fr", "", "", ".fr", ""},
    {kPosix, kBoth, "dir/..", "", "dir/", "..", ""},
    {kPosix, kBoth, "dir/.pic.fr", "", "dir/", ".pic", ".fr"},
    {kPosix, kBoth, "pic.", "", "", "pic", "."},
    {kPosix, kBoth, "dir/", "", "dir/", "", ""},
    {kPosix, kBoth, "C:pic.fr", "", "", "C:pic", ".fr"},
    {kPosix, kBoth, "dir\\pic.fr", "", "", "dir\\pic", ".fr"},
    {kPosix, kBoth, "\x83\x5C/\x95.x", "", "\x83\x5C/", "\x95", ".x"},
    {kPosix, kBoth, "", "", "", "", ""},
    {kPosix, kJoinOnly, "dir/pic.h", "", "dir", "pic", "h"},
    {kPosix, kBoth, "dir/format", "", "dir/", "format", ""},
    {kPosix, kJoinOnly, "/pic.h", "", "/", "pic", "h"},
    {kPosix, kJoinOnly, ".fr.h", "", "", ".fr", "h"},
    {kPosix, kJoinOnly, "dir\\/pic.h", "", "dir\\", "pic", "h"},
    {kPosix, kJoinOnly, "\x83/pic.h", "", "\x83", "pic", "h"},

    // Windows outside code page 932: 0xE9 ("é" in code page 1252) begins no double-byte
    // character.
    {kWindows, kBoth, "C:\\caf\xe9\\pic.fr", "C:", "\\caf\xe9\\", "pic", ".fr"},
    {kWindows, kBoth, "d:/caf\xe9/a.b.fr", "d:", "/caf\xe9/", "a.b", ".fr"},
    {kWindows, kBoth, "caf\xe9.fr", "", "", "caf\xe9", ".fr"},
    {kWindows, kBoth, "\\\\server\\share\\x", "", "\\\\server\\share\\", "x", ""},
    {kWindows, kJoinOnly, "C:\\caf\xe9\\pic.fr", "C", "\\caf\xe9", "pic", ".fr"},
    {kWindows, kJoinOnly, "caf\xe9\\pic.fr", "", "caf\xe9\\", "pic", "fr"},
    {kWindows, kBoth, "d/pic", "", "d/", "pic", ""},
};

void ExpectSplits(PathRules rules) {
  for (const PathCase& c : kCases) {
    if (c.rules != rules || c.way == kJoinOnly) continue;
    PathParts parts;
    ASSERT_TRUE(SplitPath(c.path.c_str(), parts, rules)) << c.path;
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.base, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

void ExpectJoins(PathRules rules) {
  for (const PathCase& c : kCases) {
    if (c.rules != rules) continue;
    char out[PATH_LIMIT];
    const bool joined = JoinPath(c.drive.c_str(), c.folder.c_str(), c.base.c_str(),
                                 c.extension.c_str(), out, rules);
    ASSERT_TRUE(joined) << c.path;
    EXPECT_EQ(std::string(out), c.path);
  }
}

TEST(SplitPathTest, Parts) { ExpectSplits(kSjis); }

TEST(SplitPathTest, PosixBytesParts) { ExpectSplits(kPosix); }

TEST(SplitPathTest, WindowsBytesParts) { ExpectSplits(kWindows); }

TEST(SplitPathTest, RefusesPathsBeyondTheLimit) {
  PathParts parts;
  EXPECT_TRUE(SplitPath(std::string(259, 'a').c_str(), parts));
  EXPECT_FALSE(SplitPath(std::string(260, 'a').c_str(), parts));
}

TEST(JoinPathTest, Joins) { ExpectJoins(kSjis); }

TEST(JoinPathTest, PosixBytesJoinsWithSlashes) { ExpectJoins(kPosix); }

TEST(JoinPathTest, WindowsBytesJoinsWithBackslashes) { ExpectJoins(kWindows); }

TEST(JoinPathTest, RefusesResultsBeyondTheLimit) {
  char out[PATH_LIMIT];
  const std::string folder = "\\" + std::string(249, 'd') + "\\";
  EXPECT_TRUE(JoinPath("C:", folder.c_str(), "format", "", out));  // 259 bytes and the NUL
  EXPECT_EQ(std::string(out).size(), 259u);
  EXPECT_FALSE(JoinPath("C:", folder.c_str(), "formats", "", out));
}

}  // namespace
}  // namespace fr
