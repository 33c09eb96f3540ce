// The tools' paths, cut and joined by the core's path rules for the platform they run on
// (ToolPathRules): / alone on POSIX; drive letters, \ and /, and Shift-JIS characters kept
// whole on Windows. Paths of any length: the limit of 259 bytes is the core's alone.
#pragma once

#include <string>

namespace fr::tools {

// The drive and folder of `path`, its last separator included; empty for a bare name.
std::string FolderOf(const std::string& path);
// The name without drive, folder and extension.
std::string BaseNameOf(const std::string& path);
// The extension, its dot included; empty when there is none.
std::string ExtensionOf(const std::string& path);
// `name` in `folder`, with a separator between them unless the folder ends in one or is empty.
std::string JoinFolder(const std::string& folder, const std::string& name);
// `input` with its extension replaced by `extension` (dot included), in `outputDir` when one
// is given, else beside the input.
std::string OutputPath(const std::string& input, const std::string& extension,
                       const std::string& outputDir);

}  // namespace fr::tools
