/*
 * Gives the tools their file work on Windows: opening and reading inputs, making and removing
 * folders, and judging whether an output may be written. The readers share one path: OpenInput
 * refuses what is not a disk file, ReadUpTo fills the buffer, and a Win32 error code becomes text
 * through SystemText. Failures come back as a false result with a message in the caller's string,
 * or in lastError for ToolPlatform. An error code has to be fetched before the next Win32 call,
 * since that call may replace it.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "tool_files.h"

namespace fr::tools {
namespace {

// The words the POSIX build uses for the usual failures, so that both say the same.
std::string SystemText(DWORD code) {
  // Several codes share one text on purpose: a missing folder, a missing file and a malformed name
  // all read the same to the user. Codes not listed fall through to the system's own wording.
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "Permission denied";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return "File exists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    default:
      break;
  }
  char text[256] = {};
  // No insert arguments are passed, so IGNORE_INSERTS is needed to leave marks such as %1 alone.
  // On failure the length is 0, the message stays empty and the result is for example "error
  // 1234".
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // System messages end in a full stop and a line break, which would split the caller's line: "The
  // handle is invalid.\r\n" becomes "The handle is invalid".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

std::string NotAFile(const char* kind) { return std::string("not a regular file but ") + kind; }

// A regular file opened for reading; INVALID_HANDLE_VALUE with `error`. Folders, devices and
// pipes are refused before anything is read from them.
HANDLE OpenInput(const std::string& path, uint64_t& length, std::string& error) {
  // Asked first because opening a folder without backup semantics fails with access denied, which
  // would read as "Permission denied". When the attributes cannot be read, CreateFileA below meets
  // the same trouble and its error is reported.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = NotAFile("a folder");
    return INVALID_HANDLE_VALUE;
  }
  // Other programs may keep the file open for reading or writing, but without FILE_SHARE_DELETE
  // nobody can delete or rename it while this handle is open.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open: " + SystemText(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  const DWORD type = GetFileType(file);
  LARGE_INTEGER size;
  // The size is asked only of a disk file; `length` is set only on success, and each refusal
  // closes the handle here, so the caller owns a handle only when it gets a valid one.
  if (type != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    error = type == FILE_TYPE_CHAR   ? NotAFile("a device")
            : type == FILE_TYPE_PIPE ? NotAFile("a named pipe")
                                     : "not a regular file";
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  length = uint64_t(size.QuadPart);
  return file;
}

// Up to `room` bytes; fewer only at the end of the file. False on a read error.
bool ReadUpTo(HANDLE file, uint8_t* buffer, size_t room, size_t& got) {
  got = 0;
  while (got < room) {
    // ReadFile counts in a DWORD while `room` may be wider, so large reads go in steps of 256 MiB:
    // 600 MiB is asked for as 256, 256 and 88.
    const DWORD want = room - got > 0x10000000 ? 0x10000000 : DWORD(room - got);
    DWORD n = 0;
    if (!ReadFile(file, buffer + got, want, &n, nullptr)) return false;
    // A successful read of 0 bytes marks the end of the file; without this test a file shorter
    // than `room` would loop for ever.
    if (n == 0) break;
    got += n;
  }
  return true;
}

std::string SizeText(uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

// Volume serial number and the two halves of the file index together tell whether two paths lead
// to one file, however they are spelled; `links` counts the names that file has.
struct FileIdentity {
  DWORD volume;
  DWORD high;
  DWORD low;
  DWORD links;
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  // Access 0 asks for no data, only for the file's information, and backup semantics let a folder
  // be opened as well.
  const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                  FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (ok) identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                      info.nNumberOfLinks};
  return ok;
}

}  // namespace

// In code page 932 the second byte of a character can equal the backslash, so paths there have to
// be split with character boundaries in mind.
PathRules ToolPathRules() { return GetACP() == 932 ? PathRules::ShiftJis : PathRules::WindowsBytes; }

bool MakeScratchFolder(std::string& path) {
  char base[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof base, base);
  // A buffer that is too small makes GetTempPathA return the size it needs, hence the upper test.
  // The path it gives ends in a backslash, so the folder name is appended directly.
  if (length == 0 || length > MAX_PATH) return false;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = std::string(base) + "frconv-" +
                                  std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path = candidate;
      return true;
    }
    // Only a name already taken is worth another try; the next one adds 1 to the tick count.
    // `path` is untouched on failure, which ScratchFolder relies on to see that it has no folder.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// std::filesystem takes narrow paths as UTF-8 here, so the folders go through the ANSI calls.
void RemoveScratchFolder(const std::string& path) {
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Skipping folders also skips the "." and ".." entries. The removal is not recursive: a
      // subfolder would stay, and RemoveDirectoryA would then leave the whole folder.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        DeleteFileA((path + "\\" + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    // The search has to be closed before the folder is removed, since an open search can hold the
    // folder in use.
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

bool MakeFolders(const std::string& dir, std::string& error) {
  // Each folder from the top down, at every separator that is a character of its own.
  const UINT codePage = GetACP();
  // The loop runs one step past the last byte so that the final folder is made without a closing
  // separator: "out\a" gives "out" at 3 and "out\a" at 5.
  for (size_t i = 0; i <= dir.size(); ++i) {
    // The second byte of a double-byte character is stepped over, as it may look like a backslash
    // and would cut the name in two.
    if (i < dir.size() && IsDBCSLeadByteEx(codePage, BYTE(dir[i]))) {
      ++i;
      continue;
    }
    if (i < dir.size() && dir[i] != '\\' && dir[i] != '/') continue;
    const std::string folder = dir.substr(0, i);
    // Nothing is to be made for a leading separator, a bare drive such as "C:", or the empty name
    // between doubled separators.
    if (folder.empty() || folder.back() == ':' || folder.back() == '\\' || folder.back() == '/')
      continue;
    // A file standing where a folder is needed is not skipped here, so CreateDirectoryA fails on
    // it and the user reads "File exists".
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      continue;
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
      error = SystemText(GetLastError());
      return false;
    }
  }
  return true;
}

PlatformFile* ToolPlatform::CreateBeside(const char* destination) {
  PlatformFile* file = Win32Platform::CreateBeside(destination);
  if (file == nullptr) lastError = SystemText(GetLastError());
  return file;
}

bool ToolPlatform::Commit(PlatformFile* file, const char* destination) {
  // Cleared so that an older code is not taken for this failure. If the code is still 0
  // afterwards, the reason is looked for in errno instead.
  SetLastError(ERROR_SUCCESS);
  const bool ok = Win32Platform::Commit(file, destination);
  if (!ok) {
    const DWORD code = GetLastError();
    lastError = code != ERROR_SUCCESS ? SystemText(code) : std::strerror(errno);
  }
  return ok;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
  uint64_t length = 0;
  const HANDLE file = OpenInput(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Checked before the buffer is sized, so an oversized file costs no memory. A file of exactly
  // `limit` bytes is accepted.
  if (length > limit) {
    CloseHandle(file);
    error = "the file is too large (" + SizeText(length) + "; at most " + SizeText(limit) + ")";
    return false;
  }
  bytes.resize(size_t(length));
  size_t got = 0;
  const bool read = ReadUpTo(file, bytes.data(), bytes.size(), got);
  // Taken before CloseHandle, which may replace the code; it means something only when the read
  // failed.
  const DWORD readError = GetLastError();
  CloseHandle(file);
  if (!read) {
    error = "cannot read: " + SystemText(readError);
    return false;
  }
  // A file that shrank as it was read is taken as it is now.
  bytes.resize(got);
  return true;
}

// No size limit applies, since at most `room` bytes are read. `got` is smaller for a short file,
// while `length` is the size of the whole file.
bool ReadFileHead(const std::string& path, uint8_t* head, size_t room, size_t& got,
                  uint64_t& length, std::string& error) {
  const HANDLE file = OpenInput(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool read = ReadUpTo(file, head, room, got);
  const DWORD readError = GetLastError();
  CloseHandle(file);
  if (!read) {
    error = "cannot read: " + SystemText(readError);
    return false;
  }
  return true;
}

// True for folders and devices with attributes too; CheckInputFile is the test for a readable
// regular file.
bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CheckInputFile(const std::string& path, std::string& error) {
  uint64_t length = 0;
  const HANDLE file = OpenInput(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool CheckDestination(const std::string& path, const std::vector<std::string>& inputs,
                      bool mayReplace, std::string& error, std::string& warning) {
  warning.clear();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // A missing folder passes as well as a missing file; the write itself then fails and gives the
    // reason.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    error = "cannot write " + path + ": " + SystemText(code);
    return false;
  }
  FileIdentity destination{};
  const bool known = IdentityOf(path, destination);
  // This comes before the folder, read-only and `mayReplace` tests, so permission to replace does
  // not extend to an input, not even one reached by another spelling or a hard link.
  for (const std::string& input : inputs) {
    FileIdentity read;
    if (known && IdentityOf(input, read) && read.volume == destination.volume &&
        read.high == destination.high && read.low == destination.low) {
      error = path + " is " + (input == path ? "the input itself" : "the same file as " + input) +
              "; frconv never writes over its inputs (choose another output with -o)";
      return false;
    }
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "cannot write " + path + ": it is " + NotAFile("a folder") + "; nothing written";
    return false;
  }
  // Refused even when `mayReplace` is true: replacing a file is allowed, overriding its read-only
  // mark is not.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = "cannot write " + path + ": it is read-only; nothing written";
    return false;
  }
  if (!mayReplace) {
    error = path + " already exists (--force replaces it)";
    return false;
  }
  // Replacing keeps the destination whole at every moment but gives it a new file.
  if (known && destination.links > 1)
    warning = path + " has " + std::to_string(destination.links - 1) +
              " other hard link(s); the new file replaces this name only, the others keep "
              "the old content";
  return true;
}

// The Win32 file side names its temporary files itself and keeps no list of them, so Ctrl+C
// during a write can leave one (frsNNNN.tmp beside the destination); the destination is whole.
void RemoveTempFilesOnSignals() {}

}  // namespace fr::tools
