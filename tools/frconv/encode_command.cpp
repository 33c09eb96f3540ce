// frconv encode: pictures to FR files or C headers, through the plug-in's own pipeline.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "csource.h"
#include "encode.h"
#include "fr_report.h"
#include "frconv_report.h"
#include "host_picture.h"
#include "palette_files.h"
#include "palette_mapping.h"
#include "palette_out.h"
#include "png_codec.h"
#include "run_files.h"
#include "template_expand.h"
#include "c_names.h"
#include "core_files.h"
#include "shown_text.h"
#include "tool_files.h"
#include "tool_paths.h"

#include "frconv_commands.h"
#include "picture_reader.h"

namespace fr::tools {
namespace {

// The command line's choices, filled once by RunEncode and then read, never changed, for each
// picture. An empty string means the option was not given, and STANDARD_STREAM in paletteFile or
// paletteOut means a standard stream instead of a file.
struct EncodeChoice {
  int mode = MODE_AUTO;
  GreyChannel channel = GreyChannel::Red;
  bool cSource = false;
  std::string paletteFile;
  std::string paletteOut;
  std::string name;  // --name: the arrays' name in a C header or palette
};

// Lists the modes for the refusal in ConverterChoice::Choose. The colour modes are added whatever
// the bits say, so the separator that ends each earlier part always has something after it: both
// bits set give "0, 1, 2, 4, 5, 6, 7".
std::string OfferedModes(uint8_t offered) {
  std::string modes;
  if (offered & OFFER_MONO2) modes += "0, ";
  if (offered & OFFER_GREY) modes += "1, 2, ";
  return modes + "4, 5, 6, 7";
}

// Turns a status of EncodeImage into the words EncodeOne prints. output is the path of the file
// that was to be made, and paletteGiven leaves out the hint about --palette for a user who already
// uses it.
std::string EncodeFailure(EncodeStatus status, const PalettePicture& picture,
                          const std::string& output, bool paletteGiven) {
  switch (status) {
    case EncodeStatus::PictureEmpty: return "the picture has no pixels";
    case EncodeStatus::PictureTooLarge:
      return "the picture is " + std::to_string(picture.width) + " x " +
             std::to_string(picture.height) +
             " pixels; FR pictures are at most " + std::to_string(FR_MAX_PIXELS_EACH_WAY) +
             " pixels (" + std::to_string(FR_MAX_TILES_EACH_WAY) + " tiles) each way";
    // The limit shown is one below FIRST_REFUSED_INDEX because that constant is itself the first
    // index not accepted.
    case EncodeStatus::IndexTooHigh:
      return "the picture uses palette index " + std::to_string(picture.HighestIndex()) +
             "; FR pictures use indices 0 to " + std::to_string(FIRST_REFUSED_INDEX - 1) +
             " only (move the colours in use to the start "
             "of the palette" + (paletteGiven ? std::string(")") : ", or give --palette)");
    case EncodeStatus::NoWorkMemory: return "out of memory";
    case EncodeStatus::CannotWrite: return "cannot write " + output;
    // The folder is worked out again from the output with the tool's own path rules, so the
    // message names a real folder and not the name the core uses in memory. FolderOf gives an
    // empty string for a bare file name, which is shown as the current folder.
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
    // EncodeOne does not come here for this status; it prints the refusal that ConverterChoice
    // kept, which says why.
    case EncodeStatus::Cancelled: return "cancelled";
    // Success has no message. EncodeOne calls this only for other statuses, so the final "failed"
    // is a fallback that keeps every path returning a string.
    case EncodeStatus::Written: break;
  }
  return "failed";
}

// Decides the mode from what the core found in the picture (its highest index and the
// kinds it offers), as the plug-in's dialog does; refuses what the dialog would not offer.
class ConverterChoice : public SaveOptionsSource {
 public:
  // Keeps references, not copies: the choice and the mapped picture must outlive this object. In
  // EncodeOne they do, as both exist before it and last past EncodeImage.
  ConverterChoice(const EncodeChoice& choice, const MappedPicture& mapped)
      : choice_(choice), mapped_(mapped) {}

  // Called back through SaveOptionsSource while EncodeImage runs. On true, options holds the
  // settings to encode with. On false, options is untouched and refusal holds the reason, which
  // EncodeOne prints when the encode ends as Cancelled.
  bool Choose(const SaveRequest& request, SaveOptions& options) override {
    if (!ChooseMode(choice_.mode, mapped_, request.highestIndex, choice_.channel, mode, refusal))
      return false;
    const ElementKind kind = ElementKindOf(mode.mode);
    // Each element kind has one offer bit, so a mode is allowed when the bit of its kind is among
    // those the core offers for this picture. A kind that is neither Char nor Short counts as
    // colour.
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
    // A mode can be offered and still be too narrow for the picture; that is a warning, not a
    // refusal. With 4 bits and highest index 16, 16 >= 1 << 4 holds, and the text says that index
    // 16 and others above 15 change: the low 4 bits of 16 are 0. With highest index 15 nothing is
    // said.
    if (request.highestIndex >= (1u << bits))
      mode.warnings.push_back("mode " + std::to_string(int(mode.mode)) + " keeps the low " +
                              std::to_string(bits) + (bits == 1 ? " bit" : " bits") +
                              " of each index; index " + std::to_string(request.highestIndex) +
                              " and others above " + std::to_string((1u << bits) - 1) +
                              " change");
    options = OptionsFor(mode.mode, choice_.channel, choice_.cSource);
    return true;
  }

  // Left for EncodeOne to read after the encode: the chosen mode, why it was chosen, and the
  // warnings. It has meaning only when Choose returned true.
  ModeChoice mode;
  std::string refusal;

 private:
  const EncodeChoice& choice_;
  const MappedPicture& mapped_;
};

// The palette as one line for the verbose notes. It stops at the palette's end or at
// FR_PALETTE_ENTRIES, whichever comes first. Only entry 0 can be the transparent one, and it is
// shown as a word because its colour says nothing.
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
  // The name to ask CoreFiles for after the encode. It differs from coreDestination for C source,
  // where the core is given an .fr name but writes the header composed from it.
  std::string coreWritten;
  std::string coreTemplate;
  // At most the first TEMPLATE_TEXT_LIMIT bytes of the template. EncodeOne moves them into
  // CoreFiles, so they are gone from the plan once the encode starts.
  std::vector<uint8_t> templateHead;
  bool hasTemplate = false;
  std::string codeName;  // the arrays' name in a C header
};

// Plans every output of one picture; false with the refusal, nothing planned.
bool PlanEncode(const std::string& input, const EncodeChoice& choice, const Common& common,
                RunFiles& files, EncodePlan& plan, std::string& error) {
  // The destination is chosen in this order: standard output, then a path derived from the input
  // and --output-dir, then --output as given. RunEncode refuses C source together with standard
  // output, so the C source branch below always has a real path to work from.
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
    // Only the name in memory changes; the folder stays that of the destination. For my-sprite.fr
    // with the arrays named my_sprite, the core is given my_sprite.fr, while the header on disk
    // still takes its path from my-sprite.fr.
    plan.coreDestination = CoreName(JoinFolder(FolderOf(plan.destination), plan.codeName + ".fr"));
    CSourcePaths paths{}, corePaths{};
    // Both sets of paths must fit. The core's can be too long when the tool's is not, for a long
    // --name makes its file name longer.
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
      // The core reads no more of a template than this.
      plan.templateHead.resize(TEMPLATE_TEXT_LIMIT);
      if (!ReadFileHead(paths.templatePath, plan.templateHead.data(), plan.templateHead.size(),
                        got, length, error)) {
        // The caller prints the error under the picture's name, so the template's own path is put
        // in front to show which file could not be read. No output of this picture is planned yet,
        // so there is nothing to abandon.
        error = std::string(paths.templatePath) + ": " + error;
        return false;
      }
      plan.templateHead.resize(got);
      // Kept apart from the size of templateHead, so that an empty template still counts as
      // present and is handed to the core. When there is no template, planning goes on and the
      // core reports TemplateMissing.
      plan.hasTemplate = true;
      // Registered before this picture's outputs are planned below, so that RunFiles already knows
      // the template as an input when it judges them.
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
  // A palette for standard output has no path to plan; DeliverEncode writes it straight to the
  // stream.
  if (!choice.paletteOut.empty() && choice.paletteOut != STANDARD_STREAM) {
    if (!files.Plan(ROLE_PALETTE_OUTPUT, choice.paletteOut, owner, true, false, error, warning)) {
      // The picture's own output may already be planned at this point. It has to be dropped as
      // well, since a false result promises that nothing stays planned.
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
  // At most one of the two stream writes takes place, because RunEncode refuses --output and
  // --palette-out both set to standard output.
  if (plan.toStandardOutput && !WriteStandardOutput(made, error)) return false;
  if (choice.paletteOut == STANDARD_STREAM && !WriteStandardOutput(palette, error)) return false;
  // The output folder is made only here, after the encode has succeeded, so a picture that is
  // refused does not cause one to be created.
  if (!plan.toStandardOutput &&
      (!MakeOutputDir(common.outputDir, error) || !files.Write(plan.written, made, error)))
    return false;
  if (!choice.paletteOut.empty() && choice.paletteOut != STANDARD_STREAM &&
      !files.Write(choice.paletteOut, palette, error))
    return false;
  return true;
}

// Takes one picture through the whole run: read, map the colours, plan the outputs, encode in
// memory, deliver. Each step that fails prints its message under the picture's name and returns
// false, and no output is written before DeliverEncode. order is null when no --palette was given.
bool EncodeOne(const std::string& input, const EncodeChoice& choice, const PaletteOrder* order,
               const Common& common, RunFiles& files) {
  const std::string name = ShownName(input);
  std::string error;
  SourcePicture source;
  {
    // The file's raw bytes live only in this block, so they are freed before the colours are
    // mapped and are not held beside the decoded pixels.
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

  // MODE_AUTO is not an FR mode, so it must be ruled out before the cast and TraitsOf. In auto the
  // mode is not known yet and the mapping is told nothing about transparency.
  const bool transparentMode = choice.mode != MODE_AUTO &&
                               TraitsOf(static_cast<FrMode>(choice.mode)).transparentIndex0;
  MappedPicture mapped;
  if (!MapColours(source, order, transparentMode, mapped, error)) {
    Fail(name, error);
    return false;
  }
  // From here on only mapped is used; emptying source lets go of the decoded picture before the
  // encode needs memory of its own.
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
  // Only a starting value: Choose replaces it with the options of the chosen mode before it
  // returns true.
  SaveOptions options = OptionsFor(FR_COLOUR16_PLANAR);
  ConverterChoice converter(choice, mapped);
  CoreFiles core;
  // The template must be held under the name composed with CorePathRules, the same rules
  // EncodeImage is given below, or the core would not find it.
  if (plan.hasTemplate) core.Hold(plan.coreTemplate, std::move(plan.templateHead));
  // Nothing reaches the disk here. The core reads the template from CoreFiles and writes its
  // result there, and Take fetches that result under plan.coreWritten.
  const EncodeStatus status = EncodeImage(plan.coreDestination.c_str(), &host.image, converter,
                                          options, core, CorePathRules());
  if (status != EncodeStatus::Written) {
    // The planned outputs are given up before the message, so that a picture that made nothing
    // leaves no claim in the RunFiles shared with the next ones.
    files.Abandon();
    Fail(name, status == EncodeStatus::Cancelled
                   ? converter.refusal
                   : EncodeFailure(status, mapped.picture, plan.written, order != nullptr));
    return false;
  }
  // The warnings wait until the encode has succeeded; a refused picture shows its refusal alone.
  for (const std::string& warning : converter.mode.warnings) Warn(name, warning);
  const FrMode mode = converter.mode.mode;
  Note(common, name,
       "mode " + std::to_string(int(mode)) + " (" + FrModeName(mode) + "): " +
           converter.mode.why);

  const std::vector<uint8_t> made = core.Take(plan.coreWritten);
  std::vector<uint8_t> palette;
  if (!choice.paletteOut.empty()) {
    GamePaletteForm form;
    // The result needs no check, as RunEncode has already refused a name without a known form. The
    // call is repeated only to fill form.
    GamePaletteFormOf(choice.paletteOut, form);
    // The arrays of the header and of the palette share one name.
    const std::string codeName =
        !plan.codeName.empty()           ? plan.codeName
        : form == GamePaletteForm::Bytes ? std::string()
                                         : NameForCode(plan.toStandardOutput ? input
                                                                             : plan.destination,
                                                       choice.name, name);
    // The mode and channel used for the picture go in as well, so the palette matches the indices
    // just encoded. Raw bytes made without a header carry an empty name. With the picture on
    // standard output, the name comes from the input, since plan.destination is then only a
    // placeholder.
    palette = FormatGamePalette(GamePaletteOf(mapped.picture, mode, choice.channel), form,
                                codeName);
  }
  const bool delivered = DeliverEncode(plan, choice, common, made, palette, files, error);
  // Called whether or not delivery succeeded, and before the result is looked at, so the plan of
  // this picture is closed before the next one begins.
  files.Settle();
  if (!delivered) {
    Fail(name, error);
    return false;
  }
  if (!choice.paletteOut.empty())
    Note(common, name, "palette for game code written to " + ShownName(choice.paletteOut));
  // The second argument is true when standard output carries the picture or the palette, so that
  // Report can keep its line out of that data.
  Report(common, plan.toStandardOutput || choice.paletteOut == STANDARD_STREAM,
         name + " -> " + (plan.toStandardOutput ? std::string(STANDARD_STREAM) : plan.written) +
             ": " + (choice.cSource ? "C source of mode " : "mode ") +
             std::to_string(int(mode)) + " (" + FrModeName(mode) + "), " +
             std::to_string(mapped.picture.width) + " x " +
             std::to_string(mapped.picture.height) + " pixels, " +
             std::to_string(made.size()) + " bytes\n");
  return true;
}

// Takes one letter in either case or the full word in lower case; "Red" is refused. channel is
// left alone on false.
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
  // The size test refuses forms such as "04". The digit range has a gap, as there is no mode 3, so
  // IsFrMode has the last word.
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '7' &&
      IsFrMode(unsigned(value[0] - '0'))) {
    mode = value[0] - '0';
    return true;
  }
  return false;
}

}  // namespace

// Checks the whole command line before any file is read, then reads the palette file once and
// encodes the pictures one after another. Returns 0 only when every picture was written.
int RunEncode(int argc, char** argv) {
  EncodeChoice choice;
  Common common;
  std::vector<Option> options = CommonOptions(common);
  // Each handler returns an empty string to accept its value, or the message to show. They write
  // into choice and common by reference, so both must stay in place until ParseOptions is done.
  options.insert(options.end(), {
      {"mode", 'm', true, [&](const char* value) {
         return ParseMode(value, choice.mode) ? std::string()
                                              : std::string("unknown mode '") + value + "' (" +
                                                    FrModeCodes() + " or auto)";
       }},
      {"channel", 'c', true, [&](const char* value) {
         return ParseChannel(value, choice.channel)
                    ? std::string()
                    : std::string("unknown channel '") + value + "' (R, G or B)";
       }},
      Flag("c-source", 'C', choice.cSource),
      Text("palette", 0, choice.paletteFile),
      Text("palette-out", 0, choice.paletteOut),
      {"name", 0, true, [&](const char* value) { return TakeCName("encode", value, choice.name); }},
  });
  const std::string wrong = ParseOptions("encode", argc, argv, options);
  if (!wrong.empty()) return UsageError(wrong);
  const std::vector<std::string> inputs = InputsOf(argc, argv);
  const std::string problem = InputsProblem("encode", "picture", "picture", common, inputs);
  if (!problem.empty()) return UsageError(problem);
  if (choice.cSource && common.output == STANDARD_STREAM)
    return UsageError("encode: C source needs a file for --output (its names and its \"format\" "
                      "template come from there)");
  // Used here only to test the name early, before any picture is read; EncodeOne works out the
  // form again when it needs it.
  GamePaletteForm form;
  if (!choice.paletteOut.empty() && !GamePaletteFormOf(choice.paletteOut, form))
    return UsageError("encode: --palette-out " + choice.paletteOut +
                      ": name it .h (a C array) or .bin (raw bytes), or - for standard output");
  // With several pictures each palette would go to the same place, one over the other. The arrays'
  // name below is limited for the same reason: one name cannot serve several headers.
  if (!choice.paletteOut.empty() && inputs.size() > 1)
    return UsageError("encode: --palette-out takes one picture only");
  if (!choice.name.empty() && inputs.size() > 1)
    return UsageError("encode: --name takes one picture only");
  if (choice.paletteOut == STANDARD_STREAM && common.output == STANDARD_STREAM)
    return UsageError("encode: --output and --palette-out cannot both be standard output");
  // Standard input can be read only once. This looks at inputs[0], so it must stay after the
  // InputsProblem check.
  if (choice.paletteFile == STANDARD_STREAM && inputs[0] == STANDARD_STREAM)
    return UsageError("encode: standard input (-) can only be the one input: the picture or "
                      "--palette, not both");

  RunFiles files;
  // All pictures and the palette file are registered before the first output is planned, so an
  // output that would land on a later input can be noticed while the first picture is handled.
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
  // EncodeOne stands on the left of && so that it runs even after a failure. If the second of
  // three pictures is refused, the third is still encoded and the exit status is EXIT_FAILED.
  for (const std::string& input : inputs)
    ok = EncodeOne(input, choice, choice.paletteFile.empty() ? nullptr : &order, common, files) &&
         ok;
  return ok ? 0 : EXIT_FAILED;
}

}  // namespace fr::tools
