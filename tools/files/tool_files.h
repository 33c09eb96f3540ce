// The tools' own file handling around the core: reading inputs without blocking or reading
// more than a picture can need, writing a whole file in one replacement, and removing a
// half-written file when a signal ends the run. Which destinations may be written is
// run_files.h's to decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "sjis_path.h"
#ifdef _WIN32
#include "platform_win32.h"
#endif

namespace fr::tools {

#ifdef _WIN32
// The converter's files on Windows: the plug-ins' memory calls, messages kept rather than
// shown in boxes, files by wide-character names (paths are UTF-8 inside frconv.exe, so any
// name the file system holds can be read and written), and the reason of the last failed
// write for the converter's own message.
class ToolPlatform : public Win32Platform {
 public:
  ToolPlatform() : Win32Platform(nullptr) {}
  void ShowMessage(const char*, const char*) override {}
  PlatformFile* OpenRead(const char* path) override;
  size_t Read(PlatformFile* file, void* buffer, size_t bytes) override;
  int64_t Length(PlatformFile* file) override;
  void CloseRead(PlatformFile* file) override;
  PlatformFile* CreateBeside(const char* destination) override;
  bool Write(PlatformFile* file, const void* bytes, size_t count) override;
  bool Commit(PlatformFile* file, const char* destination) override;
  void Discard(PlatformFile* file) override;
  std::string lastError;
};

// UTF-8 and UTF-16, and UTF-8 to the ANSI code page (what the console and the plug-ins speak).
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide, unsigned codePage);
std::string ToAnsiCodePage(const std::string& utf8);
// The reason of a failed Windows call (GetLastError's code), in UTF-8: the POSIX build's
// words for the usual failures, the system's own (in its language) for the others.
std::string SystemText(unsigned long code);
#else
// The converter's reads and memory on POSIX: plain calls, nothing counted or made to fail (the
// tests' PosixPlatform does that). Writes never come here: the core writes into memory
// (CoreFiles) and the run's destinations are written by ReplaceDestinations.
class ToolPlatform : public Platform {
 public:
  FR_PLATFORM_OVERRIDES
};
#endif

// How the user's paths split: bytes with / alone on POSIX; on Windows, where they are UTF-8,
// bytes with \ and / both separating.
PathRules ToolPathRules();

// A path as the core takes it, and how the core splits it: the same on POSIX; on Windows in
// the ANSI code page, as the plug-ins get their paths, so that the names in a C header are
// the plug-in's bytes (Shift-JIS where the code page is 932).
std::string CoreName(const std::string& path);
PathRules CorePathRules();

// Makes `dir` and the folders above it where they are missing; false with the reason.
bool MakeFolders(const std::string& dir, std::string& error);

// No picture of at most 2040 x 2040 pixels needs a file this large, even as 32-bit BMP.
constexpr size_t PICTURE_FILE_LIMIT = size_t{32} << 20;

// The whole of a regular file of at most `limit` bytes, or as much of it as its reader can
// need (a PNG file through its IEND chunk). Anything else (a folder, a pipe, a device, a
// larger file) is refused with a reason, without blocking and without reading it.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);

// Standard input in the same way, to its end; false when it holds more than `limit` bytes.
bool ReadStandardInput(size_t limit, std::vector<uint8_t>& bytes, std::string& error);

// The first bytes of a regular file (up to `room`) and its length, for describing a file
// from its header alone however long it is.
bool ReadFileHead(const std::string& path, uint8_t* head, size_t room, size_t& got,
                  uint64_t& length, std::string& error);

// Whether anything is at `path`, a dangling symbolic link included.
bool PathExists(const std::string& path);

// Whether `path` may be read as an input: a regular file, checked without blocking.
bool CheckInputFile(const std::string& path, std::string& error);

// Every signal that ends a run from outside (ENDING_SIGNALS) removes the temporary file of a
// write in progress, then ends the process as the signal would have; SIGXFSZ is ignored, so
// that a file size limit fails the write with a message. Signals that are ignored stay
// ignored. Nothing to do on Windows, whose file side keeps no list of its temporary files.
void RemoveTempFilesOnSignals();

}  // namespace fr::tools
