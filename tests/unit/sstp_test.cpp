// The mascot client: the request it composes, its sequence of socket calls and ways out, and
// the real thing against a recording listener and against mascots that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sstp.h"
#include "sstp_test_listener.h"
#include "mascot_checks.h"
#include "expected_remarks.h"

namespace fr {
namespace {

using test::Mascot;
using test::MonotonicMs;
using test::SstpConnection;
using test::SstpListener;

using test::kFrloadNameSjis;
using test::kGreetingSjis;
using test::kPromptMs;
using test::kSoftSjis;
using test::RequestFor;

TEST(SstpRequestTest, EightPiecesInOrder) {
  SstpRequest pieces;
  ComposeSstpRequest(kFrloadNameSjis, kSoftSjis, pieces);
  const std::vector<std::string> expected = {
      "SEND SSTP/1.0\r\n", "Sender: ", kFrloadNameSjis, "\r\n", "Script: ", kSoftSjis,
      "\\e\r\n", "\r\n"};
  ASSERT_EQ(expected.size(), static_cast<size_t>(SSTP_PIECE_COUNT));
  for (int i = 0; i < SSTP_PIECE_COUNT; ++i)
    EXPECT_EQ(std::string(pieces[i].bytes, pieces[i].length), expected[i]) << "piece " << i;
  // The caller's texts go out in place, not copied.
  EXPECT_EQ(pieces[2].bytes, kFrloadNameSjis);
  EXPECT_EQ(pieces[5].bytes, kSoftSjis);
}

// A socket side that writes down every call and fails or stalls where it is told.
class FakeSocket : public SstpSocket {
 public:
  enum Step { None, Startup_, Resolve_, Open_, Connect_ };
  Step failAt = None;
  bool stalls = false;  // every wait uses all the time it is given, like a hung mascot
  std::vector<std::string> calls;
  std::vector<int> waits;
  std::string sent;
  bool byteAfterTheRoomClear = false;

  bool Startup() override { return Note("Startup", Startup_); }
  bool Resolve(uint8_t (&address)[4]) override {
    const uint8_t loopback[4] = {127, 0, 0, 1};
    std::copy(loopback, loopback + 4, address);
    return Note("Resolve", Resolve_);
  }
  bool Open() override { return Note("Open", Open_); }
  bool Connect(const uint8_t (&address)[4], unsigned short port, int waitMs) override {
    Wait(waitMs);
    return Note("Connect " + std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
                    std::to_string(address[2]) + "." + std::to_string(address[3]) + ":" +
                    std::to_string(port),
                Connect_);
  }
  void Send(const char* bytes, size_t length, int waitMs) override {
    Wait(waitMs);
    calls.push_back("Send");
    sent.append(bytes, length);
  }
  void Receive(char* buffer, size_t room, int waitMs) override {
    Wait(waitMs);
    calls.push_back("Receive " + std::to_string(room));
    // A reply that fills every byte of the room, as a real receive may.
    std::fill(buffer, buffer + room, 'r');
    byteAfterTheRoomClear = buffer[room] == 0;
  }
  void Close() override { calls.push_back("Close"); }
  void Cleanup() override { calls.push_back("Cleanup"); }
  int64_t NowMs() override { return now; }

 private:
  bool Note(const std::string& call, Step step) {
    calls.push_back(call);
    return failAt != step;
  }
  void Wait(int waitMs) {
    waits.push_back(waitMs);
    if (stalls) now += waitMs;
  }
  int64_t now = 1000;
};

TEST(SstpSequenceTest, EachFailureLeavesByItsOwnWay) {
  const std::vector<std::string> eightSends(8, "Send");
  struct Case {
    FakeSocket::Step failAt;
    std::vector<std::string> calls;
  };
  std::vector<std::string> whole = {"Startup", "Resolve", "Open", "Connect 127.0.0.1:11000"};
  whole.insert(whole.end(), eightSends.begin(), eightSends.end());
  whole.insert(whole.end(), {"Receive 255", "Close", "Cleanup"});
  const Case cases[] = {
      {FakeSocket::Startup_, {"Startup"}},
      {FakeSocket::Resolve_, {"Startup", "Resolve", "Cleanup"}},
      {FakeSocket::Open_, {"Startup", "Resolve", "Open", "Cleanup"}},
      {FakeSocket::Connect_, {"Startup", "Resolve", "Open", "Connect 127.0.0.1:11000", "Close", "Cleanup"}},
      {FakeSocket::None, whole},
  };
  for (const Case& c : cases) {
    FakeSocket socket;
    socket.failAt = c.failAt;
    SstpNotifyThrough(socket, kFrloadNameSjis, kGreetingSjis);
    EXPECT_EQ(socket.calls, c.calls) << "failing at step " << c.failAt;
    EXPECT_EQ(socket.sent, c.failAt == FakeSocket::None ? RequestFor(kFrloadNameSjis, kGreetingSjis) : "");
  }
}

// The receive's room lies inside the reply buffer with a cleared byte after it, so that even
// the longest reply stays a terminated text there (the sanitizers see any write beyond it).
TEST(SstpSequenceTest, TheLongestReplyStaysInsideTheBuffer) {
  FakeSocket socket;
  SstpNotifyThrough(socket, "s", "");
  EXPECT_EQ(socket.calls.at(socket.calls.size() - 3), "Receive 255");
  EXPECT_TRUE(socket.byteAfterTheRoomClear);
}

TEST(SstpSequenceTest, StallingStepsShareOneBudgetAndEverySendIsStillMade) {
  FakeSocket socket;
  socket.stalls = true;
  SstpNotifyThrough(socket, kFrloadNameSjis, kGreetingSjis);
  // Connect, eight sends and the receive.
  ASSERT_EQ(socket.waits.size(), 10u);
  int total = 0;
  for (int wait : socket.waits) {
    EXPECT_GE(wait, 0);
    total += wait;
  }
  EXPECT_EQ(socket.waits.front(), SSTP_REMARK_BUDGET_MS);
  EXPECT_LE(total, SSTP_REMARK_BUDGET_MS);
  EXPECT_EQ(socket.sent, RequestFor(kFrloadNameSjis, kGreetingSjis));
  EXPECT_EQ(socket.calls.back(), "Cleanup");
}

TEST(SstpSequenceTest, NoTextMeansNoConnection) {
  FakeSocket socket;
  SstpNotifyThrough(socket, nullptr, "x");
  SstpNotifyThrough(socket, "x", nullptr);
  EXPECT_TRUE(socket.calls.empty());
}

// The real socket side, with every call passed on and written down, and optionally held
// after the connect until the mascot has reset the connection.
class WatchedSocket : public SstpSocket {
 public:
  explicit WatchedSocket(SstpListener* holdUntilReset = nullptr) : resetBy_(holdUntilReset) {}
  std::vector<std::string> calls;

  bool Startup() override { return Note("Startup", real_->Startup()); }
  bool Resolve(uint8_t (&address)[4]) override { return Note("Resolve", real_->Resolve(address)); }
  bool Open() override { return Note("Open", real_->Open()); }
  bool Connect(const uint8_t (&address)[4], unsigned short port, int waitMs) override {
    const bool connected = Note("Connect", real_->Connect(address, port, waitMs));
    if (connected && resetBy_ != nullptr) {
      EXPECT_TRUE(resetBy_->WaitForAccepted(1));
      // The reset has left the mascot; give it a moment to arrive here.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return connected;
  }
  void Send(const char* bytes, size_t length, int waitMs) override {
    calls.push_back("Send");
    real_->Send(bytes, length, waitMs);
  }
  void Receive(char* buffer, size_t room, int waitMs) override {
    calls.push_back("Receive");
    real_->Receive(buffer, room, waitMs);
  }
  void Close() override {
    calls.push_back("Close");
    real_->Close();
  }
  void Cleanup() override {
    calls.push_back("Cleanup");
    real_->Cleanup();
  }
  int64_t NowMs() override { return real_->NowMs(); }

 private:
  bool Note(const char* call, bool result) {
    calls.push_back(std::string(call) + (result ? "" : " failed"));
    return result;
  }
  std::unique_ptr<SstpSocket> real_ = NewSystemSstpSocket();
  SstpListener* resetBy_;
};

TEST(SstpNotifyTest, ListenerSeesExactlyTheRequest) {
  test::CheckListenerSeesExactlyTheRequests();
}

TEST(SstpNotifyTest, NothingListeningReturnsAtOnceAndSendsNothing) {
  WatchedSocket socket;
  const int64_t start = MonotonicMs();
  SstpNotifyThrough(socket, kFrloadNameSjis, kGreetingSjis);
  EXPECT_LT(MonotonicMs() - start, kPromptMs);
  const std::vector<std::string> expected = {"Startup", "Resolve", "Open", "Connect failed",
                                             "Close", "Cleanup"};
  EXPECT_EQ(socket.calls, expected);
}

// Each bad mascot lets the call go within the bound, and the next remark to a good one
// arrives whole.
TEST(SstpNotifyTest, MisbehavingMascotsReturnPromptlyAndTheCallerGoesOn) {
  test::CheckMisbehavingMascotsReturnPromptlyAndTheCallerGoesOn();
}

TEST(SstpNotifyTest, OneReceiveOnlyHoweverLongTheReply) {
  SstpListener listener(Mascot::AnswersAtLength);
  ASSERT_TRUE(listener.listening()) << listener.error();
  WatchedSocket socket;
  SstpNotifyThrough(socket, kFrloadNameSjis, kGreetingSjis);
  EXPECT_EQ(std::count(socket.calls.begin(), socket.calls.end(), "Receive"), 1);
  EXPECT_EQ(socket.calls.back(), "Cleanup");
}

// The reset is in before the first send, so every send meets a dead connection; none of
// them may stop the sequence or take the process down.
TEST(SstpNotifyTest, ResetBeforeTheSendsIsSurvived) {
  std::vector<std::string> expected = {"Startup", "Resolve", "Open", "Connect"};
  expected.insert(expected.end(), 8, "Send");
  expected.insert(expected.end(), {"Receive", "Close", "Cleanup"});
  // On a busy machine the reset can overtake the connect's own completion, and the remark
  // then rightly ends at "Connect failed"; only a connection that was made tests the sends.
  std::vector<std::string> calls;
  for (int attempt = 0; attempt < 10 && calls != expected; ++attempt) {
    SstpListener listener(Mascot::ResetsAtOnce);
    ASSERT_TRUE(listener.listening()) << listener.error();
    WatchedSocket socket(&listener);
    const int64_t start = MonotonicMs();
    SstpNotifyThrough(socket, kFrloadNameSjis, kGreetingSjis);
    EXPECT_LT(MonotonicMs() - start, kPromptMs);
    calls = socket.calls;
    if (calls != expected) {
      const std::vector<std::string> refused = {"Startup", "Resolve", "Open", "Connect failed",
                                                "Close", "Cleanup"};
      ASSERT_EQ(calls, refused);
    }
  }
  EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace fr
