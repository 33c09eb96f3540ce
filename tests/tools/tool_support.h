// What the tools' native tests share: running frconv as a user runs it, and the table of
// pictures, choices and the exact bytes that both tools must write.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fr::tooltest {

// The files of a test, as every tools test names them.
using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct RunResult {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs frconv with `arguments` in the folder `workingDir`, standard input holding `input`.
RunResult RunFrconv(const std::vector<std::string>& arguments, const std::string& workingDir,
                    const std::vector<uint8_t>& input = {});

// A command line that frconv refuses as a usage error, and the first line it says so in.
struct UsageErrorRow {
  std::vector<std::string> arguments;
  const char* message;
};

// Each row's command, run in `dir`, ends with status 2 and the row's message; run again in
// Japanese, every message it says is in the catalogue.
void ExpectUsageErrors(const std::vector<UsageErrorRow>& rows, const TempDir& dir);

// frconv running beside the test, such as `frconv listen`.
class BackgroundFrconv {
 public:
  BackgroundFrconv(const std::vector<std::string>& arguments, const std::string& workingDir);
  ~BackgroundFrconv();  // stops it if it still runs
  // Waits up to `waitMs` for it to end by itself; SIGTERM after that.
  RunResult Finish(int waitMs);
  int pid() const { return pid_; }

 private:
  std::string outPath_, errPath_;
  int pid_ = -1;
};

struct EncodeCase {
  std::string name;
  std::string stem;    // pictures/STEM.* and pictures/STEM-*.*
  std::string choice;  // as frhost --choose takes it
  bool text = false;   // C source, compared as text
  std::vector<uint8_t> expected;
};

// Test output names a case by its name alone.
inline void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }

// A picture as drawing programs export it, and what frconv makes of it (convert_cases.txt).
struct ConvertCase {
  std::string name;
  std::string stem;
  std::vector<std::string> options;
  std::string palette;  // as -v lists the entries
  std::string indices;  // one hex digit per pixel
  std::vector<uint8_t> expected;
};

inline void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.name; }

std::string ToolsTestDir();  // tests/tools in the source tree
std::string PicturesDir();
std::vector<EncodeCase> LoadEncodeCases();
std::vector<ConvertCase> LoadConvertCases();
// Every picture file of a stem.
std::vector<std::string> PicturesOf(const std::string& stem);

// frconv's options for a choice such as "4,packed" or "1,channel=G" or "0,csource".
std::vector<std::string> FrconvOptionsFor(const std::string& choice);

using fr::test::Hex;

// For `frconv listen`: waits up to five seconds for its ready file; connects to it on the
// loopback port 11000 (-1 when that fails); reads what it sends until it closes.
bool WaitForFile(const std::string& path);
int ConnectToListener();
std::string ReadUntilClosed(int fd);

}  // namespace fr::tooltest
