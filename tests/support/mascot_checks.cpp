/*
 * Runs the real SstpNotify against listeners on the loopback port and compares what they recorded
 * with the request expected. Each check sends first, then waits for the connections to end, and
 * only then reads the records. All listeners use one port, so only one may live at a time.
 */
#include "sstp_test_listener.h"  // first: on Windows it brings <winsock2.h>

#include "mascot_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "expected_remarks.h"
#include "sstp.h"

namespace fr::test {

void CheckListenerSeesExactlyTheRequests() {
  const std::string scripts[] = {kGreetingSjis, "", kSoftSjis, "\\s0\\h\\w9"};
  SstpListener listener;
  ASSERT_TRUE(listener.listening()) << listener.error();
  for (const std::string& script : scripts) SstpNotify(kFrloadNameSjis, script.c_str());
  // The listener serves one connection after another, so seen[i] belongs to scripts[i]. A timeout
  // returns fewer records, which the size check stops before any indexing.
  const std::vector<SstpConnection> seen = listener.WaitForEnded(std::size(scripts));
  ASSERT_EQ(seen.size(), std::size(scripts));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].received, RequestFor(kFrloadNameSjis, scripts[i])) << "script " << i;
    EXPECT_TRUE(seen[i].clientLeft);
    EXPECT_GT(seen[i].replied, 0u);
  }
  // Written out whole: the empty script and the 0x5C trail byte.
  EXPECT_EQ(seen[1].received, "SEND SSTP/1.0\r\nSender: " + std::string(kFrloadNameSjis) +
                                  "\r\nScript: \\e\r\n\r\n");
  // The 0x5C inside the character must pass through as it is, neither doubled nor taken for the
  // start of a tag.
  EXPECT_NE(seen[2].received.find("\r\nScript: \\s0\x83\x5C\x83\x74\x83\x67\\e\r\n\r\n"),
            std::string::npos);
}

void CheckMisbehavingMascotsReturnPromptlyAndTheCallerGoesOn() {
  const Mascot mascots[] = {Mascot::ClosesAtOnce, Mascot::NeverAnswers, Mascot::AnswersAtLength,
                            Mascot::Trickles, Mascot::ResetsAtOnce};
  for (Mascot mascot : mascots) {
    SCOPED_TRACE("mascot " + std::to_string(static_cast<int>(mascot)));
    {
      // The inner scope destroys this listener, which frees the port before the good one binds it.
      SstpListener bad(mascot);
      ASSERT_TRUE(bad.listening()) << bad.error();
      const int64_t start = MonotonicMs();
      SstpNotify(kFrloadNameSjis, kGreetingSjis);
      EXPECT_LT(MonotonicMs() - start, kPromptMs);
      const std::vector<SstpConnection> seen = bad.WaitForEnded(1);
      ASSERT_EQ(seen.size(), 1u);
      // The other two mascots close without reading, so their records hold no request and no sign
      // of the client leaving.
      if (mascot == Mascot::NeverAnswers || mascot == Mascot::AnswersAtLength ||
          mascot == Mascot::Trickles) {
        EXPECT_EQ(seen[0].received, RequestFor(kFrloadNameSjis, kGreetingSjis));
        EXPECT_TRUE(seen[0].clientLeft);
      }
      if (mascot == Mascot::AnswersAtLength) {
        // More was sent than the client has room for, so it had to leave with the reply
        // unfinished.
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
