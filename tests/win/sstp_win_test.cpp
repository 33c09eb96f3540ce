// The mascot client on its Winsock side under Wine: first called directly, as both plug-ins
// carry it, then end to end through the real frload.dll, whose imports remark on what they
// find whether or not a mascot listens.
#include "sstp_test_listener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "expected_messages.h"
#include "expected_remarks.h"
#include "mascot_checks.h"
#include "fr_format.h"
#include "load_remarks.h"
#include "sstp.h"
#include "win_support.h"

namespace fr::wintest {
namespace {

using test::Mascot;
using test::MonotonicMs;
using test::SstpConnection;
using test::SstpListener;

using Bytes = std::vector<uint8_t>;
using test::kBrokenAfterPathSjis;
using test::kBrokenBeforePathSjis;
using test::kFrloadNameSjis;
using test::kGreetingSjis;
using test::kPromptMs;
using test::kSoftSjis;
using test::RequestFor;
using test::kGedIconGrey3Sjis;
using test::kMode7Sjis;
using test::kNotFoundSjis;

// Sent straight through the Winsock side after the calls under test: it arrives last, so a
// listener that has seen it has seen everything before it.
void SendSentinel() { SstpNotify("sentinel", "end"); }

TEST(SstpWinsockTest, ListenerSeesExactlyTheRequest) {
  test::CheckListenerSeesExactlyTheRequests();
}

TEST(SstpWinsockTest, NothingListeningReturnsPromptly) {
  for (int call = 0; call < 3; ++call) {
    const int64_t start = MonotonicMs();
    SstpNotify(kFrloadNameSjis, kGreetingSjis);
    EXPECT_LT(MonotonicMs() - start, kPromptMs);
  }
}

TEST(SstpWinsockTest, MisbehavingMascotsReturnPromptlyAndTheCallerGoesOn) {
  test::CheckMisbehavingMascotsReturnPromptlyAndTheCallerGoesOn();
}

// The Winsock side, held after its connect until the mascot has reset the connection, so
// that every send meets a dead connection.
class HeldSocket : public SstpSocket {
 public:
  explicit HeldSocket(SstpListener& resetter) : resetter_(resetter) {}
  int sends = 0, receives = 0, cleanups = 0;
  bool Startup() override { return real_->Startup(); }
  bool Resolve(uint8_t (&address)[4]) override { return real_->Resolve(address); }
  bool Open() override { return real_->Open(); }
  bool Connect(const uint8_t (&address)[4], unsigned short port, int waitMs) override {
    const bool connected = real_->Connect(address, port, waitMs);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(resetter_.WaitForAccepted(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return connected;
  }
  void Send(const char* bytes, size_t length, int waitMs) override {
    ++sends;
    real_->Send(bytes, length, waitMs);
  }
  void Receive(char* buffer, size_t room, int waitMs) override {
    ++receives;
    real_->Receive(buffer, room, waitMs);
  }
  void Close() override { real_->Close(); }
  void Cleanup() override {
    ++cleanups;
    real_->Cleanup();
  }
  int64_t NowMs() override { return real_->NowMs(); }

 private:
  SstpListener& resetter_;
  std::unique_ptr<SstpSocket> real_ = NewSystemSstpSocket();
};

TEST(SstpWinsockTest, ResetBeforeTheSendsIsSurvived) {
  SstpListener listener(Mascot::ResetsAtOnce);
  ASSERT_TRUE(listener.listening()) << listener.error();
  HeldSocket socket(listener);
  const int64_t start = MonotonicMs();
  SstpNotifyThrough(socket, kFrloadNameSjis, kGreetingSjis);
  EXPECT_LT(MonotonicMs() - start, kPromptMs);
  EXPECT_EQ(socket.sends, SSTP_PIECE_COUNT);
  EXPECT_EQ(socket.receives, 1);
  EXPECT_EQ(socket.cleanups, 1);
}

// ---- End to end through frload.dll ----

Bytes FrFile(uint8_t mode, uint8_t across, uint8_t down) {
  Bytes bytes{'F', 'R', 'B', 'M', 0, 0, 0, 0, across, down, mode, 0, 0x00, 0x55, 0xAA, 0xFF};
  if (!IsFrMode(mode)) return bytes;
  const FrMode frMode = static_cast<FrMode>(mode);
  bytes.resize(FrFileLength(frMode, across, down));
  // Some colours and some pixels, so that a wrong decode shows.
  for (size_t at = FR_HEADER_SIZE; at < bytes.size(); ++at) bytes[at] = static_cast<uint8_t>(at * 37);
  return bytes;
}

std::string Doubled(const std::string& asciiPath) {
  std::string doubled;
  for (char c : asciiPath) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return doubled;
}

// What the host gets from one import: the result, the message boxes, and the bitmap block.
struct Outcome {
  int result = 0;
  std::vector<std::string> messages;
  Bytes block;
  bool operator==(const Outcome&) const = default;
};

class FrloadRemarkTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { plugin = LoadPlugin("frload.dll"); }

  Outcome Decode(const std::string& path, uint32_t recordSize = DP_IMAGE_RECORD_SIZE) {
    Outcome outcome;
    BitmapCell oldBitmap = nullptr;
    PixelCell oldPixels = nullptr;
    DPImage image{recordSize, -7, -8, -9, -10, &oldBitmap, &oldPixels};
    {
      DialogWatcher watcher;
      outcome.result = plugin.decode(path.c_str(), &image);
      for (const SeenMessageBox& box : watcher.messageBoxes()) outcome.messages.push_back(box.text);
    }
    if (outcome.result == 1) {
      const uint8_t* block = reinterpret_cast<const uint8_t*>(*image.bitmapCell);
      outcome.block.assign(block, block + GlobalSize(*image.bitmapCell));
      GlobalFree(*image.bitmapCell);
      GlobalFree(image.pixelCell);
      GlobalFree(image.bitmapCell);
    }
    return outcome;
  }

  struct Case {
    std::string name;
    std::string path;
    std::optional<std::string> remark;  // the script the mascot receives, if any
    int result;
  };

  // One file of each kind, with the remark its import sends.
  std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto add = [&](const std::string& name, const Bytes& bytes,
                         std::optional<std::string> remark, int result) {
      const std::string path = dir.Path(name);
      WriteFileBytes(path, bytes);
      cases.push_back({name, path, remark, result});
    };
    const auto loadRemark = [](uint8_t across, uint8_t down, FrMode mode) {
      RemarkBuffer remark;
      ComposeLoadRemark(across, down, mode, remark);
      return std::string(remark);
    };
    add("icon.fr", FrFile(2, 2, 2), std::string(kGedIconGrey3Sjis), 1);
    add("packed15.fr", FrFile(7, 3, 2), std::string(kMode7Sjis), 1);
    const struct {
      uint8_t mode, across, down;
    } loads[] = {{0, 19, 18}, {1, 18, 19}, {4, 29, 29}, {5, 28, 18}, {6, 2, 2}, {2, 0, 0}};
    for (const auto& load : loads) {
      char name[16];
      std::snprintf(name, sizeof name, "m%u.fr", unsigned{load.mode});
      add(name, FrFile(load.mode, load.across, load.down),
          loadRemark(load.across, load.down, static_cast<FrMode>(load.mode)), 1);
    }
    Bytes tooLong = FrFile(1, 2, 2);
    tooLong.push_back(0);
    add("long.fr", tooLong, WithPath(Doubled(dir.Path("long.fr"))), 0);
    Bytes tooShort = FrFile(4, 2, 2);
    tooShort.pop_back();
    // "ソフト.fr": the name's 0x5C trail byte stays single, the separators are doubled.
    const std::string softName = "\x83\x5C\x83\x74\x83\x67.fr";
    add(softName, tooShort, WithPath(Doubled(dir.path()) + "\\\\" + softName), 0);
    add("tiny.fr", Bytes{'F', 'R'}, WithPath(Doubled(dir.Path("tiny.fr"))), 0);
    add("notfr.fr", Bytes{'F', 'X', 'B', 'M', 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, std::nullopt, 0);
    add("mode3.fr", FrFile(3, 1, 1), std::nullopt, 0);
    add("mode8.fr", FrFile(8, 1, 1), std::nullopt, 0);
    add("empty.fr", Bytes{}, std::nullopt, 0);
    cases.push_back({"missing.fr", dir.Path("missing.fr"), std::nullopt, 0});
    return cases;
  }

  static std::string WithPath(const std::string& inserted) {
    return kBrokenBeforePathSjis + inserted + kBrokenAfterPathSjis;
  }

  static Plugin plugin;
  TempDir dir;
};
Plugin FrloadRemarkTest::plugin;

TEST_F(FrloadRemarkTest, EachKindOfFileSendsItsRemarkOrNone) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    SstpListener listener;
    ASSERT_TRUE(listener.listening()) << listener.error();
    const Outcome outcome = Decode(c.path);
    EXPECT_EQ(outcome.result, c.result);
    SendSentinel();
    const std::vector<SstpConnection> seen = listener.WaitForEnded(c.remark ? 2 : 1);
    std::vector<std::string> expected;
    if (c.remark) expected.push_back(RequestFor(kFrloadNameSjis, *c.remark));
    expected.push_back(RequestFor("sentinel", "end"));
    std::vector<std::string> received;
    for (const SstpConnection& connection : seen) received.push_back(connection.received);
    EXPECT_EQ(received, expected);
    // Only the file that cannot be opened says so; the broken ones only remark.
    const std::vector<std::string> messages =
        c.name == "missing.fr" ? std::vector<std::string>{kNotFoundSjis} : std::vector<std::string>{};
    EXPECT_EQ(outcome.messages, messages);
  }
}

TEST_F(FrloadRemarkTest, WrongRecordSizeDrawsNoRemark) {
  const std::string path = dir.Path("pic.fr");
  WriteFileBytes(path, FrFile(0, 1, 1));
  SstpListener listener;
  ASSERT_TRUE(listener.listening()) << listener.error();
  const Outcome outcome = Decode(path, 27);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.messages.size(), 1u);
  SendSentinel();
  const std::vector<SstpConnection> seen = listener.WaitForEnded(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].received, RequestFor("sentinel", "end"));
}

// The same files with a good mascot, with none, and with one that hangs or resets: the host
// gets the same result, messages and bitmap each time, and never waits past the bound.
TEST_F(FrloadRemarkTest, TheImportDoesNotDependOnTheMascot) {
  const std::vector<Case> cases = Cases();
  std::vector<Outcome> withMascot;
  {
    SstpListener listener;
    ASSERT_TRUE(listener.listening()) << listener.error();
    for (const Case& c : cases) withMascot.push_back(Decode(c.path));
  }
  for (const std::optional<Mascot> mascot :
       {std::optional<Mascot>(), std::optional<Mascot>(Mascot::NeverAnswers),
        std::optional<Mascot>(Mascot::Trickles), std::optional<Mascot>(Mascot::ResetsAtOnce)}) {
    SCOPED_TRACE(mascot ? "mascot " + std::to_string(static_cast<int>(*mascot)) : "no mascot");
    std::unique_ptr<SstpListener> listener;
    if (mascot) {
      listener = std::make_unique<SstpListener>(*mascot);
      ASSERT_TRUE(listener->listening()) << listener->error();
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const int64_t start = MonotonicMs();
      const Outcome outcome = Decode(cases[i].path);
      EXPECT_LT(MonotonicMs() - start, kPromptMs) << cases[i].name;
      EXPECT_TRUE(outcome == withMascot[i]) << cases[i].name;
      EXPECT_EQ(outcome.result, cases[i].result) << cases[i].name;
    }
  }
}

}  // namespace
}  // namespace fr::wintest
