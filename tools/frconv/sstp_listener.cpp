/*
 * Runs a loopback TCP server that collects SSTP requests, prints the remark in each parsed one and
 * sends a fixed reply. RunListener holds the sockets in one poll loop, where bytes gather per
 * connection until the request counts as finished. They then pass through ParseSstpRequest and
 * ShowRemark, where ToUtf8 must come before RenderSakuraScript, because rendering looks for
 * backslash bytes. The stop flag set by the signal handler is the one piece of state outside that
 * loop.
 */
#include "sstp_listener.h"
#include "frconv_report.h"
#include "platform_posix.h"
#include "run_files.h"
#include "shown_text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace fr::tools {

namespace {

// Tested after a chunk is appended, so a buffer can pass it by part of a chunk: 65535 bytes plus a
// full read of 4096 gives 69631.
constexpr size_t REQUEST_LIMIT = 64 * 1024;
constexpr int CONNECTION_WAIT_MS = 3000;
constexpr char REPLY_OK[] = "SSTP/1.0 200 OK\r\n\r\n";
constexpr char REPLY_BAD[] = "SSTP/1.0 400 Bad Request\r\n\r\n";

// The handler does nothing but set this flag, as little else is allowed inside a signal handler.
// The loop in RunListener reads it, and nothing clears it again.
volatile sig_atomic_t stopRequested = 0;
void OnStopSignal(int) { stopRequested = 1; }

// The next line without its CR LF (or LF); false at the end of the bytes.
bool NextLine(const char*& at, const char* end, std::string& line, bool& ended) {
  // Moves `at` past the line it returns. "A: b\r\nC" gives "A: b" with `ended` true, then "C" with
  // `ended` false, then the function returns false. A CR is dropped only when an LF follows it.
  if (at >= end) return false;
  const char* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
  const char* stop = lf != nullptr ? lf : end;
  ended = lf != nullptr;
  line.assign(at, size_t((stop > at && stop[-1] == '\r' && lf != nullptr ? stop - 1 : stop) - at));
  at = lf != nullptr ? lf + 1 : end;
  return true;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// The monotonic clock keeps deadlines right when the system time is changed. 5 s and 250000000 ns
// give 5250.
long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The whole buffer is searched after each read, since the empty line may arrive split over two
// reads.
bool ContainsEnd(const std::string& bytes) {
  return bytes.find("\r\n\r\n") != std::string::npos || bytes.find("\n\n") != std::string::npos;
}

// The answer fits a new socket's buffer; a client that reads nothing cannot make it wait.
void SendAll(int fd, const char* text) {
  size_t done = 0, length = std::strlen(text);
  while (done < length) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the process. Any error but EINTR gives up the rest of the answer.
    const ssize_t put = send(fd, text + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += size_t(put);
  }
}

// `fd` is a plain number that the struct does not close: `serve` closes it and sets -1, or the end
// of RunListener does. `deadline` is in the milliseconds of NowMs.
struct Connection {
  int fd = -1;
  long long deadline = 0;
  std::string bytes;
};

// Room for this many clients at once; each is served by its deadline at the latest, so
// none holds up the others for longer than that.
constexpr size_t CONNECTION_LIMIT = 32;

// Sender and script are the client's own bytes, so both go through EscapeControls before they are
// printed.
void ShowRemark(const SstpMessage& message, bool raw, FILE* out) {
  const std::string sender = EscapeControls(ToUtf8(message.sender, message.charset), false);
  const std::string heading = Said("[remark from " + sender + "]");
  if (raw) {
    std::fprintf(out, "%s %s\n", heading.c_str(),
                 EscapeControls(ToUtf8(message.script, message.charset), false).c_str());
  } else {
    // The escape of a byte that is no text must survive the rendering as a backslash.
    const std::string script = ToUtf8(message.script, message.charset, true);
    std::fprintf(out, "%s\n%s", heading.c_str(),
                 EscapeControls(RenderSakuraScript(script), true).c_str());
  }
  if (!message.complete)
    std::fprintf(out, "%s\n", Said("  (the request was not ended by its empty line)").c_str());
  // Flushed so that the remark is out before `serve` sends the answer, even when `out` is a
  // buffered file or pipe.
  std::fflush(out);
}

// "frconv: listen: ..." on standard error, as one line whatever the names in it hold.
void SayListenFailure(const std::string& text) {
  Print(stderr, "frconv: " + Said("listen: " + text));
  std::fputc('\n', stderr);
}

}  // namespace

// For "SEND SSTP/1.0" the first space is at 4, so the method is "SEND" and the version "SSTP/1.0".
// The message is reset first, so a false return leaves its fields empty.
bool ParseSstpRequest(const char* bytes, size_t size, SstpMessage& message) {
  message = SstpMessage{};
  const char* at = bytes;
  const char* end = bytes + size;
  std::string line;
  bool ended = false;
  if (!NextLine(at, end, line, ended)) return false;
  const size_t space = line.find(' ');
  if (space == std::string::npos || line.compare(space + 1, 7, "SSTP/1.") != 0) return false;
  message.method = line.substr(0, space);
  message.version = line.substr(space + 1);
  while (NextLine(at, end, line, ended)) {
    if (line.empty() && ended) {
      message.complete = true;
      break;
    }
    // A line without a colon and a space is passed over. If a name comes twice, the later value
    // wins.
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (EqualsIgnoringCase(name, "Sender"))
      message.sender = value;
    else if (EqualsIgnoringCase(name, "Script"))
      message.script = value;
    else if (EqualsIgnoringCase(name, "Charset"))
      message.charset = value;
  }
  return true;
}

std::string ToUtf8(const std::string& text, const std::string& charset, bool asScript) {
  // CP932 is the Windows superset of Shift_JIS, so a request naming either form of Shift_JIS gets
  // the wider table. An unknown charset falls back to CP932 as well, and if that cannot be opened
  // the text is returned unconverted.
  const std::string from = charset.empty() || EqualsIgnoringCase(charset, "Shift_JIS") ||
                                   EqualsIgnoringCase(charset, "Shift-JIS")
                               ? "CP932"
                               : charset;
  iconv_t converter = iconv_open("UTF-8", from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  // iconv wants a pointer to writable input, hence the copy.
  std::string input = text;
  char* in = input.data();
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* put = buffer;
    size_t room = sizeof buffer;
    const size_t result = iconv(converter, &in, &inLeft, &put, &room);
    out.append(buffer, size_t(put - buffer));
    // E2BIG only means that `buffer` is full: what it held is already in `out`, and the next round
    // carries on from `in`. Other errors leave `in` at the offending byte. That one byte is
    // escaped, FF as \xFF, and conversion resumes at the next.
    if (result == size_t(-1) && errno != E2BIG) {
      // A byte that is not text in the charset: shown, and skipped.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, asScript ? "\\\\x%02X" : "\\x%02X",
                    unsigned(static_cast<unsigned char>(*in)));
      out += escaped;
      ++in;
      --inLeft;
      // Puts the converter back in its initial state before it goes on after the skipped byte.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(converter);
  return out;
}

std::string RenderSakuraScript(const std::string& script) {
  static const char* const SPEAKERS[] = {"sakura", "kero  "};
  std::string out;
  std::string line;
  int speaker = 0;
  auto flush = [&] {
    // Empty lines are dropped, so a change of speaker or a double \n leaves no blank line.
    if (!line.empty()) out += "  " + std::string(SPEAKERS[speaker]) + ": " + line + "\n";
    line.clear();
  };
  auto skipArgument = [&](size_t& i) {
    // Tags take a digit, or an argument in brackets.
    if (i < script.size() && script[i] == '[') {
      // A bracket that is never closed takes the rest of the script with it.
      const size_t close = script.find(']', i);
      i = close == std::string::npos ? script.size() : close + 1;
    } else {
      while (i < script.size() && script[i] >= '0' && script[i] <= '9') ++i;
    }
  };
  for (size_t i = 0; i < script.size();) {
    // A lone backslash at the very end has no tag letter and is kept as text.
    if (script[i] != '\\' || i + 1 >= script.size()) {
      line += script[i++];
      continue;
    }
    const char tag = script[i + 1];
    i += 2;
    switch (tag) {
      case '\\': line += '\\'; break;
      case 'n':
        skipArgument(i);
        flush();
        break;
      case 'h':
      case '0':
        flush();
        speaker = 0;
        break;
      case 'u':
      case '1':
        flush();
        speaker = 1;
        break;
      // Whatever follows \e is not shown.
      case 'e': flush(); return out;
      case '_':  // two-letter tags such as \_w[...]
        if (i < script.size()) ++i;
        skipArgument(i);
        break;
      default: skipArgument(i); break;  // \s0, \w7, \c and the like
    }
  }
  flush();
  return out;
}

int RunListener(const ListenOptions& options, FILE* out) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const FileDescriptor listening(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int server = listening.get();
  if (server < 0) {
    SayListenFailure(std::string("cannot make a socket: ") + std::strerror(errno));
    return 1;
  }
  const int yes = 1;
  // Lets a restarted listener bind while connections closed by the last run still linger in
  // TIME_WAIT.
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(options.port));
  // Bound to the loopback address, so only programs on this machine can connect.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(server, 8) != 0) {
    // Saved at once, since the calls that build the message may change errno.
    const int error = errno;
    if (error == EADDRINUSE) {
      SayListenFailure("port " + std::to_string(options.port) +
                       " is already taken (is a mascot running?)");
      return LISTEN_PORT_TAKEN;
    }
    SayListenFailure("cannot listen on port " + std::to_string(options.port) + ": " +
                     std::strerror(error));
    return 1;
  }
  // Written after listen() has succeeded, so whoever waits for the file can connect straight away.
  // It holds the process id and a newline.
  if (!options.readyFile.empty()) {
    // By the rules of every output: never through a pipe, never over what may not be written.
    RunFiles files;
    std::string error, warning;
    const std::string pid = std::to_string(getpid()) + "\n";
    if (!files.Plan("the ready file", options.readyFile, "", true, false, error, warning) ||
        !files.Write(options.readyFile, std::vector<uint8_t>(pid.begin(), pid.end()), error)) {
      SayListenFailure(error);
      return 1;
    }
  }

  long remarks = 0;
  std::vector<Connection> connections;
  // A request is answered once it is complete, its client has closed, it reached the limit
  // or its time ran out; shown before the answer, which the plug-in waits for, so that the
  // remark comes out in step with what the plug-in does next.
  auto serve = [&](Connection& connection) {
    SstpMessage message;
    const bool parsed =
        ParseSstpRequest(connection.bytes.data(), connection.bytes.size(), message);
    if (parsed) {
      ShowRemark(message, options.raw, out);
      ++remarks;
    } else if (!connection.bytes.empty()) {
      SayListenFailure("a connection sent " + std::to_string(connection.bytes.size()) +
                       " bytes that are not an SSTP request");
    }
    // A connection that sent nothing also gets the 400 reply, though without a message on stderr.
    // Only parsed requests count towards `count`.
    SendAll(connection.fd, parsed ? REPLY_OK : REPLY_BAD);
    close(connection.fd);
    connection.fd = -1;
  };
  while (!stopRequested && (options.count == 0 || remarks < options.count)) {
    std::vector<pollfd> entries;
    // When full, the listening socket is left out of the poll, and new clients wait in the
    // system's backlog until a place is free.
    const bool room = connections.size() < CONNECTION_LIMIT;
    if (room) entries.push_back({server, POLLIN, 0});
    // At most 200 ms, so a signal that lands between the loop's test and poll() is still noticed
    // soon. A connection with 50 ms left shortens the wait to 50.
    long long wait = 200;
    const long long now = NowMs();
    for (const Connection& connection : connections) {
      entries.push_back({connection.fd, POLLIN, 0});
      if (connection.deadline - now < wait) wait = connection.deadline - now;
    }
    const int ready = poll(entries.data(), entries.size(), int(wait < 0 ? 0 : wait));
    if (ready < 0 && errno != EINTR) break;
    // `entries` follows the order of `connections`, after the listening socket if that was added.
    // The pairing holds because connections are erased and accepted only after this loop.
    size_t at = room ? 1 : 0;
    char chunk[4096];
    for (Connection& connection : connections) {
      const pollfd& entry = entries[at++];
      bool done = NowMs() >= connection.deadline;
      if (!done && ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0)
          connection.bytes.append(chunk, size_t(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
          done = true;
        done = done || connection.bytes.size() >= REQUEST_LIMIT || ContainsEnd(connection.bytes);
      }
      // The count is tested again here because several requests can finish in one round. With a
      // count of 1 and two finished, the second is closed unanswered at the end.
      if (done && (options.count == 0 || remarks < options.count)) serve(connection);
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    if (room && ready > 0 && (entries[0].revents & POLLIN) != 0) {
      const int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      // The deadline runs from the accept and is not moved by later data, so a client sending byte
      // by byte is still cut off after 3000 ms.
      if (client >= 0) connections.push_back({client, NowMs() + CONNECTION_WAIT_MS, {}});
    }
  }
  for (const Connection& connection : connections) close(connection.fd);
  return 0;
}

}  // namespace fr::tools
