/*
 * Decides which destinations a run may write and hands the accepted ones to ReplaceDestinations.
 * Inputs must be added first, since Plan compares a destination only with what is recorded by
 * then. An accepted output waits in planned_ with the facts found about it; WriteAll delivers it,
 * and Settle moves it to written_, where it still blocks later plans, while Abandon forgets it.
 * Where the folder exists, files are compared by the identity of folder and file, so that two
 * spellings of one path still clash.
 */
#include "run_files.h"

namespace fr::tools {
namespace {

const char* KindText(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return "a folder";
    case FileKind::Device: return "a device";
    case FileKind::Pipe: return "a named pipe";
    case FileKind::Socket: return "a socket";
    default: return "something else";
  }
}

// Missing files all carry inode 0, so without the kind test any two of them would count as one
// file. With a device unknown, inode 7 here and inode 7 there are taken as the same file, which
// errs towards a refusal.
bool SameFile(const PathFacts& a, const PathFacts& b) {
  return a.kind != FileKind::Missing && b.kind != FileKind::Missing && a.inode == b.inode &&
         (a.device == b.device || !a.deviceKnown || !b.deviceKnown);
}

// Catches two outputs that do not exist yet and so have no inode of their own: out/a.png and
// ./out/a.png share the folder's identity and the leaf.
bool SamePlace(const PathFacts& a, const PathFacts& b) {
  // A missing folder leaves its device and inode at 0, so new1/a.png and new2/a.png would look
  // like one place; the spelling decides instead.
  if (a.folderMissing || b.folderMissing)
    return a.folderMissing && b.folderMissing && a.spelled == b.spelled;
  return a.folderDevice == b.folderDevice && a.folderInode == b.folderInode && a.leaf == b.leaf;
}

std::string FolderMissing(const std::string& path) {
  return "cannot write " + path + ": its folder does not exist; nothing written";
}

}  // namespace

bool StillAsPlanned(const std::string& path, const PathFacts& now, const PathFacts& planned,
                    std::string& error) {
  if (now.folderMissing) {
    error = FolderMissing(path);
    return false;
  }
  const bool fileOrNothing = now.kind == FileKind::Missing || now.kind == FileKind::Regular;
  // A folder made since the plan has no identity to compare with.
  const bool sameFolder = planned.folderMissing || (now.folderDevice == planned.folderDevice &&
                                                    now.folderInode == planned.folderInode);
  // The leaf is the name after links are followed, so a link that now leads to another name in the
  // same folder is caught here too.
  if (fileOrNothing && !now.readOnly && now.leaf == planned.leaf && sameFolder) return true;
  error = ChangedWhileRunning(path);
  return false;
}

std::string ChangedWhileRunning(const std::string& path) {
  return path + " changed while frconv ran (a link, a pipe or a folder is there now, or it is "
                "read-only); nothing written";
}

void RunFiles::AddInput(const std::string& role, const std::string& path) {
  Known input{role, path, "", {}, path == "-"};
  // What cannot be identified cannot be written over either: the plan finds no clash.
  if (LookAtInput(path, input.facts)) inputs_.push_back(input);
}

// SamePlace finds outputs not yet made, SameFile finds hard links under another name. The pointer
// leads into written_ or planned_ and holds only until that list changes.
const RunFiles::Known* RunFiles::Clash(const PathFacts& facts) const {
  for (const std::vector<Known>* outputs : {&written_, &planned_})
    for (const Known& output : *outputs)
      if (SamePlace(facts, output.facts) || SameFile(facts, output.facts)) return &output;
  return nullptr;
}

// The clashes are tested before mayReplace is looked at, so that permission to replace a file
// never extends to an input or another output. A refusal adds nothing, but earlier plans stay
// until Abandon.
bool RunFiles::Plan(const std::string& role, const std::string& path, const std::string& owner,
                    bool mayReplace, bool folderMayBeMade, std::string& error,
                    std::string& warning) {
  warning.clear();
  const std::string named = role + " " + path;
  PathFacts facts;
  if (!LookAtDestination(path, facts, error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  // Tested before the missing folder, because a link into a folder that does not exist sets both
  // flags and the link is the more useful reason.
  if (facts.danglingLink) {
    error = path + " is a symbolic link to a file that does not exist; nothing written";
    return false;
  }
  if (facts.folderMissing && !folderMayBeMade) {
    error = FolderMissing(path);
    return false;
  }
  for (const Known& input : inputs_) {
    if (!SameFile(facts, input.facts)) continue;
    error = named + " is " +
            (input.standardInput ? std::string("standard input")
                                 : input.role + " " + input.path) +
            "; frconv never writes over its inputs (choose another output with -o)";
    return false;
  }
  if (const Known* other = Clash(facts)) {
    // The other output is named by its path within one owner, and by its owner otherwise: if a.bmp
    // and b.bmp both lead to out.png, the second refusal says "of a.bmp".
    error = named + " is " + other->role + " " +
            (other->owner.empty() || other->owner == owner ? other->path : "of " + other->owner) +
            " too; nothing written";
    return false;
  }
  if (facts.kind != FileKind::Missing && facts.kind != FileKind::Regular) {
    error = "cannot write " + path + ": it is not a regular file but " + KindText(facts.kind) +
            "; nothing written";
    return false;
  }
  if (facts.kind == FileKind::Regular && facts.readOnly) {
    error = "cannot write " + path + ": it is read-only; nothing written";
    return false;
  }
  if (facts.kind == FileKind::Regular && !mayReplace) {
    error = path + " already exists (--force replaces it)";
    return false;
  }
  // Replacing keeps the destination whole at every moment but gives it a new file.
  if (facts.kind == FileKind::Regular && facts.links > 1)
    warning = path + " has " + std::to_string(facts.links - 1) +
              " other hard link(s); the new file replaces this name only, the others keep "
              "the old content";
  // These facts are what StillAsPlanned later holds the destination against.
  planned_.push_back(Known{role, path, owner, facts, false});
  return true;
}

void RunFiles::Abandon() { planned_.clear(); }

bool RunFiles::Write(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error) {
  return WriteAll({{path, &bytes}}, error);
}

bool RunFiles::WriteAll(
    const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& outputs,
    std::string& error) {
  std::vector<Delivery> deliveries;
  // Both lists point into planned_, which must not grow or shrink until this method returns.
  std::vector<Known*> known;
  for (const auto& [path, bytes] : outputs) {
    Known* planned = nullptr;
    for (Known& output : planned_)
      if (output.path == path) planned = &output;
    // Every path is looked up before the first write, so one that was never planned leaves all
    // destinations untouched. The text must equal the path given to Plan.
    if (planned == nullptr) {
      error = "internal error: " + path + " was not planned";
      return false;
    }
    deliveries.push_back({path, &planned->facts, bytes});
    known.push_back(planned);
  }
  if (!ReplaceDestinations(deliveries, error)) return false;
  // As they are now, for the plans that follow: new files, in folders that may be new.
  for (Known* output : known) {
    // The new files are already in place, so a failed look does not fail the write; the facts from
    // the plan are then kept.
    PathFacts now;
    std::string ignored;
    if (LookAtDestination(output->path, now, ignored)) output->facts = now;
  }
  return true;
}

// Takes over everything in planned_, so it belongs after the last write of a group.
void RunFiles::Settle() {
  written_.insert(written_.end(), planned_.begin(), planned_.end());
  planned_.clear();
}

}  // namespace fr::tools
