// `frconv listen` as the plug-ins meet it: a request in the pieces that SstpNotify sends,
// answered with "SSTP/1.0 200 OK" and closed, and the remark shown in UTF-8.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_support.h"
#include "tool_support.h"

namespace fr::tooltest {
namespace {


// Shift-JIS bytes written out, so that the test does not share the build's conversion.
const std::string SENDER_SJIS =
    "FR \x95\xDB\x91\xB6\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93";  // FR 保存プラグイン
const std::string HOZON_SJIS = "\x95\xDB\x91\xB6";                  // 保存
const std::string SO_SJIS = "\x83\x5C";  // ソ: its second byte is a backslash's

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Sends one request the way the plug-ins do, in its eight pieces, and returns the reply
// read until the listener closes.
std::string SendRemark(const std::string& sender, const std::string& script) {
  const int fd = ConnectToListener();
  if (fd < 0) return "(no connection)";
  for (const std::string& piece :
       {std::string("SEND SSTP/1.0\r\n"), std::string("Sender: "), sender, std::string("\r\n"),
        std::string("Script: "), script, std::string("\\e\r\n"), std::string("\r\n")})
    send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
  const std::string reply = ReadUntilClosed(fd);
  close(fd);
  return reply;
}

// Sends `bytes` as they are, the end of the writes said when `endWrites`, and returns the
// reply read until the listener closes.
std::string SendBytes(const std::string& bytes, bool endWrites = false) {
  const int fd = ConnectToListener();
  if (fd < 0) return "(no connection)";
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (endWrites) shutdown(fd, SHUT_WR);
  const std::string reply = ReadUntilClosed(fd);
  close(fd);
  return reply;
}

TEST(FrconvListen, AnswersEachRemarkAndShowsItInUtf8) {
  TempDir dir;
  BackgroundFrconv listener({"listen", "--count", "2", "--ready-file", dir.Path("ready")},
                            dir.path());
  ASSERT_TRUE(WaitForFile(dir.Path("ready")));
  EXPECT_EQ(SendRemark(SENDER_SJIS, "\\s0" + HOZON_SJIS + "\\w7\\u" + SO_SJIS + "\\nOK"),
            "SSTP/1.0 200 OK\r\n\r\n");
  EXPECT_EQ(
      SendRemark(SENDER_SJIS, "\\s0\\u[C:\\\\dir\\\\" + SO_SJIS + "\\\\a.fr]\\n\\n\\w9\\h\\s3?"),
      "SSTP/1.0 200 OK\r\n\r\n");
  const RunResult run = listener.Finish(5000);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Utf8(u8"[remark from FR 保存プラグイン]\n"
                          u8"  sakura: 保存\n"
                          u8"  kero  : ソ\n"
                          u8"  kero  : OK\n"
                          u8"[remark from FR 保存プラグイン]\n"
                          u8"  kero  : [C:\\dir\\ソ\\a.fr]\n"
                          u8"  sakura: ?\n"));
}

TEST(FrconvListen, RawShowsTheScriptAsItCameAndRefusesWhatIsNotSstp) {
  TempDir dir;
  BackgroundFrconv listener({"listen", "--raw", "-n", "1", "--ready-file", dir.Path("ready")},
                            dir.path());
  ASSERT_TRUE(WaitForFile(dir.Path("ready")));
  // Not a request: answered 400, and not counted.
  EXPECT_EQ(SendBytes("GET / HTTP/1.0\r\n\r\n"), "SSTP/1.0 400 Bad Request\r\n\r\n");

  EXPECT_EQ(SendRemark(SENDER_SJIS, "\\s0" + SO_SJIS + "\\n"), "SSTP/1.0 200 OK\r\n\r\n");
  const RunResult run = listener.Finish(5000);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Utf8(u8"[remark from FR 保存プラグイン] \\s0ソ\\n\\e\n"));
  EXPECT_NE(run.err.find("bytes that are not an SSTP request"), std::string::npos) << run.err;
}

// In Japanese the listener's own words are Japanese: a remark's heading, the note on a request
// that did not end, what it refuses; the remark itself is shown as it came.
TEST(FrconvListen, ItsOwnWordsAreInTheUsersLanguage) {
  TempDir dir;
  setenv("FRCONV_LANG", "ja", 1);
  BackgroundFrconv listener({"listen", "-n", "2", "--ready-file", dir.Path("ready")},
                            dir.path());
  const bool ready = WaitForFile(dir.Path("ready"));
  const RunResult taken = RunFrconv({"listen"}, dir.path());
  setenv("FRCONV_LANG", "en", 1);
  ASSERT_TRUE(ready);
  SendBytes("GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(SendRemark(SENDER_SJIS, "\\s0" + HOZON_SJIS + "\\n"), "SSTP/1.0 200 OK\r\n\r\n");
  // A request cut off before its empty line, by a client that then closes.
  SendBytes("SEND SSTP/1.0\r\nSender: FR\r\nScript: OK\r\n", true);
  const RunResult run = listener.Finish(5000);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Utf8(u8"[FR 保存プラグイン からのコメント]\n"
                          u8"  sakura: 保存\n"
                          u8"[FR からのコメント]\n"
                          u8"  sakura: OK\n"
                          u8"  （要求が空行で終わっていませんでした）\n"));
  EXPECT_EQ(run.err, Utf8(u8"frconv: listen: SSTP の要求ではない 18 バイトが届きました\n"));
  EXPECT_EQ(taken.status, 3);
  EXPECT_EQ(taken.err, Utf8(u8"frconv: listen: ポート 11000 はすでに使われています"
                            u8"（マスコットが動いていませんか?）\n"));
}

TEST(FrconvListen, APortThatIsTakenEndsWithThree) {
  TempDir dir;
  BackgroundFrconv first({"listen", "--ready-file", dir.Path("ready")}, dir.path());
  ASSERT_TRUE(WaitForFile(dir.Path("ready")));
  const RunResult second = RunFrconv({"listen"}, dir.path());
  EXPECT_EQ(second.status, 3);
  EXPECT_EQ(second.err, "frconv: listen: port 11000 is already taken (is a mascot running?)\n");
  // SIGTERM ends the first one cleanly.
  EXPECT_EQ(first.Finish(0).status, 0);
}

}  // namespace
}  // namespace fr::tooltest
