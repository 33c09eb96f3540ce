// The tools' destinations on POSIX: every path is resolved once into a folder descriptor and
// a last name in it, links followed by hand, so that the check and the write name the same
// file, and the write replaces only what was checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform_posix.h"
#include "run_files.h"

namespace fr::tools {
namespace {

// Symbolic links followed at most, as the kernel does.
constexpr int LINK_HOPS_MAX = 40;

using Descriptor = FileDescriptor;

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

void TakeIdentity(const struct stat& info, PathFacts& facts) {
  facts.kind = KindOf(info.st_mode);
  facts.device = uint64_t(info.st_dev);
  facts.inode = uint64_t(info.st_ino);
  facts.links = unsigned(info.st_nlink);
}

// Resolves `path` to the folder it names a file in (open in `folder`) and that file's last
// name, following symbolic links at the end of the path by hand. `info` is the file's when
// `exists`. False with errno set when a part of the path cannot be looked at.
struct Resolved {
  Resolved() = default;
  Resolved(Resolved&&) = default;
  Descriptor folder;
  std::string folderPath;  // as the path spells it, for a folder that does not exist yet
  std::string leaf;
  bool exists = false;
  bool folderMissing = false;
  bool followedLink = false;
  struct stat info {};
};

bool Resolve(const std::string& path, Resolved& out) {
  std::string at = path;
  for (int hop = 0; hop <= LINK_HOPS_MAX; ++hop) {
    const size_t slash = at.find_last_of('/');
    out.folderPath = slash == std::string::npos ? "." : at.substr(0, slash + 1);
    out.leaf = slash == std::string::npos ? at : at.substr(slash + 1);
    out.exists = out.folderMissing = false;
    out.folder.Reset(open(out.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (out.folder.get() < 0) {
      // A folder still to be made, or a file where one would have to be made.
      if (errno != ENOENT && errno != ENOTDIR) return false;
      out.folderMissing = true;
      return true;
    }
    // "name/" and "." name a folder: the folder itself is what a write would meet.
    if (out.leaf.empty()) out.leaf = ".";
    if (fstatat(out.folder.get(), out.leaf.c_str(), &out.info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return false;
      return true;
    }
    out.exists = true;
    if (!S_ISLNK(out.info.st_mode)) return true;
    char target[4096];
    const ssize_t length =
        readlinkat(out.folder.get(), out.leaf.c_str(), target, sizeof target - 1);
    if (length < 0) return false;
    target[length] = '\0';
    out.followedLink = true;
    at = target[0] == '/' ? std::string(target)
         : slash == std::string::npos ? std::string(target)
                                      : at.substr(0, slash + 1) + target;
  }
  errno = ELOOP;
  return false;
}

bool FactsOf(const std::string& path, Resolved& resolved, PathFacts& facts, std::string& error) {
  facts = PathFacts{};
  facts.spelled = path;
  if (!Resolve(path, resolved)) {
    error = std::strerror(errno);
    return false;
  }
  facts.leaf = resolved.leaf;
  facts.folderMissing = resolved.folderMissing;
  if (resolved.folderMissing) {
    facts.danglingLink = resolved.followedLink;
    facts.spelled = resolved.folderPath + resolved.leaf;
    return true;
  }
  struct stat folder {};
  if (fstat(resolved.folder.get(), &folder) != 0) {
    error = std::strerror(errno);
    return false;
  }
  facts.folderDevice = uint64_t(folder.st_dev);
  facts.folderInode = uint64_t(folder.st_ino);
  if (!resolved.exists) {
    facts.danglingLink = resolved.followedLink;
    return true;
  }
  TakeIdentity(resolved.info, facts);
  facts.readOnly = (resolved.info.st_mode & 0222) == 0 ||
                   faccessat(resolved.folder.get(), resolved.leaf.c_str(), W_OK, 0) != 0;
  return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    done += size_t(put);
  }
  return true;
}

// Moves `tempName` over `leaf` in `folder` only while `leaf` is nothing or a regular file:
// never over a link, a pipe or a folder that took its place. Another writer's file may have
// replaced the planned one; a name is replaced, never followed. With renameat2 the check and
// the move are one step (RENAME_NOREPLACE onto nothing; RENAME_EXCHANGE onto a file, undone
// when what it took away is no regular file); elsewhere the check comes just before the move.
bool MoveOver(int folder, const std::string& tempName, const std::string& leaf, bool& changed) {
  changed = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat now {};
    const bool exists = fstatat(folder, leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(now.st_mode)) break;
#if defined(__linux__) && defined(RENAME_NOREPLACE) && defined(RENAME_EXCHANGE)
    if (renameat2(folder, tempName.c_str(), folder, leaf.c_str(),
                  exists ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0) {
      if (!exists) return true;
      struct stat old {};
      if (fstatat(folder, tempName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(old.st_mode)) {
        unlinkat(folder, tempName.c_str(), 0);
        return true;
      }
      renameat2(folder, tempName.c_str(), folder, leaf.c_str(), RENAME_EXCHANGE);
      break;
    }
    // Something came or went between the look and the move: look again.
    if (errno == EEXIST || errno == ENOENT) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    return renameat(folder, tempName.c_str(), folder, leaf.c_str()) == 0;
  }
  changed = true;
  return false;
}

}  // namespace

bool LookAtDestination(const std::string& path, PathFacts& facts, std::string& error) {
  Resolved resolved;
  return FactsOf(path, resolved, facts, error);
}

bool LookAtInput(const std::string& path, PathFacts& facts) {
  struct stat info {};
  if (path == "-" ? fstat(STDIN_FILENO, &info) != 0 : stat(path.c_str(), &info) != 0)
    return false;
  TakeIdentity(info, facts);
  return true;
}

namespace {

// A new file written in full beside its destination, not yet in its place.
struct Prepared {
  std::string path;
  Resolved resolved;
  Descriptor file;  // open while the file is unnamed (O_TMPFILE), or until it is named
  std::string tempName;
  int slot = -1;
};

bool Prepare(const Delivery& delivery, Prepared& out, std::string& error) {
  const std::string& path = delivery.path;
  out.path = path;
  PathFacts now;
  if (!FactsOf(path, out.resolved, now, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  if (!StillAsPlanned(path, now, *delivery.planned, error)) return false;
  const int folder = out.resolved.folder.get();
  const bool replaces = now.kind == FileKind::Regular;
  RemoveLeftTempFilesIn(folder, out.resolved.leaf);
  // A replacement is kept private until it has the old file's mode.
  out.file.Reset(CreatePendingFile(folder, out.resolved.leaf, replaces ? 0600 : 0666, true,
                                   out.tempName, out.slot));
  bool ok = out.file.get() >= 0;
  if (ok) ok = WriteAll(out.file.get(), *delivery.bytes);
  if (ok && replaces) ok = TakeOwnerAndMode(out.file.get(), out.resolved.info);
  if (ok) ok = fsync(out.file.get()) == 0;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

// Names the file where it has no name yet and moves it over its destination.
bool Finish(Prepared& prepared, std::string& error) {
  const int folder = prepared.resolved.folder.get();
  bool changed = false;
  SignalsHeld held;
  bool ok = true;
  if (prepared.tempName.empty()) {
    ok = NameUnnamedFile(prepared.file.get(), folder, prepared.resolved.leaf, prepared.tempName,
                         prepared.slot);
  }
  if (ok) ok = close(prepared.file.get()) == 0;
  prepared.file.Reset(-1);
  if (ok) ok = MoveOver(folder, prepared.tempName, prepared.resolved.leaf, changed);
  const int failure = errno;
  if (!ok) {
    error = changed ? ChangedWhileRunning(prepared.path)
                    : "cannot write " + prepared.path + ": " + std::strerror(failure);
    if (!prepared.tempName.empty()) unlinkat(folder, prepared.tempName.c_str(), 0);
  }
  ReleasePendingName(prepared.slot);
  prepared.tempName.clear();
  prepared.slot = -1;
  return ok;
}

// Removes a prepared file that is not to take its place.
void Drop(Prepared& prepared) {
  SignalsHeld held;
  prepared.file.Reset(-1);
  if (!prepared.tempName.empty())
    unlinkat(prepared.resolved.folder.get(), prepared.tempName.c_str(), 0);
  ReleasePendingName(prepared.slot);
  prepared.tempName.clear();
  prepared.slot = -1;
}

}  // namespace

bool ReplaceDestinations(const std::vector<Delivery>& deliveries, std::string& error) {
  std::vector<Prepared> prepared(deliveries.size());
  for (size_t i = 0; i < deliveries.size(); ++i) {
    if (Prepare(deliveries[i], prepared[i], error)) continue;
    for (size_t j = 0; j <= i; ++j) Drop(prepared[j]);
    return false;
  }
  for (size_t i = 0; i < prepared.size(); ++i) {
    if (Finish(prepared[i], error)) continue;
    for (size_t j = i + 1; j < prepared.size(); ++j) Drop(prepared[j]);
    return false;
  }
  return true;
}

}  // namespace fr::tools
