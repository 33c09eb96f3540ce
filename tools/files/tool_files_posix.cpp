/*
 * Reads the tools' inputs on POSIX, makes output folders, and removes temporary files when a
 * signal ends the run. A named input goes through OpenInput, which refuses anything but a regular
 * file before a byte is read; standard input skips that test. ReadUpTo fills each block, and
 * BlocksOf passes it to ReadNeeded when a whole input is wanted. ToolPlatform gives the core the
 * same reads, with errors reduced to null, a short count or -1.
 */
#include "tool_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "needed_bytes.h"
#include "platform_posix.h"

namespace fr::tools {
namespace {

const char* KindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISFIFO(info.st_mode)) return "a named pipe";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "not a regular file";
}

// The fallback text is itself "not a regular file", so it is returned alone rather than said
// twice.
std::string NotAFile(const struct stat& info) {
  const std::string kind = KindOf(info);
  return kind == "not a regular file" ? kind : "not a regular file but " + kind;
}

// A regular file opened for reading, never blocking on a pipe or a device; none with `error`.
FileDescriptor OpenInput(const std::string& path, struct stat& info, std::string& error) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait for one. O_NOCTTY keeps
  // a terminal from becoming the controlling terminal of the process.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return fd;
  }
  // Asks the open descriptor, not the path, so the file that is checked is the one that will be
  // read even if the name changes hands.
  if (fstat(fd.get(), &info) != 0) {
    error = std::string("cannot look at: ") + std::strerror(errno);
    fd.Reset(-1);
  } else if (!S_ISREG(info.st_mode)) {
    error = NotAFile(info);
    fd.Reset(-1);
  } else {
    // The flag was wanted for the open alone; the reads that follow are ordinary blocking ones.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

// Up to `room` bytes; fewer only at the end of the file. False on a read error.
bool ReadUpTo(int fd, uint8_t* buffer, size_t room, size_t& got) {
  // A pipe may hand over less than was asked before its end, so only a read of 0 counts as the
  // end. With room for 100, reads of 60 and 40 fill the block; 60 and then 0 leave `got` at 60. On
  // an error, `got` still counts what came before it.
  got = 0;
  while (got < room) {
    const ssize_t n = read(fd, buffer + got, room - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  return true;
}

// The blocks of `fd` for ReadNeeded; a failure leaves its reason in `reason`.
ReadBlock BlocksOf(int fd, std::string& reason) {
  // `reason` is held by reference and `fd` is only borrowed, so both must outlive the returned
  // function.
  return [fd, &reason](uint8_t* block, size_t room, size_t& got) {
    if (ReadUpTo(fd, block, room, got)) return true;
    reason = std::strerror(errno);
    return false;
  };
}

void RemoveTempFilesAndEnd(int signal) {
  RemovePendingTempFiles();
  // The default action, as though the handler had never been there.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // A signal is blocked while its own handler runs, so raise would merely leave it pending.
  // Unblocking it first lets the default action end the process here, and the parent sees a death
  // by that signal.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
}

}  // namespace

// Host blocks are plain heap blocks, zero-filled as GlobalAlloc(GMEM_ZEROINIT) gives them.
void* ToolPlatform::AllocHostBlock(size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void ToolPlatform::FreeHostBlock(void* block) { std::free(block); }
// malloc(0) may return null, which would look like a lack of memory, so at least one byte is asked
// for. The block is not cleared, unlike a host block.
void* ToolPlatform::AllocScratch(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void ToolPlatform::FreeScratch(void* block) { std::free(block); }
// The converter says what failed itself, from the core's status.
void ToolPlatform::ShowMessage(const char*, const char*) {}

// What the core holds as a PlatformFile is really one of these, so Read, Length and CloseRead
// accept only pointers that came from OpenRead.
struct PlatformReadFile {
  FileDescriptor fd;
};

// The reason for a refusal is dropped; the caller learns only that there is no file.
PlatformFile* ToolPlatform::OpenRead(const char* path) {
  struct stat info;
  std::string error;
  FileDescriptor fd = OpenInput(path, info, error);
  if (fd.get() < 0) return nullptr;
  return reinterpret_cast<PlatformFile*>(new PlatformReadFile{std::move(fd)});
}

// The result of ReadUpTo is not passed on: a read error shows only as a count below `bytes`, as
// the end of the file does.
size_t ToolPlatform::Read(PlatformFile* file, void* buffer, size_t bytes) {
  size_t got = 0;
  ReadUpTo(reinterpret_cast<PlatformReadFile*>(file)->fd.get(), static_cast<uint8_t*>(buffer),
           bytes, got);
  return got;
}

int64_t ToolPlatform::Length(PlatformFile* file) {
  struct stat info;
  return fstat(reinterpret_cast<PlatformReadFile*>(file)->fd.get(), &info) == 0
             ? int64_t(info.st_size)
             : -1;
}

void ToolPlatform::CloseRead(PlatformFile* file) {
  delete reinterpret_cast<PlatformReadFile*>(file);
}

PlatformFile* ToolPlatform::CreateBeside(const char*) { return nullptr; }
bool ToolPlatform::Write(PlatformFile*, const void*, size_t) { return false; }
bool ToolPlatform::Commit(PlatformFile*, const char*) { return false; }
void ToolPlatform::Discard(PlatformFile*) {}

PathRules ToolPathRules() { return PathRules::PosixBytes; }

PathRules CorePathRules() { return PathRules::PosixBytes; }

std::string CoreName(const std::string& path) { return path; }

// create_directories also returns false when the folder was already there, so success is judged by
// the error code alone.
bool MakeFolders(const std::string& dir, std::string& error) {
  std::error_code failure;
  std::filesystem::create_directories(dir, failure);
  if (failure) error = failure.message();
  return !failure;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
  struct stat info;
  const FileDescriptor fd = OpenInput(path, info, error);
  if (fd.get() < 0) return false;
  // Refuses by the recorded length before anything is read. ReadNeeded gets the limit as well
  // because the file can grow meanwhile: with a limit of 32 MiB, a 40 MiB file stops here, and one
  // that grows from 31 to 33 MiB as it is read in full stops there.
  if (uint64_t(info.st_size) > limit) {
    error = FileTooLarge(uint64_t(info.st_size), limit);
    return false;
  }
  std::string reason;
  switch (ReadNeeded(BlocksOf(fd.get(), reason), size_t(info.st_size), limit, bytes)) {
    case InputRead::Read: return true;
    case InputRead::Failed: error = "cannot read: " + reason; return false;
    case InputRead::TooLarge: error = FileGrewTooLarge(limit); return false;
  }
  return false;
}

bool ReadStandardInput(size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  std::string reason;
  // No length is known beforehand, so 0 reserves nothing.
  switch (ReadNeeded(BlocksOf(STDIN_FILENO, reason), 0, limit, bytes)) {
    case InputRead::Read: return true;
    case InputRead::Failed: error = "cannot read standard input: " + reason; return false;
    case InputRead::TooLarge: error = InputTooLarge(limit); return false;
  }
  return false;
}

// A file shorter than `room` is no error: 10 bytes with room for 64 give `got` 10 and true.
// `length` is the size when the file was opened, not the count read.
bool ReadFileHead(const std::string& path, uint8_t* head, size_t room, size_t& got,
                  uint64_t& length, std::string& error) {
  struct stat info;
  const FileDescriptor fd = OpenInput(path, info, error);
  if (fd.get() < 0) return false;
  if (!ReadUpTo(fd.get(), head, room, got)) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  length = uint64_t(info.st_size);
  return true;
}

// lstat looks at a link itself, where stat would follow it and find nothing behind a dangling one.
bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The descriptor is let go at once, so a later read opens and checks the file again.
bool CheckInputFile(const std::string& path, std::string& error) {
  struct stat info;
  return OpenInput(path, info, error).get() >= 0;
}

void RemoveTempFilesOnSignals() {
  for (int signal : ENDING_SIGNALS) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    // A run started under nohup, for example, has SIGHUP ignored and must keep running when it
    // arrives.
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    // A file size limit makes the write fail, and the failure is reported like any other.
    action.sa_handler = signal == SIGXFSZ ? SIG_IGN : RemoveTempFilesAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace fr::tools
