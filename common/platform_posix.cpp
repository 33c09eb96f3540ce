#include "platform_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fr {

struct PlatformFile {
  int fd = -1;
  // Files made by CreateBeside: the file that Commit replaces (a symbolic link's target), the
  // temporary name (empty while the file is unnamed) and the pending-name slot it holds.
  std::string target;
  std::string tempPath;
  int slot = -1;
  bool unnamed = false;
  bool replacesFile = false;
  struct stat old {};
  bool writeFailed = false;
};

// Names of temporary files that exist now, for RemovePendingTempFiles: each in the folder of
// its descriptor. A slot is free (0), being filled (1) or holds a name (2); lock-free atomics
// are safe to read in a handler.
namespace {
constexpr int PENDING_SLOTS = 8;
constexpr size_t PENDING_NAME_ROOM = 4096;
char pendingNames[PENDING_SLOTS][PENDING_NAME_ROOM];
int pendingFolders[PENDING_SLOTS];
std::atomic<int> pendingState[PENDING_SLOTS];
static_assert(std::atomic<int>::is_always_lock_free);

// Names a temporary file `name` in the folder of descriptor `folder` (AT_FDCWD: the current
// folder) for RemovePendingTempFiles, until released; -1 when no slot is free. Call with the
// ending signals held.
int HoldPendingName(int folder, const std::string& name) {
  if (name.size() >= PENDING_NAME_ROOM) return -1;
  for (int k = 0; k < PENDING_SLOTS; ++k) {
    int expected = 0;
    if (!pendingState[k].compare_exchange_strong(expected, 1)) continue;
    std::memcpy(pendingNames[k], name.c_str(), name.size() + 1);
    pendingFolders[k] = folder;
    pendingState[k].store(2);
    return k;
  }
  return -1;
}

}  // namespace

void ReleasePendingName(int slot) {
  if (slot >= 0) pendingState[slot].store(0);
}

const int ENDING_SIGNALS[ENDING_SIGNAL_COUNT] = {
    SIGHUP, SIGINT,    SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
    SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
};

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : ENDING_SIGNALS) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

namespace {

// The folder part of a destination, slash included, or empty for a bare name.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The hidden name of a write to `target`: ".<name>.frsave-<pid>-<time>-<serial>", which
// tells the writer and the destination, so that a later run can tidy what a killed one left.
// A long file name is cut so that the whole stays within the folder's name limit.
constexpr size_t TEMP_BASE_ROOM = 200;

std::string TempBase(const std::string& target) {
  const std::string base = target.substr(FolderOf(target).size());
  return "." + base.substr(0, TEMP_BASE_ROOM) + ".frsave-";
}

// The writer of `entry` when it is the hidden name of a write to a file whose names begin
// with `base` (from TempBase), else 0.
pid_t WriterOfTempName(const std::string& entry, const std::string& base) {
  if (entry.compare(0, base.size(), base) != 0) return 0;
  const char* at = entry.c_str() + base.size();
  long pid = 0;
  if (*at < '1' || *at > '9') return 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    pid = pid * 10 + (*at - '0');
    if (pid > 0x7fffffffL) return 0;
  }
  for (int part = 0; part < 2; ++part) {
    if (*at++ != '-' || !std::isxdigit(static_cast<unsigned char>(*at))) return 0;
    while (std::isxdigit(static_cast<unsigned char>(*at))) ++at;
  }
  return *at == '\0' ? pid_t(pid) : 0;
}

// The file a write to `destination` replaces: through a symbolic link to its target, as cp
// writes. `exists` tells whether there is one; false when the destination cannot be looked at.
bool ResolveTarget(const std::string& destination, std::string& target, struct stat& info,
                   bool& exists) {
  target = destination;
  exists = false;
  if (lstat(destination.c_str(), &info) != 0) return errno == ENOENT;
  exists = true;
  if (!S_ISLNK(info.st_mode)) return true;
  char* real = realpath(destination.c_str(), nullptr);
  if (real == nullptr) return false;
  target = real;
  std::free(real);
  return stat(target.c_str(), &info) == 0;
}

// Why a destination is not one that a file can replace, or null when it is.
const char* RefusalOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device, not a file";
  if (S_ISFIFO(info.st_mode)) return "it is a named pipe, not a file";
  if (S_ISSOCK(info.st_mode)) return "it is a socket, not a file";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  return nullptr;
}

// The tests read the live count for leaks and the largest request for the memory a file costs.
void* Counted(void* block, size_t bytes, int& live, size_t& largest) {
  if (block != nullptr) {
    ++live;
    if (bytes > largest) largest = bytes;
  }
  return block;
}

void FreeCounted(void* block, int& live) {
  if (block == nullptr) return;
  --live;
  std::free(block);
}

// The hidden name of a write to `target` (a path, or a name in a folder):
// ".<name>.frsave-<pid>-<time>-<serial>" in the same folder, which tells the writer and the
// destination, so that a later run can tidy what a killed one left.
std::string TempName(const std::string& target) {
  static std::atomic<unsigned> serial{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%ld-%lx-%x", long(getpid()),
                static_cast<unsigned long>(now.tv_nsec), serial.fetch_add(1));
  return FolderOf(target) + TempBase(target) + suffix;
}

}  // namespace

int CreatePendingFile(int folder, const std::string& target, mode_t mode, bool unnamedAllowed,
                      std::string& tempName, int& slot) {
  tempName.clear();
  slot = -1;
#ifdef O_TMPFILE
  if (unnamedAllowed && access("/proc/self/fd", X_OK) == 0) {
    const std::string inFolder = FolderOf(target);
    const int fd = openat(folder, inFolder.empty() ? "." : inFolder.c_str(),
                          O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
  }
#endif
  SignalsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = TempName(target);
    const int fd = openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      slot = HoldPendingName(folder, tempName);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  tempName.clear();
  return -1;
}

bool NameUnnamedFile(int fd, int folder, const std::string& target, std::string& name, int& slot) {
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TempName(target);
    // AT_EMPTY_PATH needs a privilege that plain users lack; the /proc link does not.
    if (linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ||
        linkat(AT_FDCWD, procPath, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      slot = HoldPendingName(folder, name);
      return true;
    }
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

bool TakeOwnerAndMode(int fd, const struct stat& old) {
  // The owner before the mode, since a change of owner clears the set-user-ID bits.
  const int owned = fchown(fd, old.st_uid, old.st_gid);
  (void)owned;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

void* PosixPlatform::AllocHostBlock(size_t bytes) {
  if (ShouldFail(PlatformCall::AllocHostBlock)) return nullptr;
  // GlobalAlloc hands out a distinct block even for a request of zero bytes.
  return Counted(std::calloc(bytes == 0 ? 1 : bytes, 1), bytes, liveHostBlocks_, largestHostBlock_);
}

void PosixPlatform::FreeHostBlock(void* block) { FreeCounted(block, liveHostBlocks_); }

void* PosixPlatform::AllocScratch(size_t bytes) {
  if (ShouldFail(PlatformCall::AllocScratch)) return nullptr;
  return Counted(std::malloc(bytes == 0 ? 1 : bytes), bytes, liveScratch_, largestScratch_);
}

void PosixPlatform::FreeScratch(void* block) { FreeCounted(block, liveScratch_); }

void PosixPlatform::ShowMessage(const char* text, const char* caption) {
  messages.push_back({text, caption});
}

PlatformFile* PosixPlatform::OpenRead(const char* path) {
  if (ShouldFail(PlatformCall::OpenRead)) return nullptr;
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ++openFiles_;
  PlatformFile* file = new PlatformFile;
  file->fd = fd;
  return file;
}

size_t PosixPlatform::Read(PlatformFile* file, void* buffer, size_t bytes) {
  if (ShouldFail(PlatformCall::Read)) return 0;
  size_t done = 0;
  while (done < bytes) {
    ssize_t got = read(file->fd, static_cast<char*>(buffer) + done, bytes - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

int64_t PosixPlatform::Length(PlatformFile* file) {
  if (ShouldFail(PlatformCall::Length)) return -1;
  struct stat info;
  if (fstat(file->fd, &info) != 0) return -1;
  return info.st_size;
}

void PosixPlatform::CloseRead(PlatformFile* file) {
  close(file->fd);
  --openFiles_;
  delete file;
}

// The new file is written unnamed where the file system allows (O_TMPFILE): a run killed
// before Commit then leaves nothing. It gets a hidden name only for the moment of the rename.
PlatformFile* PosixPlatform::CreateBeside(const char* destination) {
  if (ShouldFail(PlatformCall::CreateBeside)) {
    lastError = "the file could not be made";
    return nullptr;
  }
  lastError.clear();
  auto* file = new PlatformFile;
  bool exists = false;
  if (!ResolveTarget(destination, file->target, file->old, exists)) {
    lastError = std::strerror(errno);
    delete file;
    return nullptr;
  }
  if (exists) {
    const char* refusal = RefusalOf(file->old);
    if (refusal == nullptr && ((file->old.st_mode & 0222) == 0 ||
                               access(file->target.c_str(), W_OK) != 0))
      refusal = "it is read-only";
    if (refusal != nullptr) {
      lastError = refusal;
      delete file;
      return nullptr;
    }
  }
  file->replacesFile = exists;
  RemoveLeftTempFiles(file->target);
  // A new file gets what open(..., 0666) gives under the umask; a replacement is kept
  // private until Commit gives it the old file's mode.
  const mode_t createMode = exists ? 0600 : 0666;
  file->fd = CreatePendingFile(AT_FDCWD, file->target, createMode,
                               writesGoTo.empty() && unnamedFiles, file->tempPath, file->slot);
  if (file->fd < 0) {
    lastError = std::strerror(errno);
    delete file;
    return nullptr;
  }
  file->unnamed = file->tempPath.empty();
  if (!writesGoTo.empty()) {
    int redirected = open(writesGoTo.c_str(), O_WRONLY | O_CLOEXEC);
    if (redirected < 0 || dup2(redirected, file->fd) < 0) {
      lastError = std::strerror(errno);
      if (redirected >= 0) close(redirected);
      ++openFiles_;
      Discard(file);
      return nullptr;
    }
    close(redirected);
  }
  ++openFiles_;
  return file;
}

bool PosixPlatform::Write(PlatformFile* file, const void* bytes, size_t count) {
  if (file->writeFailed) return false;
  if (ShouldFail(PlatformCall::Write)) {
    file->writeFailed = true;
    lastError = "the file could not be written";
    return false;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t put = write(file->fd, static_cast<const char*>(bytes) + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file->writeFailed = true;
      lastError = put < 0 ? std::strerror(errno) : "nothing more could be written";
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// The destination was resolved by CreateBeside (through a symbolic link to its target).
bool PosixPlatform::Commit(PlatformFile* file, const char* /*destination*/) {
  bool ok = !file->writeFailed && !ShouldFail(PlatformCall::Commit);
  if (!ok && lastError.empty()) lastError = "the file could not be written";
  if (ok && file->replacesFile) ok = TakeOwnerAndMode(file->fd, file->old);
  if (ok) ok = fsync(file->fd) == 0;
  SignalsHeld held;
  if (ok && file->unnamed) {
    ok = NameUnnamedFile(file->fd, AT_FDCWD, file->target, file->tempPath, file->slot);
  }
  if (ok) ok = close(file->fd) == 0;
  else close(file->fd);
  --openFiles_;
  if (ok) ok = rename(file->tempPath.c_str(), file->target.c_str()) == 0;
  if (!ok) {
    if (lastError.empty()) lastError = std::strerror(errno);
    if (!file->tempPath.empty()) unlink(file->tempPath.c_str());
  }
  ReleasePendingName(file->slot);
  delete file;
  return ok;
}

void PosixPlatform::Discard(PlatformFile* file) {
  SignalsHeld held;
  close(file->fd);
  --openFiles_;
  if (!file->tempPath.empty()) unlink(file->tempPath.c_str());
  ReleasePendingName(file->slot);
  delete file;
}

// Only regular files are removed, and only those of writers that no longer exist: a process
// of another user (EPERM) is alive, and a live writer's name is never touched.
void RemoveLeftTempFiles(const std::string& destination) {
  const std::string folder = FolderOf(destination);
  const int opened = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return;
  RemoveLeftTempFilesIn(opened, destination.substr(folder.size()));
  close(opened);
}

void RemoveLeftTempFilesIn(int folder, const std::string& name) {
  const std::string base = TempBase(name);
  const int listed = dup(folder);
  DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
  if (listing == nullptr) {
    if (listed >= 0) close(listed);
    return;
  }
  rewinddir(listing);
  const pid_t self = getpid();
  while (const dirent* item = readdir(listing)) {
    const pid_t writer = WriterOfTempName(item->d_name, base);
    if (writer == 0 || writer == self) continue;
    if (kill(writer, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (fstatat(dirfd(listing), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
      continue;
    unlinkat(dirfd(listing), item->d_name, 0);
  }
  closedir(listing);
}

void RemovePendingTempFiles() {
  for (int k = 0; k < PENDING_SLOTS; ++k)
    if (pendingState[k].load() == 2) unlinkat(pendingFolders[k], pendingNames[k], 0);
}

}  // namespace fr
