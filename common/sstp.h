// Remarks to a desktop mascot: one SSTP/1.0 SEND request to TCP port 11000 of this machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fr {

constexpr unsigned short SSTP_PORT = 11000;

// Sends one SakuraScript remark (without its closing "\e") in the name of `sender`. Silent on
// every failure, and bounded in time: a mascot that never answers cannot hold the caller.
// Each build side (Winsock in the DLLs, POSIX natively) supplies its own definition.
void SstpNotify(const char* sender, const char* script);

// The whole remark, from the start of the connect to the end of the wait for the reply, takes
// at most this long: the connect, each send and the receive wait only for what is left of it.
// The mascot's reply is never used, so a slow or silent mascot costs no more than this.
constexpr int SSTP_REMARK_BUDGET_MS = 1500;

// One receive into a cleared buffer, of at most one byte less than it holds: the reply is
// never used, and the last byte keeps it a terminated text all the same.
constexpr size_t SSTP_REPLY_BUFFER_SIZE = 256;
constexpr size_t SSTP_REPLY_ROOM = SSTP_REPLY_BUFFER_SIZE - 1;

// The request goes out in eight pieces, one send each, in this order.
constexpr int SSTP_PIECE_COUNT = 8;
struct SstpPiece {
  const char* bytes;
  size_t length;  // without any terminator
};
using SstpRequest = SstpPiece[SSTP_PIECE_COUNT];

// "SEND SSTP/1.0" CR LF, "Sender: ", sender, CR LF, "Script: ", script, "\e" CR LF, CR LF.
// The pieces point into `sender`, `script` and constant texts; nothing is copied or escaped.
void ComposeSstpRequest(const char* sender, const char* script, SstpRequest& pieces);

// The socket calls of one remark, behind which sit Winsock 1.1 and POSIX sockets. A side
// holds at most one socket at a time. Calls that wait take the longest they may wait in
// milliseconds (0: only what can be done at once).
class SstpSocket {
 public:
  virtual ~SstpSocket() = default;
  // Starts the socket library (WSAStartup 1.1). False: nothing else may be called.
  virtual bool Startup() = 0;
  // Looks up the loopback host name; the first IPv4 address, in network byte order.
  virtual bool Resolve(uint8_t (&address)[4]) = 0;
  // A stream socket, AF_INET, protocol 0.
  virtual bool Open() = 0;
  // Connects to the address and port (host byte order). False when refused, failed or
  // not done within `waitMs`.
  virtual bool Connect(const uint8_t (&address)[4], unsigned short port, int waitMs) = 0;
  // One send call of up to `length` bytes, once the socket can take them or the wait is over.
  // The outcome is of no interest to the caller.
  virtual void Send(const char* bytes, size_t length, int waitMs) = 0;
  // One receive of up to `room` bytes, once something arrives or the wait is over.
  virtual void Receive(char* buffer, size_t room, int waitMs) = 0;
  virtual void Close() = 0;
  // Releases the socket library (WSACleanup); called exactly once after a good Startup.
  virtual void Cleanup() = 0;
  // A steady clock in milliseconds, for the remark's budget.
  virtual int64_t NowMs() = 0;
};

// The remark's sequence of calls on a socket side: start, resolve, open, connect, the eight
// sends, one receive, close, clean up, each failure leaving by its own way out.
void SstpNotifyThrough(SstpSocket& socket, const char* sender, const char* script);

// A fresh socket side of this build, the one SstpNotify goes through, for tests and tools that
// watch or steer its calls. Null when there is no memory for it.
std::unique_ptr<SstpSocket> NewSystemSstpSocket();

}  // namespace fr
