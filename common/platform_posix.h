// The platform side for native builds: real files through POSIX, plain heap blocks, and
// message boxes recorded instead of shown. Any kind of call can be made to fail on its Nth
// use, which drives the failure tests and the fault injection.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fault_plan.h"
#include "platform.h"

namespace fr {

class PosixPlatform : public Platform {
 public:
  struct Message {
    std::string text;
    std::string caption;
  };

  // Fails the `nth` call (1-based) of `call` from now on counting; 0 clears it.
  void FailNth(PlatformCall call, int nth) { faults_.FailNth(call, nth); }
  int CallCount(PlatformCall call) const { return faults_.CallCount(call); }
  // Blocks handed out and not yet freed, and files opened and not yet closed.
  int LiveHostBlocks() const { return liveHostBlocks_; }
  int LiveScratch() const { return liveScratch_; }
  int OpenFiles() const { return openFiles_; }
  size_t LargestHostBlock() const { return largestHostBlock_; }
  size_t LargestScratch() const { return largestScratch_; }

  std::vector<Message> messages;
  // When set, files made by CreateBeside write into this path instead (such as /dev/full).
  std::string writesGoTo;
  // When cleared, CreateBeside makes a named hidden file as it does where the file system has
  // no unnamed files (O_TMPFILE); for the tests of that path.
  bool unnamedFiles = true;
  // Why the last file call failed, for the tools' messages ("No space left on device").
  std::string lastError;

  FR_PLATFORM_OVERRIDES

 private:
  bool ShouldFail(PlatformCall call) { return faults_.ShouldFail(call); }

  FaultPlan faults_;
  int liveHostBlocks_ = 0;
  int liveScratch_ = 0;
  int openFiles_ = 0;
  size_t largestHostBlock_ = 0;
  size_t largestScratch_ = 0;
};

// The signals whose default action ends the process, from outside it: a write in progress
// removes its temporary file before one of them ends the run. The faults of the program itself
// (SIGSEGV and the like) are left to the sanitizers and the default.
constexpr int ENDING_SIGNAL_COUNT = 14;
extern const int ENDING_SIGNALS[ENDING_SIGNAL_COUNT];

// Holds the ending signals back while it lives, so that a temporary name is never made or
// moved unseen by their handler.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Gives up a slot of CreatePendingFile or NameUnnamedFile once its name is gone or moved.
void ReleasePendingName(int slot);

// Owns a file descriptor: closed when it goes, or when another takes its place.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Reset(-1); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  void Reset(int fd);
  int get() const { return fd_; }

 private:
  int fd_;
};

// Removes the temporary files of writes in progress. Async-signal-safe: for a handler of a
// signal that ends the process.
void RemovePendingTempFiles();

// Removes the hidden files that writes to `destination` left beside it in runs that were
// killed (kill -9 between naming the complete file and the rename, or during a write on a file
// system without unnamed files). CreateBeside calls it before each write.
void RemoveLeftTempFiles(const std::string& destination);
// The same for the file `name` in the folder of descriptor `folder`.
void RemoveLeftTempFilesIn(int folder, const std::string& name);

// A new file to be moved onto `target` (a path, or a name in the folder of descriptor
// `folder`; AT_FDCWD: as `target` says) once it is complete: unnamed where the file system
// allows (O_TMPFILE, with /proc to name it later) and `unnamedAllowed`, so that a run killed
// before the move leaves nothing; else under a hidden name in `tempName`,
// ".<name>.frsave-<pid>-<time>-<serial>" (which tells the writer and the destination, so that
// a later run can tidy what a killed one left), held for the signal handlers in `slot` until
// ReleasePendingName. The descriptor, or -1 with errno set.
int CreatePendingFile(int folder, const std::string& target, mode_t mode, bool unnamedAllowed,
                      std::string& tempName, int& slot);

// Gives the unnamed file `fd` (of O_TMPFILE) a new hidden name for `target`, in the folder of
// descriptor `folder` (AT_FDCWD: as `target` says), held for the signal handlers in `slot`;
// false with errno set and `name` empty. Call with the ending signals held.
bool NameUnnamedFile(int fd, int folder, const std::string& target, std::string& name, int& slot);

// Gives the new file `fd` the owner (where allowed: root replacing another user's file) and the
// mode of the file it replaces, `old`; false with errno set.
bool TakeOwnerAndMode(int fd, const struct stat& old);

}  // namespace fr
