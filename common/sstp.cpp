#include "sstp.h"

#include <cstring>

namespace fr {

namespace {

constexpr char REQUEST_LINE[] = "SEND SSTP/1.0\r\n";
constexpr char SENDER_LEAD[] = "Sender: ";
constexpr char LINE_END[] = "\r\n";
constexpr char SCRIPT_LEAD[] = "Script: ";
constexpr char SCRIPT_END[] = "\\e\r\n";
constexpr char REQUEST_END[] = "\r\n";

template <size_t N>
constexpr SstpPiece Fixed(const char (&text)[N]) {
  return {text, N - 1};
}

// What is left of the remark's budget, never negative.
class Deadline {
 public:
  explicit Deadline(SstpSocket& clock) : clock_(clock), end_(clock.NowMs() + SSTP_REMARK_BUDGET_MS) {}
  int RemainingMs() const {
    const int64_t left = end_ - clock_.NowMs();
    return left > 0 ? static_cast<int>(left < SSTP_REMARK_BUDGET_MS ? left : SSTP_REMARK_BUDGET_MS)
                    : 0;
  }

 private:
  SstpSocket& clock_;
  int64_t end_;
};

}  // namespace

void ComposeSstpRequest(const char* sender, const char* script, SstpRequest& pieces) {
  pieces[0] = Fixed(REQUEST_LINE);
  pieces[1] = Fixed(SENDER_LEAD);
  pieces[2] = {sender, std::strlen(sender)};
  pieces[3] = Fixed(LINE_END);
  pieces[4] = Fixed(SCRIPT_LEAD);
  pieces[5] = {script, std::strlen(script)};
  pieces[6] = Fixed(SCRIPT_END);
  pieces[7] = Fixed(REQUEST_END);
}

namespace {

// What was started is undone in reverse when the remark's scope ends, however it ends.
class SocketSteps {
 public:
  explicit SocketSteps(SstpSocket& socket) : socket_(socket) {}
  ~SocketSteps() {
    if (open_) socket_.Close();
    if (started_) socket_.Cleanup();
  }
  SocketSteps(const SocketSteps&) = delete;
  SocketSteps& operator=(const SocketSteps&) = delete;
  bool Start() { return started_ = socket_.Startup(); }
  bool Open() { return open_ = socket_.Open(); }

 private:
  SstpSocket& socket_;
  bool started_ = false;
  bool open_ = false;
};

}  // namespace

void SstpNotifyThrough(SstpSocket& socket, const char* sender, const char* script) {
  // Nothing to say; not worth a connection.
  if (sender == nullptr || script == nullptr) return;

  char reply[SSTP_REPLY_BUFFER_SIZE];
  std::memset(reply, 0, sizeof reply);

  SocketSteps steps(socket);
  if (!steps.Start()) return;
  uint8_t address[4] = {};
  if (!socket.Resolve(address) || !steps.Open()) return;
  // One budget for the whole exchange, so that no mix of slow steps adds up to more.
  const Deadline deadline(socket);
  if (!socket.Connect(address, SSTP_PORT, deadline.RemainingMs())) return;
  SstpRequest pieces;
  ComposeSstpRequest(sender, script, pieces);
  // A failed or short send is not repeated and does not stop the rest: the mascot takes
  // what arrives, and nothing here depends on it.
  for (const SstpPiece& piece : pieces) socket.Send(piece.bytes, piece.length, deadline.RemainingMs());
  socket.Receive(reply, SSTP_REPLY_ROOM, deadline.RemainingMs());
}

}  // namespace fr
