/*
 * Runs the frconv program as a child process for the tests and reads the tables of cases they work
 * through. Each run gets its standard streams from files, so the parent can wait for the child
 * first and read its output afterwards without a full pipe blocking either side. A run is either
 * waited for at once or kept in the background, as the listener tests need, and then ended by
 * Finish or by the destructor. Children inherit this process's environment, which is how the
 * language is chosen for them.
 */
#include "tool_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "test_support.h"

extern char** environ;

namespace fr::tooltest {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the rest of the stream as hex bytes, each with an optional decimal repeat count: "FF*3 0A"
// gives FF FF FF 0A.
std::vector<uint8_t> ParseHex(std::istringstream& fields) {
  std::vector<uint8_t> bytes;
  std::string token;
  while (fields >> token) {
    const size_t star = token.find('*');
    const uint8_t value = static_cast<uint8_t>(std::stoul(token.substr(0, star), nullptr, 16));
    const size_t count = star == std::string::npos ? 1 : std::stoul(token.substr(star + 1));
    bytes.insert(bytes.end(), count, value);
  }
  return bytes;
}

// Undoes the escapes \r, \n and \t; a backslash before another character gives that character, and
// one at the very end stays a backslash.
std::vector<uint8_t> ParseText(const std::string& escaped) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\' || i + 1 == escaped.size()) {
      bytes.push_back(static_cast<uint8_t>(escaped[i]));
      continue;
    }
    const char c = escaped[++i];
    bytes.push_back(c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : static_cast<uint8_t>(c));
  }
  return bytes;
}

}  // namespace

namespace {

// Starts frconv and returns its process id, which the caller must wait for. Without an inPath the
// child reads end of file at once.
int Spawn(const std::vector<std::string>& arguments, const std::string& workingDir,
          const std::string& outPath, const std::string& errPath,
          const std::string& inPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Actions run in the order they were added, so the three files above are opened before the
  // folder changes and workingDir does not affect their paths.
  posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  std::vector<std::string> all = {FRCONV_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must not grow or change from here until
  // the spawn.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = posix_spawn(&child, FRCONV_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, and 0 for success.
  if (failed != 0) throw std::runtime_error("cannot start frconv");
  return child;
}

// A child ended by a signal gives -1, which no normal exit can, as exit statuses are 0 to 255.
int ExitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string CaptureFolder() {
  // An array and not a pointer to a literal, because mkdtemp writes the folder's name over the
  // X's.
  char pattern[] = "/tmp/frconv-run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

RunResult RunFrconv(const std::vector<std::string>& arguments, const std::string& workingDir,
                    const std::vector<uint8_t>& input) {
  test::TempDir capture;
  const std::string outPath = capture.Path("out"), errPath = capture.Path("err");
  const std::string inPath = capture.Path("in");
  test::WriteFileBytes(inPath, input);
  const int child = Spawn(arguments, workingDir, outPath, errPath, inPath);
  int status = 0;
  waitpid(child, &status, 0);
  return RunResult{ExitStatusOf(status), Slurp(outPath), Slurp(errPath)};
}

BackgroundFrconv::BackgroundFrconv(const std::vector<std::string>& arguments,
                                   const std::string& workingDir) {
  const std::string folder = CaptureFolder();
  outPath_ = folder + "/out";
  errPath_ = folder + "/err";
  pid_ = Spawn(arguments, workingDir, outPath_, errPath_);
}

BackgroundFrconv::~BackgroundFrconv() {
  // Finish sets pid_ to -1, so a child is stopped here only when the test did not finish it
  // itself.
  if (pid_ > 0) Finish(0);
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(outPath_).parent_path(), ignored);
}

// Polls every 10 ms and sends SIGTERM once waitMs is used up: 25 ends the child at the fourth
// look, after about 30 ms, and 0 after a single look. The status is then -1 unless the child
// handles the signal and exits by itself.
RunResult BackgroundFrconv::Finish(int waitMs) {
  int status = 0;
  for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= waitMs) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(10000);
  }
  pid_ = -1;
  return RunResult{ExitStatusOf(status), Slurp(outPath_), Slurp(errPath_)};
}

std::string ToolsTestDir() { return FR_TOOLS_TEST_DIR; }
std::string PicturesDir() { return ToolsTestDir() + "/pictures"; }

namespace {

// The lines of a case file beside the tests, without blank lines and # comments.
std::vector<std::string> CaseLines(const std::string& fileName) {
  std::ifstream in(ToolsTestDir() + "/" + fileName);
  if (!in) throw std::runtime_error("cannot read " + fileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<EncodeCase> LoadEncodeCases() {
  std::vector<EncodeCase> cases;
  for (const std::string& line : CaseLines("encode_cases.txt")) {
    std::istringstream fields(line);
    EncodeCase c;
    std::string kind;
    fields >> c.name >> c.stem >> c.choice >> kind;
    if (kind == "hex") {
      c.expected = ParseHex(fields);
    } else if (kind == "text") {
      std::string rest;
      // std::ws drops the blanks before the text, so a text that begins with a blank has to write
      // it as a backslash and a blank.
      std::getline(fields >> std::ws, rest);
      c.text = true;
      c.expected = ParseText(rest);
    } else {
      throw std::runtime_error("bad line in encode_cases.txt: " + line);
    }
    cases.push_back(c);
  }
  return cases;
}

std::vector<ConvertCase> LoadConvertCases() {
  std::vector<ConvertCase> cases;
  for (const std::string& line : CaseLines("convert_cases.txt")) {
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '|');) {
      const size_t start = field.find_first_not_of(' ');
      const size_t end = field.find_last_not_of(' ');
      fields.push_back(start == std::string::npos ? "" : field.substr(start, end - start + 1));
    }
    // getline yields no field after a final '|', so an empty last column needs at least one blank
    // behind the bar to count as the sixth.
    if (fields.size() != 6) throw std::runtime_error("bad line in convert_cases.txt: " + line);
    ConvertCase c{fields[0], fields[1], {}, fields[3], fields[4], {}};
    std::istringstream options(fields[2]);
    for (std::string option; options >> option;)
      if (option != "-") c.options.push_back(option);
    std::istringstream hex(fields[5]);
    c.expected = ParseHex(hex);
    cases.push_back(c);
  }
  return cases;
}

std::vector<std::string> PicturesOf(const std::string& stem) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(PicturesDir())) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 tests for a prefix: the stem "cat" takes cat.png and cat-8.bmp but not
    // cat2.png.
    if (name.rfind(stem + ".", 0) == 0 || name.rfind(stem + "-", 0) == 0)
      paths.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting keeps runs alike.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Turns a case's choice into options, the mode number first: "6,packed,channel=r" becomes --mode 7
// --channel r.
std::vector<std::string> FrconvOptionsFor(const std::string& choice) {
  std::vector<std::string> options;
  std::istringstream parts(choice);
  std::string part;
  int mode = -1;
  bool packed = false;
  while (std::getline(parts, part, ',')) {
    if (mode < 0)
      mode = std::stoi(part);
    else if (part == "packed")
      packed = true;
    else if (part == "csource")
      options.push_back("--c-source");
    else if (part.rfind("channel=", 0) == 0)
      options.insert(options.end(), {"--channel", part.substr(8)});
    else
      throw std::runtime_error("bad choice " + choice);
  }
  // Packed is the lowest bit of the mode, so 6 becomes 7 and an odd mode stays as it is.
  if (packed) mode |= 1;
  options.insert(options.begin(), {"--mode", std::to_string(mode)});
  return options;
}


// Gives up after 500 looks 10 ms apart, about 5 seconds.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (test::FileExists(path)) return true;
    usleep(10000);
  }
  return false;
}

// Returns a connected socket that the caller must close, or -1 when nothing accepts on the port.
int ConnectToListener() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(11000);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string ReadUntilClosed(int fd) {
  std::string reply;
  char buffer[256];
  // recv gives 0 when the other side closes and -1 on an error; both end the reply.
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    reply.append(buffer, size_t(got));
  return reply;
}

void ExpectUsageErrors(const std::vector<UsageErrorRow>& rows, const TempDir& dir) {
  for (const UsageErrorRow& row : rows) {
    const RunResult run = RunFrconv(row.arguments, dir.path());
    EXPECT_EQ(run.status, 2) << row.message;
    // The message must include its line end. If stderr has none, npos + 1 wraps to 0 and the empty
    // text fails the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.message);
  }
  TempDir logs;
  const std::string untranslated = logs.Path("untranslated");
  // Spawn hands on environ, so these settings reach the second round of runs.
  setenv("FRCONV_LANG", "ja", 1);
  setenv("FRCONV_UNTRANSLATED_LOG", untranslated.c_str(), 1);
  for (const UsageErrorRow& row : rows) EXPECT_EQ(RunFrconv(row.arguments, dir.path()).status, 2);
  setenv("FRCONV_LANG", "en", 1);
  unsetenv("FRCONV_UNTRANSLATED_LOG");
  // The log's mere existence is the failure; its content is shown to tell which messages lack
  // Japanese.
  if (FileExists(untranslated)) {
    const std::vector<uint8_t> log = ReadFileBytes(untranslated);
    ADD_FAILURE() << "said in English only:\n" << std::string(log.begin(), log.end());
  }
}

}  // namespace fr::tooltest
