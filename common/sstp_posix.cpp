// The mascot client's socket side for native builds: POSIX sockets, non-blocking so that
// every wait is a poll with a time limit.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "sstp.h"

namespace fr {

namespace {

// The loopback host name, as on Windows.
constexpr char LOOPBACK_NAME[] = "localhost";

// Waits for `events` on `fd`; the events that came, or 0 when the wait ran out.
short WaitFor(int fd, short events, int waitMs) {
  pollfd entry{fd, events, 0};
  int ready;
  do {
    ready = poll(&entry, 1, waitMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 ? entry.revents : 0;
}

class PosixSstpSocket : public SstpSocket {
 public:
  ~PosixSstpSocket() override { Close(); }

  bool Startup() override { return true; }

  bool Resolve(uint8_t (&address)[4]) override {
    const hostent* host = gethostbyname(LOOPBACK_NAME);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 ||
        host->h_addr_list[0] == nullptr)
      return false;
    std::memcpy(address, host->h_addr_list[0], 4);
    return true;
  }

  bool Open() override {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) {
      Close();
      return false;
    }
    return true;
  }

  bool Connect(const uint8_t (&address)[4], unsigned short port, int waitMs) override {
    sockaddr_in endpoint;
    std::memset(&endpoint, 0, sizeof endpoint);
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    std::memcpy(&endpoint.sin_addr, address, 4);
    static_assert(sizeof endpoint == 16);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) == 0)
      return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    if ((WaitFor(fd_, POLLOUT, waitMs) & (POLLOUT | POLLERR | POLLHUP)) == 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }

  void Send(const char* bytes, size_t length, int waitMs) override {
    WaitFor(fd_, POLLOUT, waitMs);
    // MSG_NOSIGNAL: a mascot that resets the connection must not kill the process.
    (void)send(fd_, bytes, length, MSG_NOSIGNAL);
  }

  void Receive(char* buffer, size_t room, int waitMs) override {
    if (WaitFor(fd_, POLLIN, waitMs) != 0) (void)recv(fd_, buffer, room, 0);
  }

  void Close() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  void Cleanup() override {}

  int64_t NowMs() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<SstpSocket> NewSystemSstpSocket() {
  return std::unique_ptr<SstpSocket>(new (std::nothrow) PosixSstpSocket);
}

void SstpNotify(const char* sender, const char* script) {
  PosixSstpSocket socket;
  SstpNotifyThrough(socket, sender, script);
}

}  // namespace fr
