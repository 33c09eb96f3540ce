// The tools' writes on both of their paths, the unnamed file (O_TMPFILE) and the named hidden
// file that file systems without it get: the mode a file ends with, and a signal in the
// middle of a write that leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform_posix.h"
#include "test_support.h"
#include "tool_files.h"

namespace fr::tools {
namespace {

// Writes `bytes` as the whole new content of `path` in one replacement, as the core writes a
// file through the platform.
bool WriteOutput(Platform& platform, const std::string& path, const std::vector<uint8_t>& bytes) {
  PlatformFile* file = platform.CreateBeside(path.c_str());
  if (file == nullptr) return false;
  if (!platform.Write(file, bytes.data(), bytes.size())) {
    platform.Discard(file);
    return false;
  }
  return platform.Commit(file, path.c_str());
}

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

const std::vector<uint8_t> OLD = {'o', 'l', 'd'};
const std::vector<uint8_t> NEW = {'F', 'R', 'n', 'e', 'w'};

struct ModeCase {
  mode_t existing;  // the destination's mode before, 0 when there is none
  mode_t umask;
  mode_t expected;
};

TEST(ToolFiles, AWrittenFileKeepsTheOldModeOrFollowsTheUmask) {
  const ModeCase cases[] = {
      {0600, 022, 0600}, {0640, 077, 0640}, {0755, 022, 0755}, {0604, 000, 0604},
      {0, 022, 0644},    {0, 077, 0600},    {0, 002, 0664},    {0, 000, 0666},
  };
  for (const bool unnamed : {true, false}) {
    for (const ModeCase& c : cases) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " file, mode " +
                   std::to_string(c.existing) + ", umask " + std::to_string(c.umask));
      TempDir dir;
      const std::string destination = dir.Path("dest.fr");
      if (c.existing != 0) {
        WriteFileBytes(destination, OLD);
        chmod(destination.c_str(), c.existing);
      }
      const mode_t before = umask(c.umask);
      PosixPlatform platform;
      platform.unnamedFiles = unnamed;
      const bool written = WriteOutput(platform, destination, NEW);
      umask(before);
      ASSERT_TRUE(written) << platform.lastError;
      struct stat info {};
      ASSERT_EQ(stat(destination.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, c.expected);
      EXPECT_EQ(ReadFileBytes(destination), NEW);
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"dest.fr"});
      EXPECT_EQ(platform.OpenFiles(), 0);
    }
  }
}

struct SignalCase {
  int signal;
  bool ignored;  // ignored before the handlers are installed: it must stay ignored
};

// A child process begins a write, is sent the signal, and the folder is checked.
TEST(ToolFiles, ASignalDuringAWriteLeavesTheOldFileAndNothingElse) {
  const SignalCase cases[] = {
      {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGPIPE, false},
      {SIGHUP, true},  {SIGPIPE, true},
  };
  for (const bool unnamed : {true, false}) {
    for (const SignalCase& c : cases) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " file, signal " +
                   std::to_string(c.signal) + (c.ignored ? " ignored" : ""));
      TempDir dir;
      const std::string destination = dir.Path("dest.fr");
      WriteFileBytes(destination, OLD);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (c.ignored) signal(c.signal, SIG_IGN);
        RemoveTempFilesOnSignals();
        PosixPlatform platform;
        platform.unnamedFiles = unnamed;
        PlatformFile* file = platform.CreateBeside(destination.c_str());
        if (file == nullptr || !platform.Write(file, NEW.data(), NEW.size())) _exit(90);
        raise(c.signal);
        // Still running: the signal was ignored, and the write goes on to its end.
        _exit(platform.Commit(file, destination.c_str()) ? 0 : 91);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (c.ignored) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadFileBytes(destination), NEW);
      } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(ReadFileBytes(destination), OLD);
      }
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"dest.fr"});
    }
  }
}

// A process id that no process has now: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

struct LeftoverCase {
  std::string name;  // planted beside dest.fr before the write
  bool folder;       // planted as a folder instead of a file
  bool removed;
};

// Before a write, the hidden files that killed writers of the same destination left are
// removed; nothing else is, and never the file of a writer that is still running.
TEST(ToolFiles, AWriteRemovesWhatKilledWritersOfItsDestinationLeft) {
  const std::string dead = std::to_string(DeadPid());
  const std::string self = std::to_string(getpid());
  const std::string parent = std::to_string(getppid());
  const LeftoverCase cases[] = {
      {".dest.fr.frsave-" + dead + "-1f2e-0", false, true},
      {".dest.fr.frsave-" + dead + "-0-a", false, true},
      {".dest.fr.frsave-" + self + "-1f2e-0", false, false},
      {".dest.fr.frsave-" + parent + "-1f2e-0", false, false},
      {".dest.fr.frsave-" + dead + "-1f2e-0", true, false},
      {".other.fr.frsave-" + dead + "-1f2e-0", false, false},
      {".dest.fr.frsave-" + dead + "-1f2e-0~", false, false},
      {".dest.fr.frsave-" + dead + "-1f2e", false, false},
      {".dest.fr.frsave-" + dead + "-xyz-0", false, false},
      {".dest.fr.frsave-0" + dead + "-1f2e-0", false, false},
      {".dest.fr.frsave--1-1f2e-0", false, false},
      {".dest.fr.frsave-99999999999-1f2e-0", false, false},
      {"dest.fr.frsave-" + dead + "-1f2e-0", false, false},
      {".frsave-" + dead + "-1f2e-0", false, false},
      {".dest.fr", false, false},
      {".hidden", false, false},
  };
  for (const bool unnamed : {true, false}) {
    for (const LeftoverCase& c : cases) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " file, " + c.name +
                   (c.folder ? " (a folder)" : ""));
      TempDir dir;
      const std::string destination = dir.Path("dest.fr");
      WriteFileBytes(destination, OLD);
      if (c.folder)
        ASSERT_EQ(mkdir(dir.Path(c.name).c_str(), 0755), 0);
      else
        WriteFileBytes(dir.Path(c.name), NEW);
      PosixPlatform platform;
      platform.unnamedFiles = unnamed;
      ASSERT_TRUE(WriteOutput(platform, destination, NEW)) << platform.lastError;
      EXPECT_EQ(ReadFileBytes(destination), NEW);
      std::vector<std::string> expected = {"dest.fr"};
      if (!c.removed) expected.push_back(c.name);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(dir.Entries(), expected);
    }
  }
}

// A destination given by a bare name tidies the current folder.
TEST(ToolFiles, ABareDestinationRemovesWhatAKilledWriterLeftInTheCurrentFolder) {
  TempDir dir;
  const std::string leftover = ".dest.fr.frsave-" + std::to_string(DeadPid()) + "-5-0";
  WriteFileBytes(dir.Path(leftover), NEW);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  PosixPlatform platform;
  const bool written = WriteOutput(platform, "dest.fr", NEW);
  ASSERT_EQ(chdir(before), 0);
  ASSERT_TRUE(written) << platform.lastError;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"dest.fr"});
}

}  // namespace
}  // namespace fr::tools
