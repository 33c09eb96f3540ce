// `frconv listen`: a stand-in for a desktop mascot. It accepts the plug-ins' SSTP/1.0
// requests on port 11000, answers "SSTP/1.0 200 OK", closes, and shows each remark in UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace fr::tools {

struct SstpMessage {
  std::string method;   // "SEND"
  std::string version;  // "SSTP/1.0"
  std::string sender;   // as sent (Shift-JIS unless a Charset line says otherwise)
  std::string script;
  std::string charset;    // empty when no Charset line came
  bool complete = false;  // ended by its empty line
};

// Reads one request. False when the bytes do not begin with an SSTP request line.
bool ParseSstpRequest(const char* bytes, size_t size, SstpMessage& message);

// Text in `charset` (empty: CP932, what the plug-ins send) to UTF-8. Bytes that do not
// convert are shown as \xNN (in a script to be rendered, \\xNN, which renders as \xNN).
std::string ToUtf8(const std::string& text, const std::string& charset, bool asScript = false);

// A SakuraScript text for reading: "\h" and "\u" begin lines of the two characters, "\n"
// breaks the line, "\\" is a backslash, and the other tags (surfaces, waits, "\e") go.
std::string RenderSakuraScript(const std::string& utf8Script);

struct ListenOptions {
  int port = 11000;
  bool raw = false;       // the script as it came, tags and all
  long count = 0;         // stop after this many remarks (0: until a signal)
  std::string readyFile;  // written once the port is open
};

constexpr int LISTEN_PORT_TAKEN = 3;

// Serves until `count` remarks came or SIGINT/SIGTERM. 0 on a clean end, LISTEN_PORT_TAKEN
// when something else holds the port, 1 on other errors (said on stderr).
int RunListener(const ListenOptions& options, FILE* out);

}  // namespace fr::tools
