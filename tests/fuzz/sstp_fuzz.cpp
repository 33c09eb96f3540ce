// The mascot client's sequence against a hostile socket side driven by the input: each step
// may fail, every wait may use any part of the time it is given, the clock may jump between
// calls, sends may take any part of a piece, and the reply may be of any size up to the room
// given. Checked: the calls come in the order of the protocol and each failure leaves by its
// own way (Close exactly once after a good Open, Cleanup exactly once and last after a good
// Startup); the request that goes out is exactly the eight pieces; the receive gets a cleared
// buffer and room for 255 bytes only; no wait is negative or beyond what is left of the
// remark's budget, so the waits of one remark never add up to more than the budget.
//
// Input: a byte of step outcomes (bit 0 Startup, 1 Resolve, 2 Open, 3 Connect fail), the
// sender and the script as texts, then the behaviour of the socket, read as calls need it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "sstp.h"

namespace {

using fr::fuzz::ExactCopy;
using fr::fuzz::FuzzInput;

class HostileSocket : public fr::SstpSocket {
 public:
  HostileSocket(FuzzInput& input, uint8_t outcomes) : input_(input), outcomes_(outcomes) {}

  bool Startup() override {
    Enter(Stage::Fresh, Stage::Started);
    if (outcomes_ & 1) stage_ = Stage::Done;
    return (outcomes_ & 1) == 0;
  }
  bool Resolve(uint8_t (&address)[4]) override {
    Enter(Stage::Started, Stage::Resolved);
    for (uint8_t& byte : address) byte = input_.Byte();
    return (outcomes_ & 2) == 0;
  }
  bool Open() override {
    Enter(Stage::Resolved, Stage::Opened);
    if (outcomes_ & 4) stage_ = Stage::OpenFailed;
    return (outcomes_ & 4) == 0;
  }
  bool Connect(const uint8_t (&)[4], unsigned short port, int waitMs) override {
    Enter(Stage::Opened, Stage::Connected);
    FUZZ_CHECK(port == fr::SSTP_PORT);
    Wait(waitMs);
    return (outcomes_ & 8) == 0;
  }
  void Send(const char* bytes, size_t length, int waitMs) override {
    FUZZ_CHECK(stage_ == Stage::Connected);
    Wait(waitMs);
    ++sends_;
    // Every byte of the piece is readable, whatever part the socket takes.
    sent_.append(bytes, length);
  }
  void Receive(char* buffer, size_t room, int waitMs) override {
    Enter(Stage::Connected, Stage::Received);
    FUZZ_CHECK(sends_ == fr::SSTP_PIECE_COUNT);
    FUZZ_CHECK(room == fr::SSTP_REPLY_ROOM);
    for (size_t i = 0; i < fr::SSTP_REPLY_BUFFER_SIZE; ++i) FUZZ_CHECK(buffer[i] == 0);
    Wait(waitMs);
    // Any reply up to the room given: a real receive never writes more.
    const size_t replied = input_.Word() % (room + 1);
    for (size_t i = 0; i < replied; ++i) buffer[i] = static_cast<char>(input_.Byte() | 1);
  }
  void Close() override {
    FUZZ_CHECK(stage_ == Stage::Opened || stage_ == Stage::Connected || stage_ == Stage::Received);
    FUZZ_CHECK(!closed_);
    closed_ = true;
    stage_ = Stage::Closed;
  }
  void Cleanup() override {
    FUZZ_CHECK(stage_ != Stage::Fresh && stage_ != Stage::Done);
    // A socket that was opened is closed before the library goes.
    FUZZ_CHECK(stage_ == Stage::Closed || stage_ == Stage::Resolved || stage_ == Stage::OpenFailed);
    stage_ = Stage::Done;
    ++cleanups_;
  }
  int64_t NowMs() override {
    // Time passes outside the waits too: the clock may jump ahead by any amount.
    const uint8_t jump = input_.Byte();
    now_ += jump < 250 ? jump % 4 : int64_t{input_.Long()};
    if (budgetStart_ < 0) budgetStart_ = now_;
    return now_;
  }

  void CheckEnd(const std::string& sender, const std::string& script) const {
    FUZZ_CHECK(stage_ == Stage::Done);
    FUZZ_CHECK(cleanups_ == ((outcomes_ & 1) ? 0 : 1));
    const bool connected = (outcomes_ & 15) == 0;
    FUZZ_CHECK(closed_ == ((outcomes_ & 7) == 0));
    FUZZ_CHECK(sends_ == (connected ? fr::SSTP_PIECE_COUNT : 0));
    const std::string request = connected ? "SEND SSTP/1.0\r\nSender: " + sender + "\r\nScript: " +
                                                script + "\\e\r\n\r\n"
                                          : "";
    FUZZ_CHECK(sent_ == request);
    FUZZ_CHECK(waited_ <= fr::SSTP_REMARK_BUDGET_MS);
  }

 private:
  enum class Stage { Fresh, Started, Resolved, Opened, OpenFailed, Connected, Received, Closed, Done };

  void Enter(Stage from, Stage to) {
    FUZZ_CHECK(stage_ == from);
    stage_ = to;
  }
  // A socket call that waits uses some or all of its wait, never more.
  void Wait(int waitMs) {
    FUZZ_CHECK(waitMs >= 0 && waitMs <= fr::SSTP_REMARK_BUDGET_MS);
    FUZZ_CHECK(budgetStart_ >= 0);
    // The wait never reaches past the end of the budget, measured on this clock.
    FUZZ_CHECK(waitMs == 0 || now_ + waitMs <= budgetStart_ + fr::SSTP_REMARK_BUDGET_MS);
    const uint8_t use = input_.Byte();
    const int used = use >= 128 ? waitMs : waitMs * use / 128;
    now_ += used;
    waited_ += used;
  }

  FuzzInput& input_;
  uint8_t outcomes_;
  Stage stage_ = Stage::Fresh;
  int64_t now_ = 0;
  int64_t budgetStart_ = -1;  // the first clock reading, which starts the remark's budget
  int64_t waited_ = 0;
  int sends_ = 0;
  int cleanups_ = 0;
  bool closed_ = false;
  std::string sent_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t outcomes = input.Byte();
  const std::string sender = input.Text(512);
  const std::string script = input.Text(4096);
  const auto senderCopy = ExactCopy(sender);
  const auto scriptCopy = ExactCopy(script);
  HostileSocket socket(input, outcomes);
  fr::SstpNotifyThrough(socket, senderCopy.get(), scriptCopy.get());
  socket.CheckEnd(sender, script);
  return 0;
}
