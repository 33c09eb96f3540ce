// frconv: palette pictures to WonderWitch FR files and back, on the plug-ins' own core, so
// that what it writes is byte for byte what frsave.dll writes for the same choices.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "c_names.h"
#include "frconv_commands.h"
#include "frconv_report.h"
#include "tool_files.h"
#include "tool_paths.h"

namespace fr::tools {

std::string ShownName(const std::string& input) {
  return input == STANDARD_STREAM ? STANDARD_INPUT_NAME : input;
}

// What -v says, on standard error so that it never mixes with output sent to standard output.
void Note(const Common& common, const std::string& name, const std::string& text) {
  if (common.verbose) Fail(name, text);
}

// The summary of a file made: on standard output, unless that carries a file itself.
void Report(const Common& common, bool toStandardError, const std::string& text) {
  if (!common.quiet) Print(toStandardError ? stderr : stdout, Said(text), true);
}

bool ReadInput(const std::string& input, std::vector<uint8_t>& bytes, std::string& error) {
  return input == STANDARD_STREAM ? ReadStandardInput(PICTURE_FILE_LIMIT, bytes, error)
                                  : ReadWholeFile(input, PICTURE_FILE_LIMIT, bytes, error);
}

bool WriteStandardOutput(const std::vector<uint8_t>& bytes, std::string& error) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0)
    return true;
  error = std::string("cannot write standard output: ") + std::strerror(errno);
  return false;
}

// -d DIR is made when missing, with the folders above it, when the first file goes into it.
bool MakeOutputDir(const std::string& dir, std::string& error) {
  if (dir.empty()) return true;
  if (!MakeFolders(dir, error)) {
    error = "cannot make the output folder " + dir + ": " + error;
    return false;
  }
  return true;
}

// The usage errors that the inputs and the output options share; empty when there is none.
// `inputs` names what the command takes ("FR file"), `inputNoun` one of them ("file").
std::string InputsProblem(const std::string& command, const char* inputs, const char* inputNoun,
                          const Common& common, const std::vector<std::string>& names) {
  if (names.empty()) return command + ": no " + inputs + " given";
  if (!common.output.empty() && !common.outputDir.empty())
    return command + ": --output and --output-dir exclude each other";
  if (!common.output.empty() && names.size() > 1)
    return command + ": --output takes one " + inputNoun + " only";
  int fromStandardInput = 0;
  for (const std::string& name : names) fromStandardInput += name == STANDARD_STREAM;
  if (fromStandardInput > 0 && names.size() > 1)
    return command + ": standard input (-) can only be the one input";
  if (fromStandardInput > 0 && common.output.empty() && command != "info" && command != "palette")
    return command + ": reading standard input needs --output (a file, or - for standard output)";
  if (common.outputDirGiven && common.outputDir.empty())
    return command + ": --output-dir needs a folder name";
  return "";
}

std::vector<Option> CommonOptions(Common& common, bool outputDir) {
  std::vector<Option> options = {Text("output", 'o', common.output),
                                 Flag("quiet", 'q', common.quiet),
                                 Flag("verbose", 'v', common.verbose)};
  if (outputDir)
    options.push_back({"output-dir", 'd', true, [&common](const char* value) {
                         common.outputDir = value;
                         common.outputDirGiven = true;
                         return std::string();
                       }});
  return options;
}

// The name of the arrays in a C header or a palette for game code: --name, else the file
// name without folder and extension made a C identifier, with a word when it had to change.
std::string NameForCode(const std::string& path, const std::string& given,
                        const std::string& shownName) {
  if (!given.empty()) return given;
  if (path == STANDARD_STREAM) return "picture";
  const std::string base = BaseNameOf(path);
  const std::string name = CNameOf(base);
  if (name != base)
    Warn(shownName, "\"" + base + "\" is no C name; the arrays are called " + name +
                        " (--name gives another)");
  return name;
}

std::string TakeCName(const std::string& command, const char* value, std::string& name) {
  name = value;
  if (IsCName(name)) return "";
  return command + ": --name " + name +
         ": a C name is letters, digits and _, not beginning with a digit";
}

// Inputs of a command, added before any of its outputs is planned.
void AddInputs(RunFiles& files, const char* role, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) files.AddInput(role, input);
}

std::vector<std::string> InputsOf(int argc, char** argv) {
  return std::vector<std::string>(argv + optind, argv + argc);
}

}  // namespace fr::tools
