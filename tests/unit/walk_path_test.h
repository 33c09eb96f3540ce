// A test of the fast tile walks, run once along each of their paths by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cpu_features.h"

namespace fr::test {

// A path that the processor lacks is skipped, and says so.
class WalkPathTest : public testing::TestWithParam<WalkPath> {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(GetParam()))
      GTEST_SKIP() << "this processor has no " << WalkPathName(GetParam()) << " instructions";
  }
};

// The fast paths, each test named after its path.
#define FR_INSTANTIATE_WALK_PATHS(Suite)                                               \
  INSTANTIATE_TEST_SUITE_P(Paths, Suite,                                               \
                           testing::Values(WalkPath::Words, WalkPath::Sse2, WalkPath::Avx2), \
                           [](const testing::TestParamInfo<WalkPath>& info) {          \
                             return std::string(WalkPathName(info.param));             \
                           })

}  // namespace fr::test
