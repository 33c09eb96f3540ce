// frconv: palette pictures to WonderWitch FR files and back, on the plug-ins' own core, so
// that what it writes is byte for byte what frsave.dll writes for the same choices.
#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "csource.h"
#include "decode.h"
#include "encode.h"
#include "fr_report.h"
#include "frconv.h"
#include "frconv_report.h"
#include "host_picture.h"
#include "load_remarks.h"
#include "palette_files.h"
#include "palette_mapping.h"
#include "palette_out.h"
#include "png_codec.h"
#include "screen_command.h"
#include "sstp_listener.h"
#include "run_files.h"
#include "c_names.h"
#include "core_files.h"
#include "shown_text.h"
#include "tool_files.h"
#include "tool_paths.h"

#ifndef FR_VERSION
#define FR_VERSION "unknown"
#endif

namespace fr::tools {
namespace {


// The mascot stand-in is for Linux only: frconv.exe neither lists nor explains it.
#ifdef _WIN32
#define LISTEN_USAGE ""
#define LISTEN_HELP ""
#define LISTEN_EXIT ""
#else
#define LISTEN_USAGE \
  "       frconv listen [OPTIONS]              show mascot remarks sent to port 11000\n"
#define LISTEN_HELP                                                                      \
  "listen: answers every SSTP request on 127.0.0.1 with \"SSTP/1.0 200 OK\" and shows the\n" \
  "remark in UTF-8, until interrupted. Exits with 3 when the port is taken.\n"           \
  "  -p, --port N         port (default 11000)\n"                                         \
  "  -r, --raw            show the script as it came, SakuraScript tags and all\n"         \
  "  -n, --count N        stop after N remarks\n"                                         \
  "      --ready-file F   write the listener's process id to F once it listens\n"         \
  "\n"
#define LISTEN_EXIT ", 3 the port of listen is taken"
#endif

const char USAGE[] =
    "Usage: frconv encode [OPTIONS] PICTURE...   a PNG or BMP picture to FR (or a C header)\n"
    "       frconv decode [OPTIONS] FILE.fr...   FR to a 256-colour PNG or BMP\n"
    "       frconv info [-q] FILE.fr...          an FR file's header and whether it is valid\n"
    "       frconv palette [OPTIONS] FILE.fr...  an FR file's palette for game code\n"
    "       frconv screen [OPTIONS] PICTURE...   WonderSwan tiles, maps and palettes\n"
    "       frconv render [OPTIONS] TILES MAP PALETTES  a screen back to a picture\n"
    LISTEN_USAGE
    "       frconv --help | --version\n";

const char HELP[] =
    "\n"
    "encode: each PICTURE (a palette, grey, RGB or RGBA PNG, or a BMP of 1 to 32 bits per\n"
    "pixel, RLE included; at most 2040 x 2040 pixels) is written as PICTURE.fr beside it.\n"
    "Each distinct colour becomes one palette entry, exactly; fully transparent pixels all\n"
    "become entry 0, then the colours follow in order of first appearance. Palette pictures\n"
    "keep their own indices (0 to 16).\n"
    "  -m, --mode MODE      FR mode: 0 two levels, 1 four greys, 2 three greys and\n"
    "                       transparent, 4 16 colours, 5 16 colours packed, 6 15 colours\n"
    "                       and transparent, 7 the same packed; or auto (default): grey\n"
    "                       modes only when every colour is grey, transparent modes when\n"
    "                       entry 0 is transparent, else the smallest that keeps the colours\n"
    "  -c, --channel R|G|B  colour component that gives the grey levels (modes 0-2;\n"
    "                       default R)\n"
    "  -C, --c-source       write a C header (.h) instead, laid out by the template file\n"
    "                       \"format\" that must stand in the output folder\n"
    "      --palette FILE   fix the order of the entries: a palette PNG, a GIMP palette\n"
    "                       (.gpl), an FR file of modes 4-7, or a text of #RRGGBB lines\n"
    "      --palette-out FILE  also write the palette for game code: FILE.h a C array,\n"
    "                       FILE.bin the raw little-endian bytes, - a C array to stdout\n"
    "      --name NAME      the name of the arrays in C (default: the file name, made a\n"
    "                       C name: my-sprite.v2 becomes my_sprite_v2, with a warning)\n"
    "  -o, --output FILE    the output file (one PICTURE only); - for standard output\n"
    "  -d, --output-dir DIR write the outputs into DIR, made if missing\n"
    "  -q, --quiet          say nothing on success\n"
    "  -v, --verbose        say what each step did: colours found, palette order, the mode\n"
    "                       chosen and why\n"
    "\n"
    "decode: each FILE.fr becomes FILE.png beside it, as frload.dll loads it: a 256-entry\n"
    "palette (entry 0 green and transparent in mode 2, transparent in modes 6 and 7), the\n"
    "size rounded up to whole 8 x 8 tiles.\n"
    "  -f, --format png|bmp output format (default: from --output's extension, else png)\n"
    "  -o, --output FILE    -d, --output-dir DIR    -q, --quiet    -v, --verbose    as for\n"
    "                       encode\n"
    "      --force          replace a picture that already exists (never an input)\n"
    "\n"
    "info: prints every header field, the expected and the actual length, and the verdict\n"
    "of the import. Exits with 1 when a file is not a valid FR file.\n"
    "  -q, --quiet          print nothing; only the exit status tells\n"
    "\n"
    "palette: the 16 colour words 0x0RGB (modes 4-7) or the four shade bytes (modes 0-2)\n"
    "of each FILE.fr, as a C array on standard output.\n"
    "  -o, --output FILE    FILE.h a C array, FILE.bin the raw little-endian bytes\n"
    "      --name NAME      -q, --quiet    -v, --verbose    as for encode\n"
    "\n"
    "A FILE or PICTURE of - is standard input (one input only, with --output).\n"
    "\n";

// After the help of screen and render.
const char HELP_END[] =
    LISTEN_HELP
    "Exit status: 0 done, 1 a file was refused or could not be written, 2 usage error" LISTEN_EXIT
    ".\n";

struct Common {
  std::string output;
  std::string outputDir;
  bool quiet = false;
  bool verbose = false;
  bool force = false;  // decode: replace an existing picture
  bool outputDirGiven = false;
  std::string name;  // palette: --name
};

const char STANDARD_STREAM[] = "-";
const char STANDARD_INPUT_NAME[] = "(standard input)";

std::string ShownName(const std::string& input) {
  return input == STANDARD_STREAM ? STANDARD_INPUT_NAME : input;
}

// What -v says, on standard error so that it never mixes with output sent to standard output.
void Note(const Common& common, const std::string& name, const std::string& text) {
  if (common.verbose) Fail(name, text);
}

// The summary of a file made: on standard output, unless that carries a file itself.
void Report(const Common& common, bool toStandardError, const std::string& text) {
  if (!common.quiet) Print(toStandardError ? stderr : stdout, text, true);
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

// The options that the converting commands share; false when `c` is none of them.
bool TakeCommonOption(int c, Common& common) {
  switch (c) {
    case 'o': common.output = optarg; return true;
    case 'd':
      common.outputDir = optarg;
      common.outputDirGiven = true;
      return true;
    case 'q': common.quiet = true; return true;
    case 'v': common.verbose = true; return true;
    default: return false;
  }
}

int UnknownOption(const std::string& command, char** argv) {
  return UsageError(command + ": unknown option or missing value: " + argv[optind - 1]);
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

// The roles of the files, as the refusals name them.
const char ROLE_PICTURE[] = "the picture";
const char ROLE_FR_FILE[] = "the FR file";
const char ROLE_PALETTE_FILE[] = "the palette file";
const char ROLE_TEMPLATE[] = "the template";
const char ROLE_FR_OUTPUT[] = "the FR output";
const char ROLE_HEADER_OUTPUT[] = "the C header output";
const char ROLE_PALETTE_OUTPUT[] = "the palette output";
const char ROLE_PICTURE_OUTPUT[] = "the picture output";

// Inputs of a command, added before any of its outputs is planned.
void AddInputs(RunFiles& files, const char* role, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) files.AddInput(role, input);
}

// ---- encode ----------------------------------------------------------------------------

struct EncodeChoice {
  int mode = MODE_AUTO;
  GreyChannel channel = GreyChannel::Red;
  bool cSource = false;
  std::string paletteFile;
  std::string paletteOut;
  std::string name;  // --name: the arrays' name in a C header or palette
};

std::string OfferedModes(uint8_t offered) {
  std::string modes;
  if (offered & OFFER_MONO2) modes += "0, ";
  if (offered & OFFER_GREY) modes += "1, 2, ";
  return modes + "4, 5, 6, 7";
}

std::string EncodeFailure(EncodeStatus status, const PalettePicture& picture,
                          const std::string& output, bool paletteGiven) {
  switch (status) {
    case EncodeStatus::PictureEmpty: return "the picture has no pixels";
    case EncodeStatus::PictureTooLarge:
      return "the picture is " + std::to_string(picture.width) + " x " +
             std::to_string(picture.height) +
             " pixels; FR pictures are at most " + std::to_string(FR_MAX_PIXELS_EACH_WAY) +
             " pixels (" + std::to_string(FR_MAX_TILES_EACH_WAY) + " tiles) each way";
    case EncodeStatus::IndexTooHigh:
      return "the picture uses palette index " + std::to_string(picture.HighestIndex()) +
             "; FR pictures use indices 0 to " + std::to_string(FIRST_REFUSED_INDEX - 1) +
             " only (move the colours in use to the start "
             "of the palette" + (paletteGiven ? std::string(")") : ", or give --palette)");
    case EncodeStatus::NoWorkMemory: return "out of memory";
    case EncodeStatus::CannotWrite: return "cannot write " + output;
    case EncodeStatus::TemplateMissing: {
      CSourcePaths paths{};
      ComposeCSourcePaths(output.c_str(), paths, ToolPathRules());
      const std::string folder = FolderOf(paths.templatePath);
      return "no \"format\" template in " +
             (folder.empty() ? std::string("the current folder") : folder) +
             " (C source is laid out by the \"format\" file beside the output)";
    }
    case EncodeStatus::PathTooLong:
      return "the output path is longer than " + std::to_string(PATH_LIMIT - 1) + " bytes";
    case EncodeStatus::BadRecordSize: return "internal error: bad record size";
    case EncodeStatus::Cancelled: return "cancelled";
    case EncodeStatus::Written: break;
  }
  return "failed";
}

// Decides the mode from what the core found in the picture (its highest index and the
// kinds it offers), as the plug-in's dialog does; refuses what the dialog would not offer.
class ConverterChoice : public SaveOptionsSource {
 public:
  ConverterChoice(const EncodeChoice& choice, const MappedPicture& mapped)
      : choice_(choice), mapped_(mapped) {}

  bool Choose(const SaveRequest& request, SaveOptions& options) override {
    if (!ChooseMode(choice_.mode, mapped_, request.highestIndex, choice_.channel, mode, refusal))
      return false;
    const ElementKind kind = ElementKindOf(mode.mode);
    const uint8_t needed = kind == ElementKind::Char    ? OFFER_MONO2
                           : kind == ElementKind::Short ? OFFER_GREY
                                                        : OFFER_COLOUR;
    if ((request.offeredKinds & needed) == 0) {
      refusal = "mode " + std::to_string(int(mode.mode)) +
                " is not offered for a picture using palette indices up to " +
                std::to_string(request.highestIndex) + " (modes offered: " +
                OfferedModes(request.offeredKinds) + ")";
      return false;
    }
    const unsigned bits = TraitsOf(mode.mode).bitsPerPixel;
    if (request.highestIndex >= (1u << bits))
      mode.warnings.push_back("mode " + std::to_string(int(mode.mode)) + " keeps the low " +
                              std::to_string(bits) + (bits == 1 ? " bit" : " bits") +
                              " of each index; index " + std::to_string(request.highestIndex) +
                              " and others above " + std::to_string((1u << bits) - 1) +
                              " change");
    options = OptionsFor(mode.mode, choice_.channel, choice_.cSource);
    return true;
  }

  ModeChoice mode;
  std::string refusal;

 private:
  const EncodeChoice& choice_;
  const MappedPicture& mapped_;
};

std::string PaletteList(const MappedPicture& mapped) {
  std::string list;
  for (size_t i = 0; i < mapped.picture.palette.size() && i < FR_PALETTE_ENTRIES; ++i) {
    if (!list.empty()) list += " ";
    list += i == 0 && mapped.transparent ? "transparent" : ColourText(mapped.picture.palette[i]);
  }
  return list;
}

// Where the outputs of one picture go, decided and checked before anything is made.
struct EncodePlan {
  std::string destination;  // the FR file the core writes, or a name for it in memory
  std::string written;      // the file made: the FR file, or the C header
  bool toStandardOutput = false;
  // The same as the core names them (CoreName), and the template it reads.
  std::string coreDestination;
  std::string coreWritten;
  std::string coreTemplate;
  std::vector<uint8_t> templateHead;
  bool hasTemplate = false;
  std::string codeName;  // the arrays' name in a C header
};

// The core reads no more of a template than this.
constexpr size_t TEMPLATE_HEAD_BYTES = 65536;

// Plans every output of one picture; false with the refusal, nothing planned.
bool PlanEncode(const std::string& input, const EncodeChoice& choice, const Common& common,
                RunFiles& files, EncodePlan& plan, std::string& error) {
  plan.toStandardOutput = common.output == STANDARD_STREAM;
  // Standard output needs no path; the core's writes stay in memory under this name.
  plan.destination = plan.toStandardOutput   ? std::string("standard-output.fr")
                     : common.output.empty() ? OutputPath(input, ".fr", common.outputDir)
                                             : common.output;
  plan.written = plan.destination;
  plan.coreDestination = plan.toStandardOutput ? plan.destination : CoreName(plan.destination);
  plan.coreWritten = plan.coreDestination;
  if (choice.cSource) {
    // The core names the arrays after its file: that file is named for them, in memory.
    plan.codeName = NameForCode(plan.destination, choice.name, ShownName(input));
    plan.coreDestination = CoreName(JoinFolder(FolderOf(plan.destination), plan.codeName + ".fr"));
    CSourcePaths paths{}, corePaths{};
    if (!ComposeCSourcePaths(plan.destination.c_str(), paths, ToolPathRules()) ||
        !ComposeCSourcePaths(plan.coreDestination.c_str(), corePaths, CorePathRules())) {
      error = "the output path is longer than " + std::to_string(PATH_LIMIT - 1) + " bytes";
      return false;
    }
    plan.written = paths.outputPath;
    plan.coreWritten = corePaths.outputPath;
    plan.coreTemplate = corePaths.templatePath;
    // The template is an input too, and must not block the run if it is a pipe. The core
    // reads it from memory, under the name it gives it.
    if (PathExists(paths.templatePath)) {
      size_t got = 0;
      uint64_t length = 0;
      plan.templateHead.resize(TEMPLATE_HEAD_BYTES);
      if (!ReadFileHead(paths.templatePath, plan.templateHead.data(), plan.templateHead.size(),
                        got, length, error)) {
        error = std::string(paths.templatePath) + ": " + error;
        return false;
      }
      plan.templateHead.resize(got);
      plan.hasTemplate = true;
      files.AddInput(ROLE_TEMPLATE, paths.templatePath);
    }
  }
  const std::string owner = ShownName(input);
  std::string warning;
  if (!plan.toStandardOutput) {
    if (!files.Plan(choice.cSource ? ROLE_HEADER_OUTPUT : ROLE_FR_OUTPUT, plan.written, owner,
                    true, !common.outputDir.empty(), error, warning)) {
      files.Abandon();
      return false;
    }
    if (!warning.empty()) Warn(owner, warning);
  }
  if (!choice.paletteOut.empty() && choice.paletteOut != STANDARD_STREAM) {
    if (!files.Plan(ROLE_PALETTE_OUTPUT, choice.paletteOut, owner, true, false, error, warning)) {
      files.Abandon();
      return false;
    }
    if (!warning.empty()) Warn(owner, warning);
  }
  return true;
}

// Delivers what the core made, standard output first: when that cannot be written, no file is.
bool DeliverEncode(const EncodePlan& plan, const EncodeChoice& choice, const Common& common,
                   const std::vector<uint8_t>& made, const std::vector<uint8_t>& palette,
                   RunFiles& files, std::string& error) {
  if (plan.toStandardOutput && !WriteStandardOutput(made, error)) return false;
  if (choice.paletteOut == STANDARD_STREAM && !WriteStandardOutput(palette, error)) return false;
  if (!plan.toStandardOutput &&
      (!MakeOutputDir(common.outputDir, error) || !files.Write(plan.written, made, error)))
    return false;
  if (!choice.paletteOut.empty() && choice.paletteOut != STANDARD_STREAM &&
      !files.Write(choice.paletteOut, palette, error))
    return false;
  return true;
}

bool EncodeOne(const std::string& input, const EncodeChoice& choice, const PaletteOrder* order,
               const Common& common, RunFiles& files) {
  const std::string name = ShownName(input);
  std::string error;
  SourcePicture source;
  {
    std::vector<uint8_t> bytes;
    if (!ReadInput(input, bytes, error) ||
        !ReadSourcePicture(bytes.data(), bytes.size(), source, error)) {
      Fail(name, error);
      return false;
    }
  }
  Note(common, name,
       "read " + std::to_string(source.width) + " x " + std::to_string(source.height) +
           " pixels, " +
           (source.hasPalette ? "a palette of " + std::to_string(source.palette.size()) + " colours"
            : source.grey     ? std::string("grey levels")
                              : std::string("a colour per pixel")));

  const bool transparentMode = choice.mode != MODE_AUTO &&
                               TraitsOf(static_cast<FrMode>(choice.mode)).transparentIndex0;
  MappedPicture mapped;
  if (!MapColours(source, order, transparentMode, mapped, error)) {
    Fail(name, error);
    return false;
  }
  source = {};
  Note(common, name,
       std::to_string(mapped.entriesUsed) + " palette entries used" +
           (mapped.transparent ? ", entry 0 transparent" : "") +
           (mapped.allGrey ? ", all grey" : "") + "; order: " + mapped.order);
  Note(common, name, "palette: " + PaletteList(mapped));

  EncodePlan plan;
  if (!PlanEncode(input, choice, common, files, plan, error)) {
    Fail(name, error);
    return false;
  }

  HostPicture host(mapped.picture);
  SaveOptions options = OptionsFor(FR_COLOUR16_PLANAR);
  ConverterChoice converter(choice, mapped);
  CoreFiles core;
  if (plan.hasTemplate) core.Hold(plan.coreTemplate, std::move(plan.templateHead));
  const EncodeStatus status = EncodeImage(plan.coreDestination.c_str(), &host.image, converter,
                                          options, core, CorePathRules());
  if (status != EncodeStatus::Written) {
    files.Abandon();
    Fail(name, status == EncodeStatus::Cancelled
                   ? converter.refusal
                   : EncodeFailure(status, mapped.picture, plan.written, order != nullptr));
    return false;
  }
  for (const std::string& warning : converter.mode.warnings) Warn(name, warning);
  const FrMode mode = converter.mode.mode;
  Note(common, name,
       "mode " + std::to_string(int(mode)) + " (" + FrModeName(mode) + "): " +
           converter.mode.why);

  const std::vector<uint8_t> made = core.Take(plan.coreWritten);
  std::vector<uint8_t> palette;
  if (!choice.paletteOut.empty()) {
    GamePaletteForm form;
    GamePaletteFormOf(choice.paletteOut, form);
    // The arrays of the header and of the palette share one name.
    const std::string codeName =
        !plan.codeName.empty()           ? plan.codeName
        : form == GamePaletteForm::Bytes ? std::string()
                                         : NameForCode(plan.toStandardOutput ? input
                                                                             : plan.destination,
                                                       choice.name, name);
    palette = FormatGamePalette(GamePaletteOf(mapped.picture, mode, choice.channel), form,
                                codeName);
  }
  const bool delivered = DeliverEncode(plan, choice, common, made, palette, files, error);
  files.Settle();
  if (!delivered) {
    Fail(name, error);
    return false;
  }
  if (!choice.paletteOut.empty())
    Note(common, name, "palette for game code written to " + ShownName(choice.paletteOut));
  Report(common, plan.toStandardOutput || choice.paletteOut == STANDARD_STREAM,
         name + " -> " + (plan.toStandardOutput ? std::string(STANDARD_STREAM) : plan.written) +
             ": " + (choice.cSource ? "C source of mode " : "mode ") +
             std::to_string(int(mode)) + " (" + FrModeName(mode) + "), " +
             std::to_string(mapped.picture.width) + " x " +
             std::to_string(mapped.picture.height) + " pixels, " +
             std::to_string(made.size()) + " bytes\n");
  return true;
}

bool ParseChannel(const char* text, GreyChannel& channel) {
  const std::string value = text;
  if (value == "R" || value == "r" || value == "red")
    channel = GreyChannel::Red;
  else if (value == "G" || value == "g" || value == "green")
    channel = GreyChannel::Green;
  else if (value == "B" || value == "b" || value == "blue")
    channel = GreyChannel::Blue;
  else
    return false;
  return true;
}

bool ParseMode(const char* text, int& mode) {
  const std::string value = text;
  if (value == "auto") {
    mode = MODE_AUTO;
    return true;
  }
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '7' &&
      IsFrMode(unsigned(value[0] - '0'))) {
    mode = value[0] - '0';
    return true;
  }
  return false;
}

// ---- decode ----------------------------------------------------------------------------

// `held`: the bytes of standard input, when the file came from there.
std::string DecodeFailure(DecodeStatus status, const std::string& input,
                          const std::vector<uint8_t>* held) {
  switch (status) {
    case DecodeStatus::CannotOpen: return "cannot open the file";
    case DecodeStatus::NotFr:
    case DecodeStatus::BadMode:
    case DecodeStatus::WrongLength: {
      // From the header and the length alone: a damaged file may be of any size.
      if (held != nullptr) {
        const size_t got = held->size() < FR_REPORT_HEAD_BYTES ? held->size() : FR_REPORT_HEAD_BYTES;
        return SummariseFrReport(DescribeFr(held->data(), got, held->size()));
      }
      uint8_t head[FR_REPORT_HEAD_BYTES];
      size_t got = 0;
      uint64_t length = 0;
      std::string error;
      if (!ReadFileHead(input, head, sizeof head, got, length, error)) return error;
      return SummariseFrReport(DescribeFr(head, got, length));
    }
    case DecodeStatus::NoMemory:
    case DecodeStatus::NoTileMemory: return "out of memory";
    case DecodeStatus::ShortRead: return "the file could not be read in full";
    case DecodeStatus::BadRecordSize: return "internal error: bad record size";
    case DecodeStatus::Loaded: break;
  }
  return "failed";
}

// The picture format that -f and the --output name ask for; empty after a usage error.
std::string DecodeKind(const std::string& format, const std::string& output, std::string& error) {
  if (output.empty() || output == STANDARD_STREAM) return format.empty() ? "png" : format;
  std::string extension = ExtensionOf(output);
  if (!extension.empty()) extension.erase(0, 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension != "png" && extension != "bmp") {
    if (!format.empty()) return format;
    error = "decode: cannot tell the format from '" + output + "' (name it .png or .bmp, or give -f)";
    return "";
  }
  if (!format.empty() && format != extension) {
    error = "decode: --output " + output + " is no " + format + " file, as -f " + format + " asks";
    return "";
  }
  return extension;
}

bool DecodeOne(const std::string& input, const std::string& kind, const Common& common,
               RunFiles& files) {
  const std::string name = ShownName(input);
  CoreFiles core;
  std::string error;
  // The import reads a named file: standard input is held in memory under its shown name.
  std::vector<uint8_t> held;
  if (input == STANDARD_STREAM) {
    if (!ReadStandardInput(PICTURE_FILE_LIMIT, held, error)) {
      Fail(name, error);
      return false;
    }
    core.Hold(name, held);
  }
  const std::string source = input == STANDARD_STREAM ? name : input;
  const std::string destination =
      common.output.empty() ? OutputPath(input, "." + kind, common.outputDir) : common.output;
  // A file that is not there is the import's to report, as the plug-in reports it.
  const bool inputExists = input == STANDARD_STREAM || PathExists(input);
  if (input != STANDARD_STREAM && inputExists && !CheckInputFile(input, error)) {
    Fail(name, error);
    return false;
  }
  if (destination != STANDARD_STREAM && inputExists) {
    std::string warning;
    if (!files.Plan(ROLE_PICTURE_OUTPUT, destination, name, common.force,
                    !common.outputDir.empty(), error, warning)) {
      files.Abandon();
      Fail(name, error);
      return false;
    }
    if (!warning.empty()) Warn(name, warning);
  }

  LoadRemarks silent;
  DPImage image{};
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  const DecodeStatus status = DecodeImage(source.c_str(), &image, silent, core);
  if (status != DecodeStatus::Loaded) {
    files.Abandon();
    Fail(name, DecodeFailure(status, input, input == STANDARD_STREAM ? &held : nullptr));
    return false;
  }
  held = {};
  PalettePicture picture;
  const bool received = PictureFromHostImage(image, picture, error);
  // The three blocks are the host's now: the bitmap block, and the two cells.
  ReleaseLoadedImage(image, core);
  if (!received) {
    files.Abandon();
    Fail(name, "internal error: " + error);
    return false;
  }
  if (picture.width == 0 || picture.height == 0) {
    files.Abandon();
    Fail(name, "the FR file is valid but holds no tiles: there is no picture to write");
    return false;
  }
  // Modes 2, 6 and 7: entry 0 is transparent, and the PNG says so.
  picture.indexZeroTransparent = image.transparentIndex == 0;

  std::vector<uint8_t> bytes;
  if (kind == "bmp") {
    bytes = WriteBmp(picture);
  } else if (!WritePng(picture, 8, bytes, error)) {
    files.Abandon();
    Fail(name, error);
    return false;
  }
  const bool delivered = destination == STANDARD_STREAM
                             ? WriteStandardOutput(bytes, error)
                             : MakeOutputDir(common.outputDir, error) &&
                                   files.Write(destination, bytes, error);
  files.Settle();
  if (!delivered) {
    Fail(name, error);
    return false;
  }
  Note(common, name,
       std::string("entry 0 is ") + (picture.indexZeroTransparent ? "transparent" : "opaque") +
           (picture.indexZeroTransparent && kind == "bmp" ? " (a BMP cannot say so)" : ""));
  Report(common, destination == STANDARD_STREAM,
         name + " -> " + destination + ": " + std::to_string(picture.width) + " x " +
             std::to_string(picture.height) + " pixels, 256 colours, transparent index " +
             (image.transparentIndex == 0 ? "0" : "none") + "\n");
  return true;
}

// ---- info ------------------------------------------------------------------------------

bool InfoOne(const std::string& input, bool quiet) {
  const std::string name = ShownName(input);
  std::vector<uint8_t> head;
  uint64_t length = 0;
  if (input == STANDARD_STREAM) {
    std::string error;
    if (!ReadStandardInput(PICTURE_FILE_LIMIT, head, error)) {
      if (!quiet) Fail(name, error);
      return false;
    }
    length = head.size();
  } else {
    head.resize(FR_REPORT_HEAD_BYTES);
    size_t got = 0;
    std::string error;
    if (!ReadFileHead(input, head.data(), head.size(), got, length, error)) {
      if (!quiet) Fail(name, error);
      return false;
    }
    head.resize(got);
  }
  const size_t described = head.size() < FR_REPORT_HEAD_BYTES ? head.size() : FR_REPORT_HEAD_BYTES;
  const FrReport report = DescribeFr(head.data(), described, length);
  if (!quiet) Print(stdout, FormatFrReport(report, name), true);
  return report.verdict == FrVerdict::Valid;
}

// ---- palette ---------------------------------------------------------------------------

bool PaletteOne(const std::string& input, const std::string& output, const Common& common,
                RunFiles& files) {
  const std::string name = ShownName(input);
  std::vector<uint8_t> bytes;
  std::string error;
  GamePalette palette;
  if (!ReadInput(input, bytes, error) ||
      !GamePaletteOfFr(bytes.data(), bytes.size(), palette, error)) {
    Fail(name, error);
    return false;
  }
  GamePaletteForm form;
  GamePaletteFormOf(output, form);
  std::string warning;
  if (output != STANDARD_STREAM) {
    if (!files.Plan(ROLE_PALETTE_OUTPUT, output, name, true, false, error, warning)) {
      files.Abandon();
      Fail(name, error);
      return false;
    }
    if (!warning.empty()) Warn(name, warning);
  }
  const std::vector<uint8_t> text = FormatGamePalette(
      palette, form,
      form == GamePaletteForm::Bytes ? std::string() : NameForCode(input, common.name, name));
  const bool delivered = output == STANDARD_STREAM ? WriteStandardOutput(text, error)
                                                   : files.Write(output, text, error);
  files.Settle();
  if (!delivered) {
    Fail(name, error);
    return false;
  }
  Note(common, name,
       "mode " + std::to_string(int(palette.mode)) +
           (TraitsOf(palette.mode).hasColourPalette ? ": 16 colour words" : ": 4 shade bytes"));
  if (output != STANDARD_STREAM)
    Report(common, false,
           name + " -> " + output + ": palette of mode " + std::to_string(int(palette.mode)) +
               "\n");
  return true;
}

// ---- commands --------------------------------------------------------------------------

std::vector<std::string> InputsOf(int argc, char** argv) {
  return std::vector<std::string>(argv + optind, argv + argc);
}

int RunEncode(int argc, char** argv) {
  enum { PALETTE = 256, PALETTE_OUT, NAME };
  static const option LONG[] = {{"mode", required_argument, nullptr, 'm'},
                                {"channel", required_argument, nullptr, 'c'},
                                {"c-source", no_argument, nullptr, 'C'},
                                {"palette", required_argument, nullptr, PALETTE},
                                {"palette-out", required_argument, nullptr, PALETTE_OUT},
                                {"name", required_argument, nullptr, NAME},
                                {"output", required_argument, nullptr, 'o'},
                                {"output-dir", required_argument, nullptr, 'd'},
                                {"quiet", no_argument, nullptr, 'q'},
                                {"verbose", no_argument, nullptr, 'v'},
                                {nullptr, 0, nullptr, 0}};
  EncodeChoice choice;
  Common common;
  for (int c; (c = getopt_long(argc, argv, "m:c:Co:d:qv", LONG, nullptr)) != -1;) {
    switch (c) {
      case 'm':
        if (!ParseMode(optarg, choice.mode))
          return UsageError(std::string("unknown mode '") + optarg +
                            "' (" + FrModeCodes() + " or auto)");
        break;
      case 'c':
        if (!ParseChannel(optarg, choice.channel))
          return UsageError(std::string("unknown channel '") + optarg + "' (R, G or B)");
        break;
      case 'C': choice.cSource = true; break;
      case PALETTE: choice.paletteFile = optarg; break;
      case PALETTE_OUT: choice.paletteOut = optarg; break;
      case NAME:
        choice.name = optarg;
        if (!IsCName(choice.name))
          return UsageError("encode: --name " + choice.name +
                            ": a C name is letters, digits and _, not beginning with a digit");
        break;
      default:
        if (!TakeCommonOption(c, common)) return UnknownOption("encode", argv);
    }
  }
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("encode", "picture", "picture", common, inputs);
  if (!problem.empty()) return UsageError(problem);
  if (choice.cSource && common.output == STANDARD_STREAM)
    return UsageError("encode: C source needs a file for --output (its names and its \"format\" "
                      "template come from there)");
  GamePaletteForm form;
  if (!choice.paletteOut.empty() && !GamePaletteFormOf(choice.paletteOut, form))
    return UsageError("encode: --palette-out " + choice.paletteOut +
                      ": name it .h (a C array) or .bin (raw bytes), or - for standard output");
  if (!choice.paletteOut.empty() && inputs.size() > 1)
    return UsageError("encode: --palette-out takes one picture only");
  if (!choice.name.empty() && inputs.size() > 1)
    return UsageError("encode: --name takes one picture only");
  if (choice.paletteOut == STANDARD_STREAM && common.output == STANDARD_STREAM)
    return UsageError("encode: --output and --palette-out cannot both be standard output");
  if (choice.paletteFile == STANDARD_STREAM && inputs[0] == STANDARD_STREAM)
    return UsageError("encode: standard input (-) can only be the one input: the picture or "
                      "--palette, not both");

  RunFiles files;
  AddInputs(files, ROLE_PICTURE, inputs);
  if (!choice.paletteFile.empty()) files.AddInput(ROLE_PALETTE_FILE, choice.paletteFile);
  PaletteOrder order;
  if (!choice.paletteFile.empty()) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadInput(choice.paletteFile, bytes, error) ||
        !ReadPaletteFile(choice.paletteFile, bytes.data(), bytes.size(), order, error)) {
      Fail(choice.paletteFile, error);
      return EXIT_FAILED;
    }
  }
  bool ok = true;
  for (const std::string& input : inputs)
    ok = EncodeOne(input, choice, choice.paletteFile.empty() ? nullptr : &order, common, files) &&
         ok;
  return ok ? 0 : EXIT_FAILED;
}

int RunDecode(int argc, char** argv) {
  enum { FORCE = 256 };
  static const option LONG[] = {{"format", required_argument, nullptr, 'f'},
                                {"output", required_argument, nullptr, 'o'},
                                {"output-dir", required_argument, nullptr, 'd'},
                                {"quiet", no_argument, nullptr, 'q'},
                                {"verbose", no_argument, nullptr, 'v'},
                                {"force", no_argument, nullptr, FORCE},
                                {nullptr, 0, nullptr, 0}};
  std::string format;
  Common common;
  for (int c; (c = getopt_long(argc, argv, "f:o:d:qv", LONG, nullptr)) != -1;) {
    switch (c) {
      case 'f':
        format = optarg;
        if (format != "png" && format != "bmp")
          return UsageError("unknown format '" + format + "' (png or bmp)");
        break;
      case FORCE: common.force = true; break;
      default:
        if (!TakeCommonOption(c, common)) return UnknownOption("decode", argv);
    }
  }
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("decode", "FR file", "file", common, inputs);
  if (!problem.empty()) return UsageError(problem);
  std::string error;
  const std::string kind = DecodeKind(format, common.output, error);
  if (kind.empty()) return UsageError(error);
  RunFiles files;
  AddInputs(files, ROLE_FR_FILE, inputs);
  bool ok = true;
  for (const std::string& input : inputs) ok = DecodeOne(input, kind, common, files) && ok;
  return ok ? 0 : EXIT_FAILED;
}

int RunInfo(int argc, char** argv) {
  static const option LONG[] = {{"quiet", no_argument, nullptr, 'q'}, {nullptr, 0, nullptr, 0}};
  bool quiet = false;
  for (int c; (c = getopt_long(argc, argv, "q", LONG, nullptr)) != -1;) {
    if (c != 'q') return UsageError(std::string("info: unknown option: ") + argv[optind - 1]);
    quiet = true;
  }
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("info", "FR file", "file", Common{}, inputs);
  if (!problem.empty()) return UsageError(problem);
  bool ok = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0 && !quiet) std::printf("\n");
    ok = InfoOne(inputs[i], quiet) && ok;
  }
  return ok ? 0 : EXIT_FAILED;
}

int RunPalette(int argc, char** argv) {
  enum { NAME = 256 };
  static const option LONG[] = {{"output", required_argument, nullptr, 'o'},
                                {"name", required_argument, nullptr, NAME},
                                {"quiet", no_argument, nullptr, 'q'},
                                {"verbose", no_argument, nullptr, 'v'},
                                {nullptr, 0, nullptr, 0}};
  Common common;
  for (int c; (c = getopt_long(argc, argv, "o:qv", LONG, nullptr)) != -1;) {
    if (c == NAME) {
      common.name = optarg;
      if (!IsCName(common.name))
        return UsageError("palette: --name " + common.name +
                          ": a C name is letters, digits and _, not beginning with a digit");
      continue;
    }
    if (!TakeCommonOption(c, common)) return UnknownOption("palette", argv);
  }
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("palette", "FR file", "file", common, inputs);
  if (!problem.empty()) return UsageError(problem);
  if (!common.name.empty() && inputs.size() > 1)
    return UsageError("palette: --name takes one FR file only");
  const std::string output = common.output.empty() ? STANDARD_STREAM : common.output;
  GamePaletteForm form;
  if (!GamePaletteFormOf(output, form))
    return UsageError("palette: --output " + output +
                      ": name it .h (a C array) or .bin (raw bytes), or - for standard output");
  RunFiles files;
  AddInputs(files, ROLE_FR_FILE, inputs);
  bool ok = true;
  for (const std::string& input : inputs) ok = PaletteOne(input, output, common, files) && ok;
  return ok ? 0 : EXIT_FAILED;
}

bool ParseNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

int RunListen(int argc, char** argv) {
  enum { READY_FILE = 256 };
  static const option LONG[] = {{"port", required_argument, nullptr, 'p'},
                                {"raw", no_argument, nullptr, 'r'},
                                {"count", required_argument, nullptr, 'n'},
                                {"ready-file", required_argument, nullptr, READY_FILE},
                                {nullptr, 0, nullptr, 0}};
  ListenOptions options;
  long number = 0;
  for (int c; (c = getopt_long(argc, argv, "p:rn:", LONG, nullptr)) != -1;) {
    switch (c) {
      case 'p':
        if (!ParseNumber(optarg, 1, 65535, number)) return UsageError("listen: bad port");
        options.port = int(number);
        break;
      case 'r': options.raw = true; break;
      case 'n':
        if (!ParseNumber(optarg, 1, 1000000000, number)) return UsageError("listen: bad count");
        options.count = number;
        break;
      case READY_FILE: options.readyFile = optarg; break;
      default: return UnknownOption("listen", argv);
    }
  }
  if (optind < argc) return UsageError("listen: takes no files");
  return RunListener(options, stdout);
}

// `status`, unless what was printed on standard output could not all be written: then 1.
int Printed(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (flushed) return status;
  std::fprintf(stderr, "frconv: cannot write standard output%s%s\n", errno != 0 ? ": " : "",
               errno != 0 ? std::strerror(errno) : "");
  // A later run in the same process starts with a clean stream.
  std::clearerr(stdout);
  return status == 0 ? EXIT_FAILED : status;
}

}  // namespace

int FrconvMain(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given");
  opterr = 0;  // the commands say what was wrong themselves
  // Every call parses afresh: 0 makes both glibc's and musl's getopt start over.
  optind = 0;
  const std::string command = argv[1];
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s%s%s%s", USAGE, HELP, SCREEN_HELP, HELP_END);
      return Printed(0);
    }
  if (command == "--help" || command == "-h") {
    std::printf("%s%s%s%s", USAGE, HELP, SCREEN_HELP, HELP_END);
    return Printed(0);
  }
  if (command == "--version") {
    std::printf("frconv " FR_VERSION " (the FR format of frsave.dll and frload.dll " FR_VERSION
                ")\n");
    return Printed(0);
  }
  // The command's own options follow it; getopt starts from the command as argv[0].
  int status = EXIT_USAGE;
  // Running out of memory, or any other failure below, ends the command with a message.
  try {
    if (command == "encode")
      status = RunEncode(argc - 1, argv + 1);
    else if (command == "decode")
      status = RunDecode(argc - 1, argv + 1);
    else if (command == "info")
      status = RunInfo(argc - 1, argv + 1);
    else if (command == "palette")
      status = RunPalette(argc - 1, argv + 1);
    else if (command == "listen")
      status = RunListen(argc - 1, argv + 1);
    else if (command == "screen")
      status = RunScreen(argc - 1, argv + 1);
    else if (command == "render")
      status = RunRender(argc - 1, argv + 1);
    else
      return UsageError("unknown command '" + command + "'");
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "frconv: out of memory\n");
    status = EXIT_FAILED;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "frconv: internal error: %s\n", failure.what());
    status = EXIT_FAILED;
  } catch (...) {
    std::fprintf(stderr, "frconv: internal error\n");
    status = EXIT_FAILED;
  }
  return Printed(status);
}

}  // namespace fr::tools
