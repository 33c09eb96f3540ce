// The choice of the walks' path: made once from the processor, and forced only to a path the
// processor runs.
#include "cpu_features.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fr {
namespace {

TEST(CpuFeaturesTest, ThePortablePathsRunEverywhere) {
  EXPECT_TRUE(ProcessorRuns(WalkPath::Reference));
  EXPECT_TRUE(ProcessorRuns(WalkPath::Words));
}

TEST(CpuFeaturesTest, TheChosenPathIsTheFastestTheProcessorRuns) {
  UnforceWalkPath();
  const WalkPath chosen = ChosenWalkPath();
  EXPECT_TRUE(ProcessorRuns(chosen));
  for (WalkPath path : ALL_WALK_PATHS) {
    if (static_cast<int>(path) > static_cast<int>(chosen)) {
      EXPECT_FALSE(ProcessorRuns(path)) << WalkPathName(path);
    }
  }
  // A processor of these builds has at least the vector path of its kind.
#if FR_X86_KERNELS && defined(__x86_64__)
  EXPECT_TRUE(ProcessorRuns(WalkPath::Sse2));
#endif
  std::printf("walks take the %s path on this processor\n", WalkPathName(chosen));
}

TEST(CpuFeaturesTest, ForcingTakesEveryPathTheProcessorRunsAndRefusesTheOthers) {
  for (WalkPath path : ALL_WALK_PATHS) {
    const WalkPath before = ChosenWalkPath();
    const bool forced = ForceWalkPath(path);
    EXPECT_EQ(forced, ProcessorRuns(path)) << WalkPathName(path);
    EXPECT_EQ(ChosenWalkPath(), forced ? path : before) << WalkPathName(path);
  }
  UnforceWalkPath();
  for (WalkPath path : ALL_WALK_PATHS) {
    if (static_cast<int>(path) > static_cast<int>(ChosenWalkPath())) {
      EXPECT_FALSE(ProcessorRuns(path));
    }
  }
}

}  // namespace
}  // namespace fr
