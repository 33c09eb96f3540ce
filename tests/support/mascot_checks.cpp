#include "sstp_test_listener.h"  // first: on Windows it brings <winsock2.h>

#include "mascot_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "expected_remarks.h"
#include "sstp.h"

namespace fr::test {

std::string RequestFor(const std::string& sender, const std::string& script) {
  return "SEND SSTP/1.0\r\nSender: " + sender + "\r\nScript: " + script + "\\e\r\n\r\n";
}

void CheckMisbehavingMascotsReturnPromptlyAndTheCallerGoesOn() {
  const Mascot mascots[] = {Mascot::ClosesAtOnce, Mascot::NeverAnswers, Mascot::AnswersAtLength,
                            Mascot::Trickles, Mascot::ResetsAtOnce};
  for (Mascot mascot : mascots) {
    SCOPED_TRACE("mascot " + std::to_string(static_cast<int>(mascot)));
    {
      SstpListener bad(mascot);
      ASSERT_TRUE(bad.listening()) << bad.error();
      const int64_t start = MonotonicMs();
      SstpNotify(kFrloadNameSjis, kGreetingSjis);
      EXPECT_LT(MonotonicMs() - start, kPromptMs);
      const std::vector<SstpConnection> seen = bad.WaitForEnded(1);
      ASSERT_EQ(seen.size(), 1u);
      if (mascot == Mascot::NeverAnswers || mascot == Mascot::AnswersAtLength ||
          mascot == Mascot::Trickles) {
        EXPECT_EQ(seen[0].received, RequestFor(kFrloadNameSjis, kGreetingSjis));
        EXPECT_TRUE(seen[0].clientLeft);
      }
      if (mascot == Mascot::AnswersAtLength) {
        EXPECT_GT(seen[0].replied, SSTP_REPLY_ROOM);
      }
    }
    SstpListener good;
    ASSERT_TRUE(good.listening()) << good.error();
    SstpNotify(kFrloadNameSjis, kSoftSjis);
    const std::vector<SstpConnection> seen = good.WaitForEnded(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].received, RequestFor(kFrloadNameSjis, kSoftSjis));
  }
}

}  // namespace fr::test
