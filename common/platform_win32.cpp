/*
 * Serves the plug-ins' memory, message box and file calls through Win32 and the C run-time.
 * Reading is OpenRead, then Read or Length, then CloseRead. Writing goes to a temporary file made
 * by CreateBeside, filled by Write and ended by one call of either Commit, which moves it over the
 * destination, or Discard, which deletes it. CloseRead, Commit and Discard also free the record.
 */
#include "platform_win32.h"

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "sjis_path.h"

namespace fr {

struct PlatformFile {
  FILE* stream;
  char tempPath[MAX_PATH];
  // Set by the first short write and not cleared again, so Commit refuses a file with a gap in it
  // even if the caller ignored what Write returned.
  bool writeFailed;
};

void* Win32Platform::AllocHostBlock(size_t bytes) { return GlobalAlloc(GMEM_ZEROINIT, bytes); }

void Win32Platform::FreeHostBlock(void* block) {
  if (block != nullptr) GlobalFree(block);
}

void* Win32Platform::AllocScratch(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void Win32Platform::FreeScratch(void* block) { std::free(block); }

void Win32Platform::ShowMessage(const char* text, const char* caption) {
  MessageBoxA(owner_, text, caption, MB_OK);
}

PlatformFile* Win32Platform::OpenRead(const char* path) {
  FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr) return nullptr;
  // No exception may leave the plug-ins: a record that cannot be had fails like the open.
  auto* file = new (std::nothrow) PlatformFile{stream, {}, false};
  if (file == nullptr) std::fclose(stream);
  return file;
}

size_t Win32Platform::Read(PlatformFile* file, void* buffer, size_t bytes) {
  return std::fread(buffer, 1, bytes, file->stream);
}

// Measures by seeking to the end and back, so the next Read goes on where the last one stopped; -1
// stands for a failed seek or tell.
int64_t Win32Platform::Length(PlatformFile* file) {
  long position = std::ftell(file->stream);
  if (position < 0 || std::fseek(file->stream, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(file->stream);
  if (std::fseek(file->stream, position, SEEK_SET) != 0) return -1;
  return length;
}

void Win32Platform::CloseRead(PlatformFile* file) {
  std::fclose(file->stream);
  delete file;
}

// The temporary file lies in the destination's own folder, or in the current one when the path
// names none, so Commit's move need not cross volumes.
PlatformFile* Win32Platform::CreateBeside(const char* destination) {
  PathParts parts;
  char folder[PATH_LIMIT];
  if (!SplitPath(destination, parts) || !JoinPath(parts.drive, parts.folder, "", "", folder))
    return nullptr;
  auto* file = new (std::nothrow) PlatformFile{nullptr, {}, false};
  if (file == nullptr) return nullptr;
  // GetTempFileNameA makes the file, so the name is ours alone.
  if (GetTempFileNameA(folder[0] != '\0' ? folder : ".", "frs", 0, file->tempPath) == 0) {
    delete file;
    return nullptr;
  }
  file->stream = std::fopen(file->tempPath, "wb");
  if (file->stream == nullptr) {
    DeleteFileA(file->tempPath);
    delete file;
    return nullptr;
  }
  return file;
}

bool Win32Platform::Write(PlatformFile* file, const void* bytes, size_t count) {
  if (file->writeFailed) return false;
  if (count > 0 && std::fwrite(bytes, 1, count, file->stream) != count) file->writeFailed = true;
  return !file->writeFailed;
}

bool Win32Platform::Commit(PlatformFile* file, const char* destination) {
  bool ok = !file->writeFailed && std::fflush(file->stream) == 0;
  // On the disk, not only in the system's cache, before it takes the destination's place.
  if (ok)
    ok = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file->stream)))) != 0;
  // Closed whatever came before, since neither the move nor the deletion works while the C
  // run-time holds the file open.
  if (std::fclose(file->stream) != 0) ok = false;
  if (ok) ok = MoveFileExA(file->tempPath, destination,
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
  if (!ok) DeleteFileA(file->tempPath);
  delete file;
  return ok;
}

void Win32Platform::Discard(PlatformFile* file) {
  std::fclose(file->stream);
  DeleteFileA(file->tempPath);
  delete file;
}

}  // namespace fr
