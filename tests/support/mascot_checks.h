// Checks of the mascot client that the native tests (POSIX side) and the Windows tests
// (Winsock side) both make, against the stand-in mascot of sstp_test_listener.h.
#pragma once

#include <cstdint>
#include <string>

namespace fr::test {

// Code page 932 bytes, written out so that the tests do not share the build's conversion.
inline constexpr char kGreetingSjis[] =
    "\\s0\\u\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\\n\\n\\h\\w7OK";  // こんにちは
// "ソフト": the second byte of "ソ" is 0x5C, the byte of a backslash.
inline constexpr char kSoftSjis[] = "\\s0\x83\x5C\x83\x74\x83\x67";

// A mascot that keeps the caller this long has broken the bound.
inline constexpr int64_t kPromptMs = 3000;

// The bytes a listener must receive for one remark.
inline std::string RequestFor(const std::string& sender, const std::string& script) {
  return "SEND SSTP/1.0\r\nSender: " + sender + "\r\nScript: " + script + "\\e\r\n\r\n";
}

// Four remarks to a good mascot each arrive as exactly the request, the client leaving after
// the reply: among them the empty script and a 0x5C trail byte.
void CheckListenerSeesExactlyTheRequests();

// Each misbehaving mascot lets SstpNotify go within kPromptMs, and the next remark, to a good
// mascot, arrives whole.
void CheckMisbehavingMascotsReturnPromptlyAndTheCallerGoesOn();

}  // namespace fr::test
