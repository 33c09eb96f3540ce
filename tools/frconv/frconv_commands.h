// What frconv's commands share: the options of the converting commands, how a run reads its
// inputs and reports what it made, and the roles its files play in a refusal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frconv_options.h"
#include "run_files.h"

namespace fr::tools {

struct Common {
  std::string output;
  std::string outputDir;
  bool quiet = false;
  bool verbose = false;
  bool force = false;  // decode: replace an existing picture
  bool outputDirGiven = false;
  std::string name;  // palette: --name
};

inline constexpr char STANDARD_STREAM[] = "-";
inline constexpr char STANDARD_INPUT_NAME[] = "(standard input)";

// The roles of the files, as the refusals name them.
inline constexpr char ROLE_PICTURE[] = "the picture";
inline constexpr char ROLE_FR_FILE[] = "the FR file";
inline constexpr char ROLE_PALETTE_FILE[] = "the palette file";
inline constexpr char ROLE_TEMPLATE[] = "the template";
inline constexpr char ROLE_FR_OUTPUT[] = "the FR output";
inline constexpr char ROLE_HEADER_OUTPUT[] = "the C header output";
inline constexpr char ROLE_PALETTE_OUTPUT[] = "the palette output";
inline constexpr char ROLE_PICTURE_OUTPUT[] = "the picture output";

std::string ShownName(const std::string& input);
// What -v says, on standard error so that it never mixes with output sent to standard output.
void Note(const Common& common, const std::string& name, const std::string& text);
// The summary of a file made: on standard output, unless that carries a file itself.
void Report(const Common& common, bool toStandardError, const std::string& text);
// A picture or FR file, or standard input for "-", within the input cap.
bool ReadInput(const std::string& input, std::vector<uint8_t>& bytes, std::string& error);
bool WriteStandardOutput(const std::vector<uint8_t>& bytes, std::string& error);
// -d DIR is made when missing, with the folders above it, when the first file goes into it.
bool MakeOutputDir(const std::string& dir, std::string& error);
// The usage errors that the inputs and the output options share; empty when there is none.
// `inputs` names what the command takes ("FR file"), `inputNoun` one of them ("file").
std::string InputsProblem(const std::string& command, const char* inputs, const char* inputNoun,
                          const Common& common, const std::vector<std::string>& names);
// The options that the converting commands share: --output, --quiet, --verbose, and with
// `outputDir` --output-dir.
std::vector<Option> CommonOptions(Common& common, bool outputDir = true);
// The name of the arrays in a C header or a palette for game code: --name, else the file
// name without folder and extension made a C identifier, with a word when it had to change.
std::string NameForCode(const std::string& path, const std::string& given,
                        const std::string& shownName);
// --name: the name of the arrays, which must be a C identifier; "" or the usage error.
std::string TakeCName(const std::string& command, const char* value, std::string& name);
// Inputs of a command, added before any of its outputs is planned.
void AddInputs(RunFiles& files, const char* role, const std::vector<std::string>& inputs);
// The operands after the options.
std::vector<std::string> InputsOf(int argc, char** argv);

// The commands, each given its own command line (argv[0] the command's name).
int RunEncode(int argc, char** argv);
int RunDecode(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunPalette(int argc, char** argv);

}  // namespace fr::tools
