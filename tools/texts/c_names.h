// The names that C headers give their arrays, made from file names. A file name may hold
// anything a file system allows; a C name only letters, digits and underscores, and no digit
// first. The plug-ins keep the file's own bytes; the tools make a name that compiles.
#pragma once

#include <string>

namespace fr::tools {

// Whether `name` is a C identifier (ASCII letters, digits and _, not beginning with a digit).
bool IsCName(const std::string& name);

// `base` (a file name without folder and extension, UTF-8) as a C identifier: every character
// that cannot be in one becomes _, a digit first gets _ before it, and nothing at all is
// "picture". A C identifier is returned as it is.
std::string CNameOf(const std::string& base);

}  // namespace fr::tools
