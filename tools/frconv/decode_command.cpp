// frconv decode, info and palette: FR files to pictures, to a report, to game palettes.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "c_names.h"
#include "decode.h"
#include "encode.h"
#include "fr_report.h"
#include "frconv_report.h"
#include "host_picture.h"
#include "load_remarks.h"
#include "palette_out.h"
#include "png_codec.h"
#include "run_files.h"
#include "core_files.h"
#include "shown_text.h"
#include "tool_files.h"
#include "tool_paths.h"

#include "frconv_commands.h"

namespace fr::tools {
namespace {

// The report of an FR file from its head and its length: of `held` when the file was read
// already (standard input), else of the head of the file at `input`. False with the reason
// when that cannot be read.
bool DescribeInput(const std::string& input, const std::vector<uint8_t>* held, FrReport& report,
                   std::string& error) {
  if (held != nullptr) {
    // Both sizes are the same here, since the whole file is in memory; below, the first is what
    // was read of the head and the second is the file's full length.
    report = DescribeFr(held->data(), held->size(), held->size());
    return true;
  }
  uint8_t head[FR_REPORT_HEAD_BYTES];
  size_t got = 0;
  uint64_t length = 0;
  if (!ReadFileHead(input, head, sizeof head, got, length, error)) return false;
  report = DescribeFr(head, got, length);
  return true;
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
      FrReport report;
      std::string error;
      // With `held` null this opens the named file again, after the import gave up on it, so it
      // can fail with a reason of its own.
      if (!DescribeInput(input, held, report, error)) return error;
      return SummariseFrReport(report);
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
  // With no file name to go by, -f decides alone and png is the default.
  if (output.empty() || output == STANDARD_STREAM) return format.empty() ? "png" : format;
  std::string extension = ExtensionOf(output);
  if (!extension.empty()) extension.erase(0, 1);
  // tolower is undefined for most negative values, which the bytes of a UTF-8 name can be as plain
  // char. `shot.PNG` counts as png.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension != "png" && extension != "bmp") {
    // An extension that is neither format is left to -f: `-f bmp` with `shot.dat` writes a BMP
    // under that name. Without -f there is nothing to decide by.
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

// Takes one file from start to end: the destination is planned before the decoding, so that a
// refusal comes early, and written only once the complete picture is encoded in memory. Each
// failure is reported here and returned as false; after a successful Plan, each way out passes
// through Abandon or Settle.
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
    // Held under the same name that `source` passes to DecodeImage below; the two must match for
    // the import to find the bytes.
    core.Hold(name, held);
  }
  const std::string source = input == STANDARD_STREAM ? name : input;
  const std::string destination =
      common.output.empty() ? OutputPath(input, "." + kind, common.outputDir) : common.output;
  // A file that is not there is the import's to report, as the plug-in reports it.
  const bool inputExists = input == STANDARD_STREAM || PathExists(input);
  // Standard input has been read already and a missing file is left to DecodeImage; what this
  // catches is something that exists but is no regular file or cannot be opened.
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
  // Emptied only after the status check, because DecodeFailure describes a bad file from these
  // bytes.
  held = {};
  PalettePicture picture;
  // The picture is used after the host's blocks are released, so it must not point into them.
  // `received` is tested only after the release, so that the blocks are given back in the failing
  // case too.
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
  // The order around && matters: the folder must exist before files.Write, and it is made only
  // now, so that a failed decode does not leave an empty one.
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
  std::vector<uint8_t> held;
  std::string error;
  FrReport report;
  // The order around || matters: standard input must be in `held` before DescribeInput looks at
  // it. A named file is read only as far as its head.
  if ((input == STANDARD_STREAM && !ReadStandardInput(PICTURE_FILE_LIMIT, held, error)) ||
      !DescribeInput(input, input == STANDARD_STREAM ? &held : nullptr, report, error)) {
    if (!quiet) Fail(name, error);
    return false;
  }
  if (!quiet) Print(stdout, Said(FormatFrReport(report, name)), true);
  // A file that can be read but is not valid still gets its report, then counts as a failure; with
  // --quiet the exit code is the only answer.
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
  // The result can be ignored: RunPalette has refused names that give no form before it calls
  // this.
  GamePaletteFormOf(output, form);
  std::string warning;
  if (output != STANDARD_STREAM) {
    // The two constants stand where DecodeOne passes common.force and whether an output folder was
    // given: this command acts as if --force were set and writes to the named file alone.
    if (!files.Plan(ROLE_PALETTE_OUTPUT, output, name, true, false, error, warning)) {
      files.Abandon();
      Fail(name, error);
      return false;
    }
    if (!warning.empty()) Warn(name, warning);
  }
  // Raw bytes carry no identifier, so a C name is worked out only for the other forms.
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

}  // namespace

int RunDecode(int argc, char** argv) {
  std::string format;
  Common common;
  std::vector<Option> options = CommonOptions(common);
  // The callbacks write into `format` and `common` by reference, so both must outlive
  // ParseOptions. An empty string from the format callback means that the value was accepted.
  options.insert(options.end(), {
      {"format", 'f', true, [&](const char* value) {
         format = value;
         return format == "png" || format == "bmp"
                    ? std::string()
                    : "unknown format '" + format + "' (png or bmp)";
       }},
      Flag("force", 0, common.force),
  });
  const std::string wrong = ParseOptions("decode", argc, argv, options);
  if (!wrong.empty()) return UsageError(wrong);
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("decode", "FR file", "file", common, inputs);
  if (!problem.empty()) return UsageError(problem);
  std::string error;
  // Settled before any input is opened, so that a contradiction in the options is one usage error
  // and not a failure for each file.
  const std::string kind = DecodeKind(format, common.output, error);
  if (kind.empty()) return UsageError(error);
  // One RunFiles serves the whole run and is given all inputs before the first Plan.
  RunFiles files;
  AddInputs(files, ROLE_FR_FILE, inputs);
  bool ok = true;
  // DecodeOne stands before && so that it runs for each input even after one has failed; the other
  // way round, the first failure would skip the rest.
  for (const std::string& input : inputs) ok = DecodeOne(input, kind, common, files) && ok;
  return ok ? 0 : EXIT_FAILED;
}

int RunInfo(int argc, char** argv) {
  bool quiet = false;
  const std::string wrong = ParseOptions("info", argc, argv, {Flag("quiet", 'q', quiet)});
  if (!wrong.empty()) return UsageError(wrong);
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("info", "FR file", "file", Common{}, inputs);
  if (!problem.empty()) return UsageError(problem);
  bool ok = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // The blank line separates reports, so none comes before the first.
    if (i > 0 && !quiet) std::printf("\n");
    ok = InfoOne(inputs[i], quiet) && ok;
  }
  return ok ? 0 : EXIT_FAILED;
}

int RunPalette(int argc, char** argv) {
  Common common;
  std::vector<Option> options = CommonOptions(common, false);
  options.push_back(
      {"name", 0, true, [&](const char* value) { return TakeCName("palette", value, common.name); }});
  const std::string wrong = ParseOptions("palette", argc, argv, options);
  if (!wrong.empty()) return UsageError(wrong);
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("palette", "FR file", "file", common, inputs);
  if (!problem.empty()) return UsageError(problem);
  // One name given to several palettes would define the same C array more than once.
  if (!common.name.empty() && inputs.size() > 1)
    return UsageError("palette: --name takes one FR file only");
  const std::string output = common.output.empty() ? STANDARD_STREAM : common.output;
  GamePaletteForm form;
  // Checks the name once for the whole run; PaletteOne derives the form again and relies on this.
  if (!GamePaletteFormOf(output, form))
    return UsageError("palette: --output " + output +
                      ": name it .h (a C array) or .bin (raw bytes), or - for standard output");
  RunFiles files;
  AddInputs(files, ROLE_FR_FILE, inputs);
  bool ok = true;
  for (const std::string& input : inputs) ok = PaletteOne(input, output, common, files) && ok;
  return ok ? 0 : EXIT_FAILED;
}

}  // namespace fr::tools
