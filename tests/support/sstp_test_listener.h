// A stand-in desktop mascot for the native and the Windows tests: listens on 127.0.0.1:11000,
// records every byte each connection brings, and behaves well or badly as told.
#pragma once

#ifdef _WIN32
#include <winsock2.h>  // before <windows.h>, which the tests include after this
#endif

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fr::test {

#ifdef _WIN32
using ListenerSocket = SOCKET;
constexpr ListenerSocket NO_LISTENER_SOCKET = INVALID_SOCKET;
#else
using ListenerSocket = int;
constexpr ListenerSocket NO_LISTENER_SOCKET = -1;
#endif

enum class Mascot {
  Answers,       // reads the request, answers "SSTP/1.0 200 OK", reads on until the client goes
  ClosesAtOnce,  // accepts and closes without reading or answering
  NeverAnswers,  // reads whatever comes and never answers, until the client goes
  AnswersAtLength,  // answers the request with 64 KiB
  Trickles,      // answers the request one byte at a time, for as long as the client stays
  ResetsAtOnce,  // accepts and resets the connection without reading anything
};

struct SstpConnection {
  std::string received;      // every byte the client sent
  bool clientLeft = false;   // the client closed or reset the connection
  size_t replied = 0;        // reply bytes that went out
};

class SstpListener {
 public:
  explicit SstpListener(Mascot mascot = Mascot::Answers);
  ~SstpListener();
  SstpListener(const SstpListener&) = delete;
  SstpListener& operator=(const SstpListener&) = delete;

  // False when the port could not be taken; the reason is in error().
  bool listening() const { return listen_ != NO_LISTENER_SOCKET; }
  const std::string& error() const { return error_; }

  // Waits until `count` connections have ended, or `waitMs` has passed; returns those ended.
  std::vector<SstpConnection> WaitForEnded(size_t count, int waitMs = 5000);
  // Waits until `count` connections have been accepted (and, for ResetsAtOnce, reset).
  bool WaitForAccepted(size_t count, int waitMs = 5000);

 private:
  void Run();
  void Serve(ListenerSocket socket);

  Mascot mascot_;
  ListenerSocket listen_ = NO_LISTENER_SOCKET;
  bool started_ = false;  // the socket layer was started here (Winsock)
  std::string error_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  size_t accepted_ = 0;
  std::vector<SstpConnection> ended_;
};

// A steady clock in milliseconds, for the generous upper bounds of the tests.
int64_t MonotonicMs();

}  // namespace fr::test
