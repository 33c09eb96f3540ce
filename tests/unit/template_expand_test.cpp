#include "template_expand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace fr {
namespace {

// tilesAcross 75 and tilesDown 42 print differently in every radix: 75 = 0113 = 0x4B = 'K',
// 42 = 052 = 0x2A = '*'.
const TemplateArgs kArgs{"pic", 75, 42, "char"};
// Values that the 8-bit modifiers change, and a double-byte base name.
// "ソフト"
const TemplateArgs kWide{"\x83\x5C\x83\x74\x83\x67", 200, 65535, "long"};

std::string Expand(const std::string& text, const TemplateArgs& args = kArgs) {
  char out[TEMPLATE_OUTPUT_LIMIT];
  const size_t n = ExpandTemplate(text.data(), text.size(), args, out, sizeof out);
  return std::string(out, n);
}

struct Row {
  std::string text;
  std::string expected;
  const TemplateArgs* args = &kArgs;
};

TEST(ExpandTemplateTest, Table) {
  const std::string a997(997, 'a');
  const Row rows[] = {
      // The six conversions of the usual template.
      {"%s %d %s %d %s %s\r\n", "pic 75 pic 42 char pic\r\n"},
      // "ソフト 200 ソフト 65535 long ソフト\r\n"
      {"%s %d %s %d %s %s\r\n",
       "\x83\x5C\x83\x74\x83\x67 200 \x83\x5C\x83\x74\x83\x67 65535 long "
       "\x83\x5C\x83\x74\x83\x67\r\n",
       &kWide},
      // Each conversion letter at each of the six positions: the integer letters print at
      // positions 2 and 4 only, s at 1, 3, 5 and 6 only; both take a position everywhere.
      {"%s %s %s %s %s %s", "pic %s pic %s char pic"},
      {"%d %d %d %d %d %d", "%d 75 %d 42 %d %d"},
      {"%i %i %i %i %i %i", "%i 75 %i 42 %i %i"},
      {"%u %u %u %u %u %u", "%u 75 %u 42 %u %u"},
      {"%o %o %o %o %o %o", "%o 113 %o 52 %o %o"},
      {"%x %x %x %x %x %x", "%x 4b %x 2a %x %x"},
      {"%X %X %X %X %X %X", "%X 4B %X 2A %X %X"},
      {"%c %c %c %c %c %c", "%c K %c * %c %c"},
      {"%d %s %s %d", "%d %s pic 42"},
      // A seventh conversion and beyond are copied.
      {"%s %d %s %d %s %s %s", "pic 75 pic 42 char pic %s"},
      {"%s%d%s%d%s%s%d%d", "pic75pic42charpic%d%d"},
      // Percent signs.
      {"100%% %s", "100% pic"},
      {"%%%s%%", "%pic%"},
      {"%%d %%s", "%d %s"},
      {"%", "%"},
      {"%s %", "pic %"},
      {"%s %-08", "pic %-08"},
      {"%s %5.", "pic %5."},
      {"%s %l", "pic %l"},
      {"%s %I6", "pic %I6"},
      // What would store a count, take a width from an argument, or read 64 bits, a floating
      // point value or a pointer is copied, and still takes its position.
      {"%n%d", "%n75"},
      {"%s%n%s", "pic%npic"},
      {"%s%hn%s%lln", "pic%hnpic%lln"},
      {"%*s%d", "%*s75"},
      {"%s%*d%s", "pic%*dpic"},
      {"%s%.*d%s", "pic%.*dpic"},
      {"%s%-*.*d%s", "pic%-*.*dpic"},
      {"%s %lld %s %lld", "pic %lld pic %lld"},
      {"%s %I64d %s %I64x", "pic %I64d pic %I64x"},
      {"%s %jd %s %qd", "pic %jd pic %qd"},
      {"%s %Ld %s %zd", "pic %Ld pic %zd"},
      {"%s %td %s %Id", "pic %td pic %Id"},
      {"%s %f %s %e %s %g", "pic %f pic %e char %g"},
      {"%E%F%G%a%A%s", "%E%F%G%a%Apic"},
      {"%s %5.2f %s", "pic %5.2f pic"},
      {"%p %d", "%p 75"},
      {"%s %p", "pic %p"},
      // String conversions with a length modifier, and the Windows run-time's wide letters.
      {"%ls %d %hs", "%ls 75 %hs"},
      {"%S %d %ws %d %Z", "%S 75 %ws 42 %Z"},
      {"%s %C", "pic %C"},
      // Integer length modifiers of 8, 16 and 32 bits.
      {"%s %ld %s %I32x", "pic 75 pic 2a"},
      {"%s %hd %s %hhd", "pic 75 pic 42"},
      // "ソフト -56 ソフト -1"
      {"%s %hhd %s %hd", "\x83\x5C\x83\x74\x83\x67 -56 \x83\x5C\x83\x74\x83\x67 -1", &kWide},
      // "ソフト 200 ソフト 65535"
      {"%s %hhu %s %hu", "\x83\x5C\x83\x74\x83\x67 200 \x83\x5C\x83\x74\x83\x67 65535", &kWide},
      // "ソフト c8 ソフト FFFF"
      {"%s %hhx %s %hX", "\x83\x5C\x83\x74\x83\x67 c8 \x83\x5C\x83\x74\x83\x67 FFFF", &kWide},
      {"%s %hhc %s %lc", "pic K pic *"},
      // String flags, width and precision.
      {"[%10s]", "[       pic]"},
      {"[%-10s]", "[pic       ]"},
      {"[%2s]", "[pic]"},
      {"[%.2s]", "[pi]"},
      {"[%.0s]%d[%.s]", "[]75[]"},
      {"[%5.1s]", "[    p]"},
      {"[%-5.1s]", "[p    ]"},
      {"[%.9s]", "[pic]"},
      {"[%--4s]", "[pic ]"},
      {"[%05s]%d[%+s]%d[% s][%#s]", "[  pic]75[pic]42[char][pic]"},  // flags that strings ignore
      // "ソフト200ソフト65535[long]"
      {"%s%d%s%d[%.4s]",
       "\x83\x5C\x83\x74\x83\x67"
       "200\x83\x5C\x83\x74\x83\x67"
       "65535[long]",
       &kWide},
      // "[ソ\x83]"
      {"[%.3s]", "[\x83\x5C\x83]", &kWide},  // the precision counts bytes, as printf does
      // Integer flags, width and precision.
      {"%s[%5d]", "pic[   75]"},
      {"%s[%-5d]", "pic[75   ]"},
      {"%s[%05d]", "pic[00075]"},
      {"%s[%+d]", "pic[+75]"},
      {"%s[% d]", "pic[ 75]"},
      {"%s[%+ d]", "pic[+75]"},
      {"%s[%.4d]", "pic[0075]"},
      {"%s[%8.4d]", "pic[    0075]"},
      {"%s[%08.4d]", "pic[    0075]"},
      {"%s[%-08d]", "pic[75      ]"},
      {"%s[%.0d]%s[%.d]", "pic[75]pic[42]"},
      {"%s[%1d]", "pic[75]"},
      {"%s[%#o]", "pic[0113]"},
      {"%s[%#x][%s][%#X]", "pic[0x4b][pic][0X2A]"},
      {"%s[%#08x]", "pic[0x00004b]"},
      {"%s[%-#6x]", "pic[0x4b  ]"},
      {"%s[%+u][% u][%#u]", "pic[75][% u][42]"},
      {"%s[%3c][%s][%-3c]", "pic[  K][pic][*  ]"},
      {"%s[%.3c]", "pic[K]"},
      {"%s[%05c]", "pic[    K]"},
      {"%s[%+5x]", "pic[   4b]"},
      // Widths and precisions beyond the field limit are copied.
      {"%s[%1025d]%s", "pic[%1025d]pic"},
      {"%s[%.1025d]%s", "pic[%.1025d]pic"},
      {"[%1025s]%d", "[%1025s]75"},
      {"[%.99999999999999999999s]%d", "[%.99999999999999999999s]75"},
      {"%s[%1024d]", "pic[" + std::string(1022, ' ') + "75]"},
      {"%s[%.1024x]", "pic[" + std::string(1022, '0') + "4b]"},
      {"[%-1024s]", "[pic" + std::string(1021, ' ') + "]"},
      // No conversion letter: the percent sign and what was read stand as text, and take no
      // position.
      {"%y%s", "%ypic"},
      {"%1$s %s", "%1$s pic"},
      {"%-5%s", "%-5pic"},
      {"%h%s%d", "%hpic75"},
      {"%hl%s", "%hlpic"},
      // "%表%s", "%表pic"
      {"%\x95\x5C%s", "%\x95\x5Cpic"},
      {"%\r\n%s", "%\r\npic"},
      // Plain text, line ends and double-byte text are copied byte for byte.
      {"", ""},
      {"const unsigned char\r\n", "const unsigned char\r\n"},
      // "/* 表示 ソフト */\r\n%s[]\n", "/* 表示 ソフト */\r\npic[]\n"
      {"/* \x95\x5C\x8E\xA6 \x83\x5C\x83\x74\x83\x67 */\r\n%s[]\n",
       "/* \x95\x5C\x8E\xA6 \x83\x5C\x83\x74\x83\x67 */\r\npic[]\n"},
      {"\t\x7F\x80\xFF", "\t\x7F\x80\xFF"},
      // The text ends at its first zero byte, and after 998 bytes.
      {std::string("%s\0%d", 5), "pic"},
      {std::string("\0%s", 3), ""},
      {a997 + "%s", a997 + "%"},
      {a997 + "b" + "%s", a997 + "b"},
      {std::string(996, 'a') + "%s" + "tail", std::string(996, 'a') + "pic"},
  };
  for (const Row& row : rows) EXPECT_EQ(Expand(row.text, *row.args), row.expected) << row.text;
}

// Templates as a header is begun, with C types and names, come out whole.
TEST(ExpandTemplateTest, HeaderTemplates) {
  EXPECT_EQ(Expand("/* %s: */\r\n#define TILES_W %d\r\n/* %s: */\r\n#define TILES_H %d\r\n"
                   "const unsigned %s %s[] = {\r\n"),
            "/* pic: */\r\n#define TILES_W 75\r\n/* pic: */\r\n#define TILES_H 42\r\n"
            "const unsigned char pic[] = {\r\n");
  EXPECT_EQ(Expand("#define %s_W %d\r\n#define %s_H %d\r\nconst %s %s[] = {\r\n", kWide),
            // "#define ソフト_W 200\r\n#define ソフト_H 65535\r\nconst long ソフト[] = {\r\n"
            "#define \x83\x5C\x83\x74\x83\x67_W 200\r\n#define \x83\x5C\x83\x74\x83\x67_H "
            "65535\r\nconst long \x83\x5C\x83\x74\x83\x67[] = {\r\n");
}

// The widest expansion there can be stays within TEMPLATE_OUTPUT_LIMIT.
TEST(ExpandTemplateTest, WidestTemplateFitsTheLimit) {
  const std::string name(PATH_LIMIT - 1, 'n');
  const TemplateArgs args{name.c_str(), 0xFFFFFFFF, 0x80000000, "short"};
  std::string text = "%-1024s%+.1024d%1024s%#.1024x%1024s%.1024s";
  text += std::string(TEMPLATE_TEXT_LIMIT - text.size(), 'x');
  std::string out(TEMPLATE_OUTPUT_LIMIT + 100, '#');
  const size_t n = ExpandTemplate(text.data(), text.size(), args, out.data(), out.size());
  EXPECT_LE(n, TEMPLATE_OUTPUT_LIMIT);
  EXPECT_EQ(n, 1024 + 1025 + 1024 + 1026 + 1024 + 259 + (TEMPLATE_TEXT_LIMIT - 42));
}

// The output never runs past the space given, whatever the arguments.
TEST(ExpandTemplateTest, StopsAtTheCapacity) {
  const std::string text = "abc%1000s%1000d%s";
  char out[64];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ExpandTemplate(text.data(), text.size(), kArgs, out, 10), 10u);
  EXPECT_EQ(std::string(out, 11), "abc       #");
  const std::string longName(5000, 'n');
  const TemplateArgs huge{longName.c_str(), 1, 1, "char"};
  std::string big(8000, '#');
  EXPECT_EQ(ExpandTemplate("%s", 2, huge, big.data(), 4096), 4096u);
  EXPECT_EQ(big.substr(4095, 2), "n#");
}

}  // namespace
}  // namespace fr
