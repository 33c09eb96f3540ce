// FrconvMain called again and again in one process, as the web page calls it: each call
// parses its own options from scratch and leaves nothing behind for the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frconv.h"
#include "test_support.h"
#include "tool_support.h"

namespace fr::tooltest {
namespace {

int CallFrconvMain(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "frconv");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return tools::FrconvMain(int(argv.size()) - 1, argv.data());
}

TEST(FrconvMainTest, EachCallParsesItsOwnOptions) {
  test::TempDir dir;
  const std::string ramp = PicturesDir() + "/ramp4.bmp";
  struct Row {
    std::vector<std::string> arguments;
    int status;
    int mode;  // of the file written, -1 for none
  };
  // A call that stopped in the middle of its options must not shift the next call's.
  const Row rows[] = {
      {{"encode", "-q", "-m", "2", "-o", dir.Path("a.fr"), ramp}, 0, 2},
      {{"encode", "-q", "-m", "3", ramp}, 2, -1},
      {{"encode", "-q", "-o", dir.Path("b.fr"), ramp}, 0, 1},
      {{"encode", "-q", "-m", "4", "-o", dir.Path("c.fr"), ramp}, 0, 4},
      {{"info", "--frobnicate", dir.Path("c.fr")}, 2, -1},
      {{"encode", "-q", "-m", "5", "-o", dir.Path("d.fr"), ramp}, 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments[0] + " " + row.arguments[1] + " " + row.arguments[2]);
    EXPECT_EQ(CallFrconvMain(row.arguments), row.status);
  }
  for (const auto& [name, mode] : {std::pair{"a.fr", 2}, {"b.fr", 4}, {"c.fr", 4}, {"d.fr", 5}})
    EXPECT_EQ(test::ReadFileBytes(dir.Path(name)).at(10), mode) << name;
}

}  // namespace
}  // namespace fr::tooltest
