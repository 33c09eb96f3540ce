/*
 * Serves the core's file calls from memory where it can and from the real platform otherwise.
 * Reading looks first among the held names, and a name not found there goes to the real files;
 * writing gathers bytes in memory, and Commit files them under the destination's name until Take
 * hands them out. The core sees one opaque handle type for both kinds of file, so the set of open
 * in-memory files decides, at each read, length or close, which side a handle belongs to. Held and
 * committed bytes are kept apart: a committed name is not readable through OpenRead unless it is
 * also held.
 */
#include "core_files.h"

#include <cstring>

namespace fr::tools {

// One open in-memory file, for reading or for writing. It is made by OpenRead or CreateBeside,
// listed in open_ as long as it lives, and deleted by CloseRead, Commit or Discard. Its address,
// cast to PlatformFile*, is the handle the core gets.
struct CoreFiles::File {
  // Points into held_ and owns nothing. The pointer outlasts other names being added, since a
  // std::map does not move its elements. It stays null in a file from CreateBeside, so such a
  // handle is not for Read or Length.
  const std::vector<uint8_t>* reading = nullptr;  // a held file opened with OpenRead
  // The offset of the next byte to read. It must not pass the size of the held bytes, because Read
  // subtracts it from that size without a sign.
  size_t position = 0;
  // The bytes written so far, in order; a file opened for reading leaves this empty.
  std::vector<uint8_t> written;
};

// The name is compared as plain text with the path the core later opens, so "a.png" and "./a.png"
// are two different names. Holding a name hides a real file of the same path from OpenRead.
void CoreFiles::Hold(const std::string& name, std::vector<uint8_t> bytes) {
  // Holding a name again replaces its bytes in place. Do this with no reader open on that name:
  // the reader would see the new bytes but keep its old position.
  held_[name] = std::move(bytes);
}

// The name must be spelt as it was given to Commit. A second Take of the same name gives an empty
// result, as the first one removes the entry; a committed file of no bytes looks the same as no
// file at all.
std::vector<uint8_t> CoreFiles::Take(const std::string& name) {
  const auto found = written_.find(name);
  if (found == written_.end()) return {};
  // The bytes are moved out before the erase, which destroys the map's element and would take them
  // with it.
  std::vector<uint8_t> bytes = std::move(found->second);
  written_.erase(found);
  return bytes;
}

// Tells the in-memory files from the real platform's handles; null means that the handle is not
// one of ours. The cast pointer is just looked up by its address and not followed until it is
// found, because a real handle points at something that is not a File.
CoreFiles::File* CoreFiles::Mine(PlatformFile* file) const {
  File* mine = reinterpret_cast<File*>(file);
  return open_.count(mine) != 0 ? mine : nullptr;
}

// Memory is none of this class's concern, so the four calls go straight to the real platform. Each
// allocation and its matching free must go to the same one: forward both of a pair or neither.
void* CoreFiles::AllocHostBlock(size_t bytes) { return real_.AllocHostBlock(bytes); }
void CoreFiles::FreeHostBlock(void* block) { real_.FreeHostBlock(block); }
void* CoreFiles::AllocScratch(size_t bytes) { return real_.AllocScratch(bytes); }
void CoreFiles::FreeScratch(void* block) { real_.FreeScratch(block); }
// The tools say what failed themselves, from the core's status.
void CoreFiles::ShowMessage(const char*, const char*) {}

// A held name wins over the disk, even when its bytes are empty. Each call makes a File of its
// own, so one held name can be open several times, with a separate position for each reader.
PlatformFile* CoreFiles::OpenRead(const char* path) {
  const auto found = held_.find(path);
  if (found == held_.end()) return real_.OpenRead(path);
  File* file = new File;
  // The held bytes are shared, not copied, so the entry in held_ has to stay as long as this file
  // is open.
  file->reading = &found->second;
  open_.insert(file);
  return reinterpret_cast<PlatformFile*>(file);
}

// Gives fewer bytes than asked for near the end, and 0 at the end. With 10 bytes held and the
// position at 8, a request for 4 has 2 left, copies 2 and moves the position to 10; the next call
// returns 0.
size_t CoreFiles::Read(PlatformFile* handle, void* buffer, size_t bytes) {
  File* file = Mine(handle);
  if (file == nullptr) return real_.Read(handle, buffer, bytes);
  const size_t left = file->reading->size() - file->position;
  const size_t count = bytes < left ? bytes : left;
  // The test keeps memcpy away from an empty vector, whose data() may be null; memcpy must not be
  // given a null pointer even for 0 bytes.
  if (count > 0) std::memcpy(buffer, file->reading->data() + file->position, count);
  file->position += count;
  return count;
}

// The length of the whole file, whatever has been read of it so far.
int64_t CoreFiles::Length(PlatformFile* handle) {
  File* file = Mine(handle);
  return file == nullptr ? real_.Length(handle) : int64_t(file->reading->size());
}

// The held bytes stay in held_, so the same name can be opened again from its start.
void CoreFiles::CloseRead(PlatformFile* handle) {
  File* file = Mine(handle);
  if (file == nullptr) return real_.CloseRead(handle);
  // The entry must leave the set along with the file. If a freed address stayed there, a real
  // handle that later got the same address would be taken for one of ours.
  open_.erase(file);
  delete file;
}

// Nothing touches the disk here, and the real platform is not asked. This is why Write, Commit and
// Discard have no branch to real_ as the reading calls do: a handle made for writing is a File of
// this class.
PlatformFile* CoreFiles::CreateBeside(const char* /*destination: known at Commit*/) {
  File* file = new File;
  open_.insert(file);
  return reinterpret_cast<PlatformFile*>(file);
}

// Appends to what is already there, so the calls must come in file order. The answer is true
// whenever it returns; running out of memory shows as an exception from the vector, not as false.
bool CoreFiles::Write(PlatformFile* handle, const void* bytes, size_t count) {
  File* file = Mine(handle);
  const auto* from = static_cast<const uint8_t*>(bytes);
  file->written.insert(file->written.end(), from, from + count);
  return true;
}

// Ends the file, after which the handle is no longer valid. True means that the bytes wait in
// written_ for Take, not that they are on disk.
bool CoreFiles::Commit(PlatformFile* handle, const char* destination) {
  File* file = Mine(handle);
  // A later commit to the same destination replaces the earlier bytes. The move has to come before
  // the delete below, which destroys the File that holds them.
  written_[destination] = std::move(file->written);
  open_.erase(file);
  delete file;
  return true;
}

// The other way to end a write: the gathered bytes go with the File, and written_ is left alone,
// so an earlier commit to the same destination can still be taken.
void CoreFiles::Discard(PlatformFile* handle) {
  File* file = Mine(handle);
  open_.erase(file);
  delete file;
}

}  // namespace fr::tools
