/*
 * Plays a mascot on the loopback port from a thread of its own, so that a test can call the
 * blocking client and then look at what arrived. The constructor binds and starts the thread; Run
 * accepts one connection at a time and Serve acts out the chosen behaviour, then adds a record to
 * the ended ones. The mutex guards the stop flag, the accepted count and the records, and the
 * condition variable wakes the waiting tests. Every wait on a socket is short or limited, so the
 * destructor can join the thread.
 */
#include "sstp_test_listener.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <string>

#include "sstp.h"

namespace fr::test {

namespace {

constexpr int POLL_MS = 20;  // how often the thread looks at its stop flag
constexpr char REPLY[] = "SSTP/1.0 200 OK\r\n\r\n";
constexpr size_t LONG_REPLY_BYTES = 64 * 1024;
constexpr int SEND_LIMIT_MS = 200;

// The few calls in which Winsock and POSIX sockets differ.
#ifdef _WIN32
bool StartSockets() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
void StopSockets() { WSACleanup(); }
void CloseSocket(ListenerSocket socket) { closesocket(socket); }
std::string LastSocketError() { return "error " + std::to_string(WSAGetLastError()); }
// Winsock ignores the first argument of select. An error gives a negative result and counts as not
// readable. A wait of 1500 ms splits into 1 s and 500000 microseconds.
bool Readable(ListenerSocket socket, int waitMs) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(socket, &ready);
  timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
  return select(0, &ready, nullptr, nullptr, &timeout) > 0;
}
void LimitSends(ListenerSocket socket) {
  const DWORD limit = SEND_LIMIT_MS;
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
}
int SendSome(ListenerSocket socket, const char* bytes, size_t length) {
  return send(socket, bytes, static_cast<int>(length), 0);
}
#else
bool StartSockets() { return true; }
void StopSockets() {}
void CloseSocket(ListenerSocket socket) { close(socket); }
std::string LastSocketError() { return std::strerror(errno); }
// A hang-up or an error also makes poll return above zero, so the recv that follows gets to report
// the client's leaving.
bool Readable(ListenerSocket socket, int waitMs) {
  pollfd entry{socket, POLLIN, 0};
  return poll(&entry, 1, waitMs) > 0;
}
void LimitSends(ListenerSocket socket) {
  // The microsecond field must stay below one million, so this form holds only for limits under a
  // second; 200 ms gives 200000.
  const timeval limit{0, SEND_LIMIT_MS * 1000};
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}
int SendSome(ListenerSocket socket, const char* bytes, size_t length) {
  // Without MSG_NOSIGNAL, sending to a client that has closed would raise SIGPIPE and end the
  // whole test process.
  return static_cast<int>(send(socket, bytes, length, MSG_NOSIGNAL));
}
#endif

}  // namespace

#ifdef _WIN32
int64_t MonotonicMs() { return static_cast<int64_t>(GetTickCount64()); }
#else
int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
#endif

SstpListener::SstpListener(Mascot mascot) : mascot_(mascot) {
  if (!StartSockets()) {
    error_ = "the socket layer did not start";
    return;
  }
  // Set only after a successful start, so that the destructor pairs StopSockets with it even when
  // the bind below fails.
  started_ = true;
  const ListenerSocket socket = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  // On POSIX this lets the next listener bind although connections of the previous one still
  // linger in TIME_WAIT.
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(SSTP_PORT);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket, 4) != 0) {
    // The error is read before CloseSocket, which could overwrite it.
    error_ = "cannot listen on 127.0.0.1:11000: " + LastSocketError();
    CloseSocket(socket);
    return;
  }
  // Stored before the thread starts, because Run reads it without the lock.
  listen_ = socket;
  thread_ = std::thread([this] { Run(); });
}

SstpListener::~SstpListener() {
  if (listen_ != NO_LISTENER_SOCKET) {
    {
      // The lock must be released before the join: the thread takes the same mutex to see the
      // flag, and would wait for ever.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    thread_.join();
    CloseSocket(listen_);
  }
  if (started_) StopSockets();
}

// On a timeout this returns whatever has ended so far, so callers must check the size. The records
// are copied under the lock.
std::vector<SstpConnection> SstpListener::WaitForEnded(size_t count, int waitMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return ended_.size() >= count; });
  return ended_;
}

// Accepted counts connections whose exchange may still be going on; false means the time ran out
// first.
bool SstpListener::WaitForAccepted(size_t count, int waitMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [&] { return accepted_ >= count; });
}

void SstpListener::Run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    if (!Readable(listen_, POLL_MS)) continue;
    const ListenerSocket connection = accept(listen_, nullptr, nullptr);
    if (connection == NO_LISTENER_SOCKET) continue;
    // A client that stops reading must not hold a reply's send for ever.
    LimitSends(connection);
    // Later clients wait in the listen backlog until this returns.
    Serve(connection);
  }
}

void SstpListener::Serve(ListenerSocket socket) {
  // Filled by this thread alone without the lock, and visible to tests only once it is pushed at
  // the end.
  SstpConnection connection;
  const auto stopping = [this] {
    std::lock_guard lock(mutex_);
    return stop_;
  };
  const auto accepted = [this] {
    std::lock_guard lock(mutex_);
    ++accepted_;
    changed_.notify_all();
  };
  // One read of what is there; false once the client has gone.
  const auto readSome = [&] {
    char chunk[4096];
    const int got = static_cast<int>(recv(socket, chunk, sizeof chunk, 0));
    // Zero is an orderly close and a negative result an error such as a reset; both count as the
    // client having left.
    if (got <= 0) {
      connection.clientLeft = true;
      return false;
    }
    connection.received.append(chunk, static_cast<size_t>(got));
    return true;
  };
  const auto readUntilGone = [&] {
    while (!stopping()) {
      if (Readable(socket, POLL_MS) && !readSome()) return;
    }
  };
  const auto readRequest = [&] {
    // The request may come in several reads, so the empty line is searched for in all that has
    // arrived so far.
    while (connection.received.find("\r\n\r\n") == std::string::npos && !stopping()) {
      if (Readable(socket, POLL_MS) && !readSome()) return false;
    }
    return !stopping();
  };
  const auto reply = [&](const char* bytes, size_t length) {
    const int sent = SendSome(socket, bytes, length);
    if (sent > 0) connection.replied += static_cast<size_t>(sent);
    return sent > 0;
  };

  switch (mascot_) {
    case Mascot::Answers:
      accepted();
      // Waiting for the client to close first is what sets clientLeft.
      if (readRequest() && reply(REPLY, sizeof REPLY - 1)) readUntilGone();
      break;
    case Mascot::ClosesAtOnce:
      accepted();
      break;
    case Mascot::NeverAnswers:
      accepted();
      readUntilGone();
      break;
    case Mascot::AnswersAtLength: {
      accepted();
      if (!readRequest()) break;
      const std::string longReply(LONG_REPLY_BYTES, 'x');
      // The client reads only the start and then closes, which ends this send early.
      for (size_t at = 0; at < longReply.size() && !stopping();) {
        const int sent = SendSome(socket, longReply.data() + at, longReply.size() - at);
        if (sent <= 0) break;
        at += static_cast<size_t>(sent);
        // Updated after each send, so a reply cut short still shows how much went out.
        connection.replied = at;
      }
      readUntilGone();
      break;
    }
    case Mascot::Trickles:
      accepted();
      if (!readRequest()) break;
      while (!stopping() && reply("x", 1)) {
        // The wait also sets the pace: with a silent client, one byte goes out about every 20 ms.
        if (Readable(socket, POLL_MS) && !readSome()) break;
      }
      // A failed send ends the loop without a read having seen the client go, so that is still
      // waited for.
      if (!connection.clientLeft) readUntilGone();
      break;
    case Mascot::ResetsAtOnce: {
      const linger abort{1, 0};  // closing with a zero linger sends a reset
      setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
      // The reset goes out before the connection is counted, so a test woken by WaitForAccepted
      // knows it has happened. Clearing the handle prevents a second close below.
      CloseSocket(socket);
      socket = NO_LISTENER_SOCKET;
      accepted();
      break;
    }
  }
  // Closed before the record is published, so a test that sees the record finds the connection
  // already over.
  if (socket != NO_LISTENER_SOCKET) CloseSocket(socket);
  std::lock_guard lock(mutex_);
  ended_.push_back(connection);
  changed_.notify_all();
}

}  // namespace fr::test
