// The files of one run of a tool: every input it reads and every output it writes. One place
// decides whether a destination may be written, against every input of the run (standard
// input included), every output already written and every other output planned beside it,
// and the write then checks again, on the folder it writes into, that the destination is
// still what was planned.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fr::tools {

enum class FileKind : uint8_t { Missing, Regular, Folder, Device, Pipe, Socket, Other };

// What a path names, as a write to it would find it: symbolic links followed to the file they
// lead to, as cp writes through them.
struct PathFacts {
  FileKind kind = FileKind::Missing;
  // Where the name lives: the folder it is in and its last name there. Two paths with the
  // same place are one destination, however they are spelled.
  uint64_t folderDevice = 0;
  uint64_t folderInode = 0;
  std::string leaf;
  // Set when the folder does not exist yet (an output folder to be made): the place is then
  // known only by the path as given.
  bool folderMissing = false;
  std::string spelled;
  // The file's own identity, when there is one. Some handles tell the file but not the
  // volume it is on (standard input under Wine): the file number then stands alone.
  uint64_t device = 0;
  uint64_t inode = 0;
  bool deviceKnown = true;
  unsigned links = 0;
  bool readOnly = false;
  bool danglingLink = false;  // a symbolic link to nothing
};

// The platform's answers. LookAtDestination is false with the reason when the path cannot be
// looked at (a folder of it that is no folder, a loop of links, no permission); a missing file
// or a missing folder is an answer, not a failure. LookAtInput is false when there is nothing
// to identify; "-" is standard input, by its descriptor.
bool LookAtDestination(const std::string& path, PathFacts& facts, std::string& error);
bool LookAtInput(const std::string& path, PathFacts& facts);

// Whether `path`, looked at again just before it is written (`now`), still leads where it was
// planned to: the same folder and name, holding nothing or a regular file that may be written
// (another writer's new file is replaced as the planned one would be). False with the refusal.
bool StillAsPlanned(const std::string& path, const PathFacts& now, const PathFacts& planned,
                    std::string& error);
// The refusal of a destination that became something else while the run went on.
std::string ChangedWhileRunning(const std::string& path);

struct Delivery {
  std::string path;
  const PathFacts* planned;
  const std::vector<uint8_t>* bytes;
};
// Writes each delivery's `bytes` as the whole new content of its `path`, planned with
// `planned`, in one replacement: a new file in the planned folder, moved over the planned name
// only while that holds nothing or a regular file. A destination that changed kind in between
// (a link, a pipe, a folder now) or now leads elsewhere is refused and left as it is. Every
// file is written in full beside its destination before any is moved into its place: a failure
// to write one leaves every destination as it was. False with the reason.
bool ReplaceDestinations(const std::vector<Delivery>& deliveries, std::string& error);

class RunFiles {
 public:
  // An input of the run, under the role the messages give it ("the picture"). Every input of
  // a command is added before its first output is planned.
  void AddInput(const std::string& role, const std::string& path);

  // Checks that `path` may be written as `role` (for `owner`, the input it comes from, when
  // there are several) and plans it; false with the refusal in `error`. `mayReplace` allows an
  // existing file; `folderMayBeMade` allows a folder that does not exist yet.
  bool Plan(const std::string& role, const std::string& path, const std::string& owner,
            bool mayReplace, bool folderMayBeMade, std::string& error, std::string& warning);
  // Forgets the outputs planned since the last Settle, when one of them was refused.
  void Abandon();
  // Writes the planned output at `path`; false with the reason.
  bool Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
  // Writes several planned outputs, each in full before any takes its place.
  bool WriteAll(const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& outputs,
                std::string& error);
  // The planned outputs are written: later plans compare with them as they are now.
  void Settle();

 private:
  struct Known {
    std::string role;
    std::string path;
    std::string owner;
    PathFacts facts;
    bool standardInput = false;
  };
  const Known* Clash(const PathFacts& facts) const;
  std::vector<Known> inputs_;
  std::vector<Known> written_;
  std::vector<Known> planned_;
};

}  // namespace fr::tools
