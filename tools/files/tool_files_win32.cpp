/*
 * Carries out the tools' file work through Win32. Paths arrive as UTF-8 and are widened for the
 * system calls, whose failures SystemText turns into words. Named inputs go through OpenInput,
 * which refuses what is not a disk file, and then ReadUpTo. Output is not written in place:
 * CreateBeside makes a temporary file in the destination's folder, Write fills it, and a single
 * Commit or Discard ends it. LookAtDestination and LookAtInput gather volume and file numbers that
 * identify a file however its path is spelled; ReplaceDestinations looks again before it writes.
 */
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "needed_bytes.h"
#include "run_files.h"
#include "sjis_path.h"
#include "tool_files.h"
#include "tool_paths.h"

namespace fr::tools {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide, unsigned codePage) {
  if (wide.empty()) return std::string();
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(size_t(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

std::string ToAnsiCodePage(const std::string& utf8) { return Narrow(Widen(utf8), CP_ACP); }

// The words the POSIX build uses for the usual failures, so that both say the same.
std::string SystemText(unsigned long code) {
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
  // In wide characters, so that the system's words (Japanese ones too) reach frconv's UTF-8
  // whatever the ANSI code page.
  wchar_t text[256] = {};
  // System messages may hold marks such as %1; IGNORE_INSERTS leaves them as text, as there are no
  // arguments to fill in. On failure the length is 0, the message stays empty and the number is
  // shown instead, for example "error 1234".
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, DWORD(std::size(text)), nullptr);
  std::string message = Narrow(std::wstring(text, length), CP_UTF8);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

namespace {

std::string NotAFile(const char* kind) { return std::string("not a regular file but ") + kind; }

// A regular file opened for reading; INVALID_HANDLE_VALUE with `error`. Folders, devices and
// pipes are refused before anything is read from them.
HANDLE OpenInput(const std::string& path, uint64_t& length, std::string& error) {
  // Asked first because CreateFileW refuses a folder with an access error, which would come out as
  // "Permission denied". A failed query is not reported here: the open below finds the reason.
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = NotAFile("a folder");
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open: " + SystemText(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  const DWORD type = GetFileType(file);
  LARGE_INTEGER size;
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
    // ReadFile counts in 32 bits while `room` may be larger, so big reads go in pieces: a room of
    // 0x18000000 asks for 0x10000000, then for 0x08000000. A short read only leads to another
    // turn; zero bytes mean the end.
    const DWORD want = room - got > 0x10000000 ? 0x10000000 : DWORD(room - got);
    DWORD n = 0;
    if (!ReadFile(file, buffer + got, want, &n, nullptr)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

// The volume serial number and the two halves of the file index together name a file whatever path
// led to it; `links` counts its hard links.
struct FileIdentity {
  DWORD volume;
  DWORD high;
  DWORD low;
  DWORD links;
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  // Access 0 asks for attributes only, so a file that others hold without sharing can still be
  // identified. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and PlaceOf
  // passes folders.
  const HANDLE file = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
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

// Paths are UTF-8 inside frconv.exe: a backslash, a slash or a dot is always a character of
// its own. The core is handed them in the ANSI code page (CoreName), split by CorePathRules.
PathRules ToolPathRules() { return PathRules::WindowsBytes; }

PathRules CorePathRules() {
  // In code page 932 the second byte of a character may be 0x5C, the value of a backslash;
  // splitting such a name byte by byte could cut it inside a character.
  return GetACP() == 932 ? PathRules::ShiftJis : PathRules::WindowsBytes;
}

std::string CoreName(const std::string& path) { return ToAnsiCodePage(path); }

bool MakeFolders(const std::string& dir, std::string& error) {
  // Each folder from the top down, at every separator.
  for (size_t i = 0; i <= dir.size(); ++i) {
    // The turn at i == dir.size() handles the last folder, which has no separator after it. `a\b`
    // gives `a` at i = 1 and `a\b` at i = 3; an empty `dir` makes nothing and succeeds.
    if (i < dir.size() && dir[i] != '\\' && dir[i] != '/') continue;
    const std::string folder = dir.substr(0, i);
    // Skips what is not a folder to create: `C:\x` yields `C:` first, and a doubled or trailing
    // separator yields a name that ends in one.
    if (folder.empty() || folder.back() == ':' || folder.back() == '\\' || folder.back() == '/')
      continue;
    const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      continue;
    if (!CreateDirectoryW(Widen(folder).c_str(), nullptr)) {
      error = SystemText(GetLastError());
      return false;
    }
  }
  return true;
}

// The converter's own files, by wide-character names: a reader's handle, or a new file
// beside its destination that Commit moves over it.
struct WideFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring tempPath;  // files made by CreateBeside
  // Stays set: after one failed write the file is incomplete, so later writes do nothing and
  // Commit refuses to move it.
  bool writeFailed = false;
};

namespace {

// PlatformFile is only an opaque name here: each pointer handed out by OpenRead or CreateBeside is
// really a WideFile made with new.
WideFile* Wide(PlatformFile* file) { return reinterpret_cast<WideFile*>(file); }

}  // namespace

PlatformFile* ToolPlatform::OpenRead(const char* path) {
  uint64_t length = 0;
  std::string error;  // the core says what failed, from its status
  const HANDLE handle = OpenInput(path, length, error);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto* file = new WideFile;
  file->handle = handle;
  return reinterpret_cast<PlatformFile*>(file);
}

size_t ToolPlatform::Read(PlatformFile* file, void* buffer, size_t bytes) {
  size_t got = 0;
  // The result is dropped, so a read error shows itself to the caller only as a count below
  // `bytes`.
  ReadUpTo(Wide(file)->handle, static_cast<uint8_t*>(buffer), bytes, got);
  return got;
}

int64_t ToolPlatform::Length(PlatformFile* file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(Wide(file)->handle, &size) ? int64_t(size.QuadPart) : -1;
}

void ToolPlatform::CloseRead(PlatformFile* file) {
  CloseHandle(Wide(file)->handle);
  delete Wide(file);
}

PlatformFile* ToolPlatform::CreateBeside(const char* destination) {
  const std::string path = destination;
  // The temporary file goes into the destination's own folder so that Commit can rename it there
  // rather than copy between volumes. A bare name has an empty folder, hence the "." below.
  const std::wstring folder = Widen(FolderOf(path));
  wchar_t temp[MAX_PATH];
  // GetTempFileNameW makes the file, so the name is ours alone.
  if (GetTempFileNameW(folder.empty() ? L"." : folder.c_str(), L"frs", 0, temp) == 0) {
    lastError = SystemText(GetLastError());
    return nullptr;
  }
  const HANDLE handle = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    lastError = SystemText(GetLastError());
    DeleteFileW(temp);
    return nullptr;
  }
  auto* file = new WideFile;
  file->handle = handle;
  file->tempPath = temp;
  return reinterpret_cast<PlatformFile*>(file);
}

bool ToolPlatform::Write(PlatformFile* handle, const void* bytes, size_t count) {
  WideFile* file = Wide(handle);
  const auto* from = static_cast<const uint8_t*>(bytes);
  // WriteFile takes a 32-bit count, hence the pieces. Success with 0 bytes put is treated as a
  // failure, since the loop would otherwise never end.
  while (!file->writeFailed && count > 0) {
    const DWORD want = count > 0x10000000 ? 0x10000000 : DWORD(count);
    DWORD put = 0;
    if (!WriteFile(file->handle, from, want, &put, nullptr) || put == 0) {
      lastError = SystemText(GetLastError());
      file->writeFailed = true;
    }
    from += put;
    count -= put;
  }
  return !file->writeFailed;
}

// Ends the file's life whatever the outcome: the WideFile is deleted on success and on failure, so
// a caller must not Discard it afterwards.
bool ToolPlatform::Commit(PlatformFile* handle, const char* destination) {
  WideFile* file = Wide(handle);
  // Flushed before the move, so that the destination's name is not switched to data still waiting
  // in the system's cache. If Write failed already, its own reason in lastError is kept.
  bool ok = !file->writeFailed && FlushFileBuffers(file->handle) != 0;
  if (!ok && lastError.empty()) lastError = SystemText(GetLastError());
  // Closed before the move because the handle shares nothing, and while open it would block the
  // rename.
  if (!CloseHandle(file->handle) && ok) {
    lastError = SystemText(GetLastError());
    ok = false;
  }
  if (ok && !MoveFileExW(file->tempPath.c_str(), Widen(destination).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    lastError = SystemText(GetLastError());
    ok = false;
  }
  if (!ok) DeleteFileW(file->tempPath.c_str());
  delete file;
  return ok;
}

void ToolPlatform::Discard(PlatformFile* handle) {
  WideFile* file = Wide(handle);
  CloseHandle(file->handle);
  DeleteFileW(file->tempPath.c_str());
  delete file;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
  uint64_t length = 0;
  const HANDLE file = OpenInput(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Refused by the length alone, before any memory is spent on the content. It also makes the
  // size_t cast below lossless, as the length is then at most `limit`.
  if (length > limit) {
    CloseHandle(file);
    error = FileTooLarge(length, limit);
    return false;
  }
  DWORD readError = 0;
  const InputRead read = ReadNeeded(
      [&](uint8_t* block, size_t room, size_t& got) {
        if (ReadUpTo(file, block, room, got)) return true;
        // Kept at once, because CloseHandle may replace the thread's last error before the message
        // is made.
        readError = GetLastError();
        return false;
      },
      size_t(length), limit, bytes);
  CloseHandle(file);
  switch (read) {
    case InputRead::Read: return true;
    case InputRead::Failed: error = "cannot read: " + SystemText(readError); return false;
    case InputRead::TooLarge: error = FileGrewTooLarge(limit); return false;
  }
  return false;
}

bool ReadStandardInput(size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  int readError = 0;
  const InputRead read = ReadNeeded(
      [&](uint8_t* block, size_t room, size_t& got) {
        got = std::fread(block, 1, room, stdin);
        // A short count with bytes in it is passed on as success; the error counts only when a
        // call brings nothing.
        if (got == 0 && std::ferror(stdin)) {
          readError = errno;
          return false;
        }
        return true;
      },
      0, limit, bytes);
  switch (read) {
    case InputRead::Read: return true;
    case InputRead::Failed:
      error = std::string("cannot read standard input: ") + std::strerror(readError);
      return false;
    case InputRead::TooLarge: error = InputTooLarge(limit); return false;
  }
  return false;
}

bool ReadFileHead(const std::string& path, uint8_t* head, size_t room, size_t& got,
                  uint64_t& length, std::string& error) {
  const HANDLE file = OpenInput(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool read = ReadUpTo(file, head, room, got);
  // Taken before CloseHandle can change it; it means something only when the read failed.
  const DWORD readError = GetLastError();
  CloseHandle(file);
  if (!read) {
    error = "cannot read: " + SystemText(readError);
    return false;
  }
  return true;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CheckInputFile(const std::string& path, std::string& error) {
  uint64_t length = 0;
  const HANDLE file = OpenInput(path, length, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

namespace {

// The place of a name: its folder's identity and the name in upper case, as the file system
// compares names.
bool PlaceOf(const std::string& full, PathFacts& facts, bool& folderExists) {
  // `C:\out\a.png` splits into the folder `C:\out\` and the leaf `a.png`, which becomes `A.PNG`.
  // With the folder's identity, this can match names of files that do not exist yet.
  const PathSpans spans = LocatePathParts(full.c_str(), full.size(), ToolPathRules());
  const std::string folder = full.substr(0, spans.baseStart);
  facts.leaf = full.substr(spans.baseStart);
  std::wstring leaf = Widen(facts.leaf);
  CharUpperBuffW(leaf.data(), DWORD(leaf.size()));
  facts.leaf = Narrow(leaf, CP_UTF8);
  FileIdentity identity{};
  folderExists = IdentityOf(folder, identity);
  if (folderExists) {
    facts.folderDevice = identity.volume;
    facts.folderInode = uint64_t(identity.high) << 32 | identity.low;
  }
  return true;
}

}  // namespace

bool LookAtDestination(const std::string& path, PathFacts& facts, std::string& error) {
  facts = PathFacts{};
  wchar_t wideFull[MAX_PATH];
  // Resolved against the current folder, so that `spelled` no longer depends on it. When the
  // buffer is too small the call returns the size needed, which is why a length of MAX_PATH or
  // more counts as too long.
  const DWORD length = GetFullPathNameW(Widen(path).c_str(), MAX_PATH, wideFull, nullptr);
  if (length == 0 || length >= MAX_PATH) {
    error = length == 0 ? SystemText(GetLastError()) : "the path is too long";
    return false;
  }
  const std::string full = Narrow(wideFull, CP_UTF8);
  facts.spelled = full;
  bool folderExists = false;
  PlaceOf(full, facts, folderExists);
  // Not a failure: the facts then hold only the spelling, the leaf and this flag. A missing file
  // in an existing folder also succeeds further down, with its kind left at the default.
  if (!folderExists) {
    facts.folderMissing = true;
    return true;
  }
  const DWORD attributes = GetFileAttributesW(wideFull);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    error = SystemText(code);
    return false;
  }
  FileIdentity identity{};
  if (IdentityOf(full, identity)) {
    facts.device = identity.volume;
    facts.inode = uint64_t(identity.high) << 32 | identity.low;
    facts.links = identity.links;
  }
  facts.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
  if (facts.kind == FileKind::Regular) {
    // The attributes do not tell a device name such as NUL from a file, so a handle without access
    // rights is opened to ask its type. If that fails, the kind stays Regular.
    const HANDLE file = CreateFileW(wideFull, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const DWORD type = GetFileType(file);
      if (type == FILE_TYPE_CHAR) facts.kind = FileKind::Device;
      if (type == FILE_TYPE_PIPE) facts.kind = FileKind::Pipe;
      CloseHandle(file);
    }
  }
  facts.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return true;
}

// The file number of a handle that GetFileInformationByHandle cannot answer for (standard
// input under Wine), from ntdll, which every Windows has.
bool FileNumberOf(HANDLE file, uint64_t& number) {
  struct IoStatus {
    LONG status;
    ULONG_PTR information;
  };
  using Query = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto query =
      ntdll == nullptr ? nullptr
                       : reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
                             GetProcAddress(ntdll, "NtQueryInformationFile")));
  constexpr int FILE_INTERNAL_INFORMATION = 6;
  IoStatus status{};
  LARGE_INTEGER id{};
  if (query == nullptr || query(file, &status, &id, sizeof id, FILE_INTERNAL_INFORMATION) != 0)
    return false;
  number = uint64_t(id.QuadPart);
  return true;
}

bool LookAtInput(const std::string& path, PathFacts& facts) {
  const HANDLE file =
      path == "-" ? GetStdHandle(STD_INPUT_HANDLE)
                  : CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  uint64_t number = 0;
  // Only a redirected disk file gets this second try; a console or a pipe has no file number to
  // compare and ends in false.
  const bool numbered = !ok && path == "-" && GetFileType(file) == FILE_TYPE_DISK &&
                        FileNumberOf(file, number);
  // The standard handle belongs to the process and must stay open, as the input may still have to
  // be read from it.
  if (path != "-") CloseHandle(file);
  if (numbered) {
    facts.kind = FileKind::Regular;
    facts.inode = number;
    // The number came without its volume, so `device` says nothing about this input.
    facts.deviceKnown = false;
    return true;
  }
  if (!ok) return false;
  facts.kind = FileKind::Regular;
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  facts.links = info.nNumberOfLinks;
  return true;
}

// Works in two passes: first each delivery is checked and written to a temporary file, then the
// files are moved into place. A full disk or a changed destination in the first pass thus leaves
// every destination untouched.
bool ReplaceDestinations(const std::vector<Delivery>& deliveries, std::string& error) {
  ToolPlatform platform;
  std::vector<PlatformFile*> written;
  std::vector<std::string> spelled;  // each destination as its check spelled it
  auto dropAll = [&] {
    for (PlatformFile* file : written) platform.Discard(file);
  };
  for (const Delivery& delivery : deliveries) {
    PathFacts now;
    if (!LookAtDestination(delivery.path, now, error)) {
      error = "cannot write " + delivery.path + ": " + error;
      dropAll();
      return false;
    }
    if (!StillAsPlanned(delivery.path, now, *delivery.planned, error)) {
      dropAll();
      return false;
    }
    PlatformFile* file = platform.CreateBeside(now.spelled.c_str());
    if (file == nullptr ||
        !platform.Write(file, delivery.bytes->data(), delivery.bytes->size())) {
      // Not yet in `written`, so dropAll would miss it.
      if (file != nullptr) platform.Discard(file);
      error = "cannot write " + delivery.path +
              (platform.lastError.empty() ? "" : ": " + platform.lastError);
      dropAll();
      return false;
    }
    written.push_back(file);
    spelled.push_back(now.spelled);
  }
  for (size_t i = 0; i < written.size(); ++i) {
    if (platform.Commit(written[i], spelled[i].c_str())) continue;
    error = "cannot write " + deliveries[i].path +
            (platform.lastError.empty() ? "" : ": " + platform.lastError);
    // Commit has disposed of file i itself, and those before it are already in place. If the
    // second of three fails, the first stays replaced and only the third is discarded here.
    for (size_t j = i + 1; j < written.size(); ++j) platform.Discard(written[j]);
    return false;
  }
  return true;
}

// The Win32 file side names its temporary files itself and keeps no list of them, so Ctrl+C
// during a write can leave one (frsNNNN.tmp beside the destination); the destination is whole.
void RemoveTempFilesOnSignals() {}

}  // namespace fr::tools
