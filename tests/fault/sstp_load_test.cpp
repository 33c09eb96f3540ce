// The mascot client under load against each kind of failing mascot: many remarks in a row,
// and imports that remark, each finishing within the bound however the mascot misbehaves,
// with every request that the mascot reads arriving whole and no socket left open.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode.h"
#include "mascot_checks.h"
#include "platform_posix.h"
#include "sstp.h"
#include "sstp_test_listener.h"
#include "test_support.h"

namespace fr {
namespace {

using test::Mascot;
using test::MonotonicMs;
using test::OpenDescriptors;
using test::RequestFor;
using test::SstpConnection;
using test::SstpListener;

// Twice the remark's own budget: room for a loaded machine, far below a wait without end.
constexpr int64_t kBoundMs = 2 * SSTP_REMARK_BUDGET_MS;
constexpr int kRemarksInARow = 10;
constexpr int kImportsInARow = 6;

struct Kind {
  const char* what;
  bool listens;
  Mascot mascot;
  bool readsRequest;  // the mascot reads until the request is complete
};

const Kind kKinds[] = {
    {"nothing listening", false, Mascot::Answers, false},
    {"answers", true, Mascot::Answers, true},
    {"closes at once", true, Mascot::ClosesAtOnce, false},
    {"never answers", true, Mascot::NeverAnswers, true},
    {"answers at length", true, Mascot::AnswersAtLength, true},
    {"trickles", true, Mascot::Trickles, true},
    {"resets at once", true, Mascot::ResetsAtOnce, false},
};

// Runs `body` against each kind of mascot, with its listener (null where nothing listens), and
// checks that no descriptor is left open once the listener is gone.
template <typename Body>
void ForEachKind(Body body) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    const int descriptors = OpenDescriptors();
    {
      std::unique_ptr<SstpListener> listener;
      if (kind.listens) {
        listener = std::make_unique<SstpListener>(kind.mascot);
        ASSERT_TRUE(listener->listening()) << listener->error();
      }
      body(kind, listener.get());
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

TEST(SstpLoadTest, ManyRemarksInARowEachFinishWithinTheBound) {
  ForEachKind([](const Kind& kind, SstpListener* listener) {
    std::vector<std::string> scripts;
    for (int i = 0; i < kRemarksInARow; ++i) {
      scripts.push_back("\\s0remark " + std::to_string(i) + std::string(static_cast<size_t>(i) * 97, 'x'));
      const int64_t start = MonotonicMs();
      SstpNotify("sender", scripts.back().c_str());
      EXPECT_LT(MonotonicMs() - start, kBoundMs) << "remark " << i;
    }
    if (listener) {
      const std::vector<SstpConnection> seen = listener->WaitForEnded(kRemarksInARow);
      ASSERT_EQ(seen.size(), static_cast<size_t>(kRemarksInARow));
      for (int i = 0; i < kRemarksInARow; ++i) {
        if (!kind.readsRequest) continue;
        EXPECT_EQ(seen[i].received, RequestFor("sender", scripts[i])) << "remark " << i;
        EXPECT_TRUE(seen[i].clientLeft) << "remark " << i;
      }
    }
  });
}

// Imports that remark (loads and broken files by turns) go on whatever the mascot does.
TEST(SstpLoadTest, ImportsInARowAreNeverHeldByTheMascot) {
  test::TempDir dir;
  std::mt19937 random(5);
  std::vector<uint8_t> good(FrFileLength(FR_COLOUR16_PACKED, 3, 2));
  for (uint8_t& b : good) b = static_cast<uint8_t>(random());
  good[0] = 'F', good[1] = 'R', good[FR_OFFSET_TILES_ACROSS] = 3, good[FR_OFFSET_TILES_DOWN] = 2;
  good[FR_OFFSET_MODE] = FR_COLOUR16_PACKED;
  std::vector<uint8_t> broken = good;
  broken.push_back(0);
  const std::string goodPath = dir.Path("good.fr"), brokenPath = dir.Path("broken.fr");
  test::WriteFileBytes(goodPath, good);
  test::WriteFileBytes(brokenPath, broken);

  ForEachKind([&](const Kind&, SstpListener* listener) {
    for (int i = 0; i < kImportsInARow; ++i) {
      const bool load = i % 2 == 0;
      PosixPlatform platform;
      SstpLoadRemarks remarks;
      DPImage image{DP_IMAGE_RECORD_SIZE, 0, 0, 0, 0, nullptr, nullptr};
      const int64_t start = MonotonicMs();
      const DecodeStatus status =
          DecodeImage((load ? goodPath : brokenPath).c_str(), &image, remarks, platform);
      EXPECT_LT(MonotonicMs() - start, kBoundMs) << "import " << i;
      EXPECT_EQ(status, load ? DecodeStatus::Loaded : DecodeStatus::WrongLength) << "import " << i;
      if (status == DecodeStatus::Loaded) {
        ReleaseLoadedImage(image, platform);
      }
      test::ExpectNothingLeft(platform);
    }
    if (listener) {
      EXPECT_EQ(listener->WaitForEnded(kImportsInARow).size(), static_cast<size_t>(kImportsInARow));
    }
  });
}

}  // namespace
}  // namespace fr
