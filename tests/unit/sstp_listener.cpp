/*
 * Plays the server side of an SSTP exchange on the loopback address, behaving well or badly as the
 * chosen mascot says. A background thread accepts clients one at a time, serves each to its end
 * and records what was received and sent. The test's thread waits on the same mutex and condition
 * variable for counts of accepted or ended connections. Waits on a socket are cut into short
 * polls, so that the stop flag set by the destructor is soon noticed.
 */
#include "sstp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sstp.h"

namespace fr::test {

namespace {

constexpr int POLL_MS = 20;  // how often the thread looks at its stop flag
constexpr char REPLY[] = "SSTP/1.0 200 OK\r\n\r\n";
constexpr size_t LONG_REPLY_BYTES = 64 * 1024;

// A hang-up or socket error also makes poll return a positive count, so a departed client is
// noticed by the recv that follows. A failed poll counts as nothing to read.
bool Readable(int fd, int waitMs) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, waitMs) > 0;
}

}  // namespace

// Unaffected by changes to the wall clock, so differences are true durations. 2 s and 345678901 ns
// give 2345.
int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

SstpListener::SstpListener(Mascot mascot) : mascot_(mascot) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  // Lets the next listener bind the port while connections of an earlier one are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(SSTP_PORT);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    // The message is built before close, which may overwrite errno.
    error_ = std::string("cannot listen on 127.0.0.1:11000: ") + std::strerror(errno);
    close(fd);
    return;
  }
  // Set before the thread starts, as Run reads it without the lock.
  listenFd_ = fd;
  thread_ = std::thread([this] { Run(); });
}

SstpListener::~SstpListener() {
  // Construction failed, so there is no thread to join and no socket to close.
  if (listenFd_ < 0) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The lock is already released, since Run needs it to see the flag. The socket is closed only
  // after the join, while nothing polls it any more.
  thread_.join();
  close(listenFd_);
}

// Returns a copy of what has ended so far, also on a timeout, so the result may hold fewer or more
// than count.
std::vector<SstpConnection> SstpListener::WaitForEnded(size_t count, int waitMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return ended_.size() >= count; });
  return ended_;
}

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
    if (!Readable(listenFd_, POLL_MS)) continue;
    const int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    // A client that stops reading must not hold a reply's send for ever.
    const timeval sendLimit{0, 200 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    Serve(fd);
  }
}

void SstpListener::Serve(int fd) {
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
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
      connection.clientLeft = true;
      return false;
    }
    connection.received.append(chunk, static_cast<size_t>(got));
    return true;
  };
  const auto readUntilGone = [&] {
    while (!stopping()) {
      if (Readable(fd, POLL_MS) && !readSome()) return;
    }
  };
  // True once the blank line that ends the request is in; false if the client left first or the
  // listener is stopping.
  const auto readRequest = [&] {
    while (connection.received.find("\r\n\r\n") == std::string::npos && !stopping()) {
      if (Readable(fd, POLL_MS) && !readSome()) return false;
    }
    return !stopping();
  };
  const auto reply = [&](const char* bytes, size_t length) {
    // Without MSG_NOSIGNAL, sending to a client that has closed would raise SIGPIPE and end the
    // test process.
    const ssize_t sent = send(fd, bytes, length, MSG_NOSIGNAL);
    if (sent > 0) connection.replied += static_cast<size_t>(sent);
    return sent > 0;
  };

  switch (mascot_) {
    case Mascot::Answers:
      accepted();
      // The size leaves out the literal's terminating NUL.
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
        const ssize_t sent = send(fd, longReply.data() + at, longReply.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += static_cast<size_t>(sent);
        connection.replied = at;
      }
      readUntilGone();
      break;
    }
    case Mascot::Trickles:
      accepted();
      if (!readRequest()) break;
      while (!stopping() && reply("x", 1)) {
        // The wait for input also sets the pace: about one byte every 20 ms while the client is
        // silent.
        if (Readable(fd, POLL_MS) && !readSome()) break;
      }
      if (!connection.clientLeft) readUntilGone();
      break;
    case Mascot::ResetsAtOnce: {
      const linger abort{1, 0};  // closing with a zero linger sends a reset
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      close(fd);
      // Keeps the common close below from closing the descriptor twice. Here acceptance is
      // announced only after the reset, so a waiter finds the connection already aborted.
      fd = -1;
      accepted();
      break;
    }
  }
  if (fd >= 0) close(fd);
  // Taken last because the helpers above lock the same non-recursive mutex. The record appears
  // only after the socket is closed.
  std::lock_guard lock(mutex_);
  ended_.push_back(connection);
  changed_.notify_all();
}

}  // namespace fr::test
