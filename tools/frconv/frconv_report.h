// What frconv's commands say: every line through here, so that each reads the same way, with
// the user's file names shown safely (control characters escaped) and on Windows in the ANSI
// code page of the console (names are UTF-8 inside frconv.exe).
#pragma once

#include <cstdio>
#include <string>

namespace fr::tools {

constexpr int EXIT_FAILED = 1;  // a file was refused or could not be made
constexpr int EXIT_USAGE = 2;

void Print(FILE* stream, const std::string& text, bool keepLineFeeds = false);
// `text` in the user's language, line by line (texts.h).
std::string Said(const std::string& text);
// "frconv: NAME: REASON" on standard error.
void Fail(const std::string& name, const std::string& reason);
void Warn(const std::string& name, const std::string& text);
// A usage error, with the hint to --help; returns EXIT_USAGE.
int UsageError(const std::string& reason);

}  // namespace fr::tools
