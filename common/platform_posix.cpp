#include "platform_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fr {

struct PlatformFile {
  int fd = -1;
  std::string tempPath;  // set for files made by CreateBeside
  bool writeFailed = false;
};

namespace {

// The folder part of a destination, slash included, or empty for a bare name.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void* PosixPlatform::AllocHostBlock(size_t bytes) {
  if (ShouldFail(PlatformCall::AllocHostBlock)) return nullptr;
  // GlobalAlloc hands out a distinct block even for a request of zero bytes.
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (block != nullptr) {
    ++liveHostBlocks_;
    if (bytes > largestHostBlock_) largestHostBlock_ = bytes;
  }
  return block;
}

void PosixPlatform::FreeHostBlock(void* block) {
  if (block == nullptr) return;
  --liveHostBlocks_;
  std::free(block);
}

void* PosixPlatform::AllocScratch(size_t bytes) {
  if (ShouldFail(PlatformCall::AllocScratch)) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr) {
    ++liveScratch_;
    if (bytes > largestScratch_) largestScratch_ = bytes;
  }
  return block;
}

void PosixPlatform::FreeScratch(void* block) {
  if (block == nullptr) return;
  --liveScratch_;
  std::free(block);
}

void PosixPlatform::ShowMessage(const char* text, const char* caption) {
  messages.push_back({text, caption});
  if (echoMessages) std::fprintf(stderr, "%s\n", text);
}

PlatformFile* PosixPlatform::OpenRead(const char* path) {
  if (ShouldFail(PlatformCall::OpenRead)) return nullptr;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  ++openFiles_;
  return new PlatformFile{fd, {}, false};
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

PlatformFile* PosixPlatform::CreateBeside(const char* destination) {
  if (ShouldFail(PlatformCall::CreateBeside)) return nullptr;
  std::string pattern = FolderOf(destination) + ".frsave-XXXXXX";
  std::string name = pattern;
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!writesGoTo.empty()) {
    int redirected = open(writesGoTo.c_str(), O_WRONLY | O_CLOEXEC);
    if (redirected < 0 || dup2(redirected, fd) < 0) {
      if (redirected >= 0) close(redirected);
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    close(redirected);
  }
  ++openFiles_;
  return new PlatformFile{fd, name, false};
}

bool PosixPlatform::Write(PlatformFile* file, const void* bytes, size_t count) {
  if (file->writeFailed) return false;
  if (ShouldFail(PlatformCall::Write)) {
    file->writeFailed = true;
    return false;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t put = write(file->fd, static_cast<const char*>(bytes) + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file->writeFailed = true;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

bool PosixPlatform::Commit(PlatformFile* file, const char* destination) {
  bool ok = !file->writeFailed && !ShouldFail(PlatformCall::Commit);
  // Readable by others like any file the user saves; mkostemp made it private.
  if (ok) ok = fchmod(file->fd, 0644) == 0 && fsync(file->fd) == 0;
  if (close(file->fd) != 0) ok = false;
  --openFiles_;
  if (ok) ok = rename(file->tempPath.c_str(), destination) == 0;
  if (!ok) unlink(file->tempPath.c_str());
  delete file;
  return ok;
}

void PosixPlatform::Discard(PlatformFile* file) {
  close(file->fd);
  --openFiles_;
  unlink(file->tempPath.c_str());
  delete file;
}

}  // namespace fr
