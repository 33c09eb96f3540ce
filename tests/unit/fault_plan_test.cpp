// The fault plan shared by the POSIX platform and the fuzzers' memory platform.
#include "fault_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr {
namespace {

// One run against a new plan; the length of failures also decides how many calls follow the
// setting.
struct PlanCase {
  const char* name;
  int callsBefore;  // of Read, before the plan is set
  int nth;
  std::vector<bool> failures;  // of the Read calls after it
};

TEST(FaultPlanTest, FailsTheNthCallCountedFromWhenItIsSet) {
  // A plan fires once: after the failing call the next ones succeed again. In "second after two"
  // the failing call is the fourth Read overall, but the second since FailNth.
  const PlanCase cases[] = {
      {"first of a fresh plan", 0, 1, {true, false, false}},
      {"third of a fresh plan", 0, 3, {false, false, true, false}},
      {"counted from the setting", 2, 1, {true, false}},
      {"second after two", 2, 2, {false, true, false}},
      {"cleared", 0, 0, {false, false, false}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultPlan plan;
    for (int k = 0; k < c.callsBefore; ++k) EXPECT_FALSE(plan.ShouldFail(PlatformCall::Read));
    plan.FailNth(PlatformCall::Read, c.nth);
    std::vector<bool> failures;
    for (size_t k = 0; k < c.failures.size(); ++k)
      failures.push_back(plan.ShouldFail(PlatformCall::Read));
    EXPECT_EQ(failures, c.failures);
    // Calls made before the plan was set and calls that failed are counted too: "second after two"
    // ends at 2 + 3 = 5.
    EXPECT_EQ(plan.CallCount(PlatformCall::Read), c.callsBefore + static_cast<int>(c.failures.size()));
  }
}

TEST(FaultPlanTest, EachKindHasItsOwnCountAndPlan) {
  FaultPlan plan;
  // The two Read calls below must not use up this plan, or the first Write would fail.
  plan.FailNth(PlatformCall::Write, 2);
  EXPECT_FALSE(plan.ShouldFail(PlatformCall::Read));
  EXPECT_FALSE(plan.ShouldFail(PlatformCall::Read));
  EXPECT_FALSE(plan.ShouldFail(PlatformCall::Write));
  EXPECT_TRUE(plan.ShouldFail(PlatformCall::Write));
  EXPECT_EQ(plan.CallCount(PlatformCall::Read), 2);
  EXPECT_EQ(plan.CallCount(PlatformCall::Write), 2);
  EXPECT_EQ(plan.CallCount(PlatformCall::Commit), 0);
  // Clearing the plan leaves the count.
  plan.FailNth(PlatformCall::Write, 1);
  // Zero withdraws the failure that was due on the very next Write.
  plan.FailNth(PlatformCall::Write, 0);
  EXPECT_FALSE(plan.ShouldFail(PlatformCall::Write));
  EXPECT_EQ(plan.CallCount(PlatformCall::Write), 3);
}

}  // namespace
}  // namespace fr
