// `frconv listen` against local clients that are not the plug-ins: what they send cannot
// drive the terminal, and one that stays idle or trickles holds up no other.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tool_support.h"

namespace fr::tooltest {
namespace {


void SendText(int fd, const std::string& text) {
  send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

std::string Request(const std::string& charset, const std::string& sender,
                    const std::string& script) {
  return "SEND SSTP/1.0\r\n" + (charset.empty() ? "" : "Charset: " + charset + "\r\n") +
         "Sender: " + sender + "\r\nScript: " + script + "\r\n\r\n";
}

struct EscapeCase {
  const char* name;
  bool raw;
  std::string charset;
  std::string sender;
  std::string script;
  std::string shown;
};

TEST(FrconvListenHostile, ControlCharactersAreShownEscaped) {
  const EscapeCase cases[] = {
      {"colour and title in the sender", false, "", "Evil\x1b[31m", "hi\\e",
       "[remark from Evil\\x1b[31m]\n  sakura: hi\n"},
      {"title, bell and clear screen in the script", false, "",
       "FR", "\x1b]0;owned\x07see\x1b[2J\\e",
       "[remark from FR]\n  sakura: \\x1b]0;owned\\x07see\\x1b[2J\n"},
      {"carriage return, tab, DEL", false, "", "FR", "a\rb\tc\x7f" "d\\e",
       "[remark from FR]\n  sakura: a\\x0db\\x09c\\x7fd\n"},
      {"C1 control in UTF-8 (CSI)", false, "UTF-8", "FR", "x\xc2\x9b" "2Jy\\e",
       "[remark from FR]\n  sakura: x\\x9b2Jy\n"},
      {"raw keeps tags but not controls", true, "", "FR\x1b", "\\s0\x1b[5mblink\\e",
       "[remark from FR\\x1b] \\s0\\x1b[5mblink\\e\n"},
      {"right-to-left override in the sender and the script", false, "UTF-8",
       "FR\xe2\x80\xae", "ab\xe2\x81\xa6" "c\\e",
       "[remark from FR\\u202E]\n  sakura: ab\\u2066c\n"},
      {"a byte that is no Shift-JIS text keeps its escape", false, "", "FR", "a\xff" "b\\e",
       "[remark from FR]\n  sakura: a\\xFFb\n"},
      {"text that is not a control stays", false, "UTF-8", "FR", "caf\xc3\xa9 \xc2\xa0ok\\e",
       "[remark from FR]\n  sakura: caf\xc3\xa9 \xc2\xa0ok\n"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> arguments = {"listen", "-n", "1", "--ready-file", dir.Path("ready")};
    if (c.raw) arguments.push_back("--raw");
    BackgroundFrconv listener(arguments, dir.path());
    ASSERT_TRUE(WaitForFile(dir.Path("ready")));
    const int fd = ConnectToListener();
    ASSERT_GE(fd, 0);
    SendText(fd, Request(c.charset, c.sender, c.script));
    EXPECT_EQ(ReadUntilClosed(fd), "SSTP/1.0 200 OK\r\n\r\n");
    close(fd);
    const RunResult run = listener.Finish(5000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.shown);
  }
}

struct StallCase {
  const char* name;
  int stalled;         // clients that connect first and then stall
  std::string sent;    // what each of them sends before it stalls
};

// The stalled clients are still unanswered when the prompt one has its answer: it did not
// wait for their deadlines.
TEST(FrconvListenHostile, AStalledClientHoldsUpNoOther) {
  const StallCase cases[] = {
      {"one idle client", 1, ""},
      {"one client that stops in the middle of its request", 1, "SEND SSTP/1.0\r\nSender: sl"},
      {"many idle clients", 12, ""},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    BackgroundFrconv listener({"listen", "-n", "1", "--ready-file", dir.Path("ready")},
                              dir.path());
    ASSERT_TRUE(WaitForFile(dir.Path("ready")));
    std::vector<int> stalled;
    for (int i = 0; i < c.stalled; ++i) {
      stalled.push_back(ConnectToListener());
      ASSERT_GE(stalled.back(), 0);
      SendText(stalled.back(), c.sent);
    }
    const int prompt = ConnectToListener();
    ASSERT_GE(prompt, 0);
    SendText(prompt, Request("", "FR", "OK\\e"));
    EXPECT_EQ(ReadUntilClosed(prompt), "SSTP/1.0 200 OK\r\n\r\n");
    close(prompt);
    // Nothing to read yet, or closed unanswered once the listener has had its one remark and
    // ended: either way no reply came before the prompt client's.
    for (int fd : stalled) {
      char byte = 0;
      EXPECT_LE(recv(fd, &byte, 1, MSG_DONTWAIT), 0) << "a stalled client was answered first";
    }
    const RunResult run = listener.Finish(5000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "[remark from FR]\n  sakura: OK\n");
    for (int fd : stalled) close(fd);
  }
}

}  // namespace
}  // namespace fr::tooltest
