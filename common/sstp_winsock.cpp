// The mascot client's socket side inside the DLLs: Windows Sockets 1.1 (wsock32.dll). The
// socket is switched to non-blocking mode, so that every wait is a select with a time limit.
#include <winsock.h>

#include <cstring>
#include <new>

#include "sstp.h"

namespace fr {

namespace {

// The loopback host name.
constexpr char LOOPBACK_NAME[] = "localhost";
constexpr WORD WINSOCK_VERSION_1_1 = 0x0101;

timeval TimeoutOf(int waitMs) {
  timeval timeout;
  timeout.tv_sec = waitMs / 1000;
  timeout.tv_usec = (waitMs % 1000) * 1000;
  return timeout;
}

// True when `socket` is ready for writing (toWrite) or reading within the wait.
bool WaitFor(SOCKET socket, bool toWrite, int waitMs) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(socket, &ready);
  timeval timeout = TimeoutOf(waitMs);
  const int count = toWrite ? select(0, nullptr, &ready, nullptr, &timeout)
                            : select(0, &ready, nullptr, nullptr, &timeout);
  return count > 0;
}

class WinsockSstpSocket : public SstpSocket {
 public:
  ~WinsockSstpSocket() override { Close(); }

  bool Startup() override {
    WSADATA data;
    return WSAStartup(WINSOCK_VERSION_1_1, &data) == 0;
  }

  bool Resolve(uint8_t (&address)[4]) override {
    const hostent* host = gethostbyname(LOOPBACK_NAME);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 ||
        host->h_addr_list[0] == nullptr)
      return false;
    std::memcpy(address, host->h_addr_list[0], 4);
    return true;
  }

  bool Open() override {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    if (ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) {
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
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) == 0)
      return true;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    // Writable means connected; a refused or failed connect shows in the exception set.
    fd_set connected, failed;
    FD_ZERO(&connected);
    FD_ZERO(&failed);
    FD_SET(socket_, &connected);
    FD_SET(socket_, &failed);
    timeval timeout = TimeoutOf(waitMs);
    if (select(0, nullptr, &connected, &failed, &timeout) <= 0) return false;
    return FD_ISSET(socket_, &connected) && !FD_ISSET(socket_, &failed);
  }

  void Send(const char* bytes, size_t length, int waitMs) override {
    WaitFor(socket_, true, waitMs);
    (void)send(socket_, bytes, static_cast<int>(length), 0);
  }

  void Receive(char* buffer, size_t room, int waitMs) override {
    if (WaitFor(socket_, false, waitMs)) (void)recv(socket_, buffer, static_cast<int>(room), 0);
  }

  void Close() override {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

  void Cleanup() override { WSACleanup(); }

  // Wraps after 49 days; the difference of two readings stays right across the wrap.
  int64_t NowMs() override { return static_cast<int64_t>(GetTickCount() - startTick_); }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  DWORD startTick_ = GetTickCount();
};

}  // namespace

std::unique_ptr<SstpSocket> NewSystemSstpSocket() {
  return std::unique_ptr<SstpSocket>(new (std::nothrow) WinsockSstpSocket);
}

void SstpNotify(const char* sender, const char* script) {
  WinsockSstpSocket socket;
  SstpNotifyThrough(socket, sender, script);
}

}  // namespace fr
