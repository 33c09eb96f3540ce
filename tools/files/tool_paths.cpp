/*
 * Cuts a path at the offsets that LocatePathParts finds and joins pieces into new paths. SpansOf
 * applies the platform's rules to each cut, so folder, base name and extension add up to the whole
 * path again; OutputPath relies on this to swap the extension.
 */
#include "tool_paths.h"

#include "sjis_path.h"
#include "tool_files.h"

namespace fr::tools {
namespace {

PathSpans SpansOf(const std::string& path) {
  return LocatePathParts(path.c_str(), path.size(), ToolPathRules());
}

}  // namespace

std::string FolderOf(const std::string& path) { return path.substr(0, SpansOf(path).baseStart); }

std::string BaseNameOf(const std::string& path) {
  const PathSpans spans = SpansOf(path);
  return path.substr(spans.baseStart, spans.extensionStart - spans.baseStart);
}

std::string ExtensionOf(const std::string& path) {
  return path.substr(SpansOf(path).extensionStart);
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  const PathRules rules = ToolPathRules();
  // With an empty folder, a separator would turn `a.fr` into a path from the root.
  if (folder.empty() || EndsInPathSeparator(folder.c_str(), folder.size(), rules))
    return folder + name;
  // A drive alone ("Z:") means that drive's current folder, as it does to Windows.
  if (rules != PathRules::PosixBytes && folder.size() == 2 &&
      LocatePathParts(folder.c_str(), folder.size(), rules).folderStart == 2)
    return folder + name;
  return folder + (rules == PathRules::PosixBytes ? "/" : "\\") + name;
}

std::string OutputPath(const std::string& input, const std::string& extension,
                       const std::string& outputDir) {
  const PathSpans spans = SpansOf(input);
  // `in\a.bmp` with the extension `.fr` gives the base `a`, then `in\a.fr`, or `out\a.fr` when
  // outputDir is `out`.
  const std::string base = input.substr(spans.baseStart, spans.extensionStart - spans.baseStart);
  const std::string folder = outputDir.empty() ? input.substr(0, spans.baseStart) : outputDir;
  return JoinFolder(folder, base + extension);
}

}  // namespace fr::tools
