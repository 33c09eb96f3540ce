// frconv: palette pictures to WonderWitch FR files and back, on the plug-ins' own core, so
// that what it writes is byte for byte what frsave.dll writes for the same choices.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "csource.h"
#include "decode.h"
#include "encode.h"
#include "fr_report.h"
#include "frconv.h"
#include "host_picture.h"
#include "load_remarks.h"
#include "platform_posix.h"
#include "png_codec.h"
#include "sstp_listener.h"

#ifndef FR_VERSION
#define FR_VERSION "unknown"
#endif

namespace fr::tools {
namespace {

constexpr int EXIT_FAILED = 1;  // a file was refused or could not be made
constexpr int EXIT_USAGE = 2;
constexpr size_t INPUT_LIMIT = size_t{256} << 20;

const char USAGE[] =
    "Usage: frconv encode [OPTIONS] PICTURE...   palette PNG or BMP to FR (or a C header)\n"
    "       frconv decode [OPTIONS] FILE.fr...   FR to a 256-colour PNG or BMP\n"
    "       frconv info FILE.fr...               an FR file's header and whether it is valid\n"
    "       frconv listen [OPTIONS]              show mascot remarks sent to port 11000\n"
    "       frconv --help | --version\n";

const char HELP[] =
    "\n"
    "encode: each PICTURE (a palette PNG or BMP of 1, 2, 4 or 8 bits per pixel, palette\n"
    "indices 0 to 16, at most 2040 x 2040 pixels) is written as PICTURE.fr beside it.\n"
    "  -m, --mode MODE      FR mode: 0 two levels, 1 four greys, 2 three greys and\n"
    "                       transparent, 4 16 colours, 5 16 colours packed, 6 15 colours\n"
    "                       and transparent, 7 the same packed; or auto (default): the\n"
    "                       smallest mode that keeps every index (0, 1 or 4)\n"
    "  -c, --channel R|G|B  colour component that gives the grey levels (modes 0-2;\n"
    "                       default R)\n"
    "  -C, --c-source       write a C header (.h) instead, laid out by the template file\n"
    "                       \"format\" that must stand in the output folder\n"
    "  -o, --output FILE    the output file (one PICTURE only)\n"
    "  -d, --output-dir DIR write the outputs into DIR\n"
    "  -q, --quiet          say nothing on success\n"
    "\n"
    "decode: each FILE.fr becomes FILE.png beside it, as frload.dll loads it: a 256-entry\n"
    "palette (entry 0 green in mode 2), the size rounded up to whole 8 x 8 tiles.\n"
    "  -f, --format png|bmp output format (default: from --output's extension, else png)\n"
    "  -o, --output FILE    -d, --output-dir DIR    -q, --quiet    as for encode\n"
    "\n"
    "info: prints every header field, the expected and the actual length, and the verdict\n"
    "of the import. Exits with 1 when a file is not a valid FR file.\n"
    "\n"
    "listen: answers every SSTP request on 127.0.0.1 with \"SSTP/1.0 200 OK\" and shows the\n"
    "remark in UTF-8, until interrupted. Exits with 3 when the port is taken.\n"
    "  -p, --port N         port (default 11000)\n"
    "  -r, --raw            show the script as it came, SakuraScript tags and all\n"
    "  -n, --count N        stop after N remarks\n"
    "      --ready-file F   write the listener's process id to F once it listens\n"
    "\n"
    "Exit status: 0 done, 1 a file was refused or could not be written, 2 usage error.\n";

void Fail(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "frconv: %s: %s\n", name.c_str(), reason.c_str());
}

int UsageError(const std::string& reason) {
  std::fprintf(stderr, "frconv: %s\n", reason.c_str());
  std::fprintf(stderr, "Try 'frconv --help' for more.\n");
  return EXIT_USAGE;
}

// The whole file, refusing anything that is not a regular file of sensible size.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = "not a regular file";
    return false;
  }
  if (uint64_t(info.st_size) > INPUT_LIMIT) {
    close(fd);
    error = "the file is too large (" + std::to_string(info.st_size) + " bytes)";
    return false;
  }
  bytes.resize(size_t(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  close(fd);
  bytes.resize(done);
  return true;
}

bool ReadPicture(const std::vector<uint8_t>& bytes, PalettePicture& picture, std::string& error) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    return ReadBmp(bytes.data(), bytes.size(), picture, error);
  if (bytes.size() >= sizeof PNG_SIGNATURE &&
      std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0)
    return ReadPng(bytes.data(), bytes.size(), picture, error);
  error = "not a PNG or BMP picture";
  return false;
}

// Writes through a temporary file beside `path`, so that a failure leaves no part behind.
bool WriteOutput(Platform& platform, const std::string& path, const std::vector<uint8_t>& bytes) {
  PlatformFile* file = platform.CreateBeside(path.c_str());
  if (file == nullptr) return false;
  if (!platform.Write(file, bytes.data(), bytes.size())) {
    platform.Discard(file);
    return false;
  }
  return platform.Commit(file, path.c_str());
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// `input` with its extension replaced by `extension`, in `outputDir` when one is given.
std::string OutputPath(const std::string& input, const std::string& extension,
                       const std::string& outputDir) {
  std::string name = input;
  if (!outputDir.empty()) name = outputDir + "/" + input.substr(FolderOf(input).size());
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) name.erase(dot);
  return name + extension;
}

struct Common {
  std::string output;
  std::string outputDir;
  bool quiet = false;
};

// ---- encode ----------------------------------------------------------------------------

struct EncodeChoice {
  int mode = -1;  // -1: auto
  GreyChannel channel = GreyChannel::Red;
  bool cSource = false;
};

FrMode AutoMode(uint8_t highest) {
  if (highest <= 1) return FR_MONO2;
  if (highest <= 3) return FR_GREY4;
  return FR_COLOUR16_PLANAR;
}

std::string OfferedModes(uint8_t offered) {
  std::string modes;
  if (offered & OFFER_MONO2) modes += "0, ";
  if (offered & OFFER_GREY) modes += "1, 2, ";
  return modes + "4, 5, 6, 7";
}

std::string EncodeFailure(EncodeStatus status, const PalettePicture& picture,
                          const std::string& output) {
  switch (status) {
    case EncodeStatus::PictureEmpty: return "the picture has no pixels";
    case EncodeStatus::PictureTooLarge:
      return "the picture is " + std::to_string(picture.width) + " x " +
             std::to_string(picture.height) +
             " pixels; FR pictures are at most 2040 pixels (255 tiles) each way";
    case EncodeStatus::IndexTooHigh:
      return "the picture uses palette index " + std::to_string(picture.HighestIndex()) +
             "; FR pictures use indices 0 to 16 only (move the colours in use to the start "
             "of the palette)";
    case EncodeStatus::NoWorkMemory: return "out of memory";
    case EncodeStatus::CannotWrite: return "cannot write " + output;
    case EncodeStatus::TemplateMissing:
      return "no \"format\" template in " +
             (FolderOf(output).empty() ? std::string("the current folder") : FolderOf(output)) +
             " (C source is laid out by the \"format\" file beside the output)";
    case EncodeStatus::PathTooLong: return "the output path is longer than 259 bytes";
    case EncodeStatus::BadRecordSize: return "internal error: bad record size";
    case EncodeStatus::Cancelled: return "cancelled";
    case EncodeStatus::Written: break;
  }
  return "failed";
}

bool EncodeOne(const std::string& input, const EncodeChoice& choice, const Common& common) {
  std::vector<uint8_t> bytes;
  std::string error;
  PalettePicture picture;
  if (!ReadWholeFile(input, bytes, error) || !ReadPicture(bytes, picture, error)) {
    Fail(input, error);
    return false;
  }
  bytes = {};
  const uint8_t highest = picture.HighestIndex();
  const FrMode mode = choice.mode < 0 ? AutoMode(highest) : static_cast<FrMode>(choice.mode);
  // Only what the plug-in's dialog would offer for this picture; indices of 17 and above are
  // refused by the core itself.
  if (highest < FIRST_REFUSED_INDEX) {
    const uint8_t offered = OfferedKindsFor(highest);
    const uint8_t needed = ElementKindOf(mode) == ElementKind::Char    ? OFFER_MONO2
                           : ElementKindOf(mode) == ElementKind::Short ? OFFER_GREY
                                                                       : OFFER_COLOUR;
    if ((offered & needed) == 0) {
      Fail(input, "mode " + std::to_string(int(mode)) + " is not offered for a picture using " +
                      "palette indices up to " + std::to_string(highest) +
                      " (modes offered: " + OfferedModes(offered) + ")");
      return false;
    }
    const unsigned bits = TraitsOf(mode).bitsPerPixel;
    if (highest >= (1u << bits))
      std::fprintf(stderr,
                   "frconv: %s: warning: mode %d keeps the low %u bit%s of each index; "
                   "index %u and others above %u change\n",
                   input.c_str(), int(mode), bits, bits == 1 ? "" : "s", unsigned(highest),
                   (1u << bits) - 1);
  }

  const std::string destination =
      common.output.empty() ? OutputPath(input, ".fr", common.outputDir) : common.output;
  HostPicture host(picture);
  SaveOptions options = OptionsFor(mode, choice.channel, choice.cSource);
  FixedSaveOptions source(options);
  PosixPlatform platform;
  const EncodeStatus status =
      EncodeImage(destination.c_str(), &host.image, source, options, platform, PathRules::PosixBytes);
  if (status != EncodeStatus::Written) {
    Fail(input, EncodeFailure(status, picture, destination));
    return false;
  }
  if (!common.quiet) {
    CSourcePaths paths{};
    ComposeCSourcePaths(destination.c_str(), paths, PathRules::PosixBytes);
    const std::string written = choice.cSource ? paths.outputPath : destination;
    struct stat info {};
    stat(written.c_str(), &info);
    std::printf("%s -> %s: %s%d (%s), %d x %d pixels, %lld bytes\n", input.c_str(), written.c_str(),
                choice.cSource ? "C source of mode " : "mode ", int(mode), FrModeName(mode),
                picture.width, picture.height, static_cast<long long>(info.st_size));
  }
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
    mode = -1;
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

std::string DecodeFailure(DecodeStatus status, const std::string& input) {
  switch (status) {
    case DecodeStatus::CannotOpen: return "cannot open the file";
    case DecodeStatus::NotFr:
    case DecodeStatus::BadMode:
    case DecodeStatus::WrongLength: {
      std::vector<uint8_t> bytes;
      std::string error;
      if (!ReadWholeFile(input, bytes, error)) return error;
      const size_t head = bytes.size() < FR_REPORT_HEAD_BYTES ? bytes.size() : FR_REPORT_HEAD_BYTES;
      return SummariseFrReport(DescribeFr(bytes.data(), head, bytes.size()));
    }
    case DecodeStatus::NoMemory:
    case DecodeStatus::NoTileMemory: return "out of memory";
    case DecodeStatus::ShortRead: return "the file could not be read in full";
    case DecodeStatus::BadRecordSize: return "internal error: bad record size";
    case DecodeStatus::Loaded: break;
  }
  return "failed";
}

bool DecodeOne(const std::string& input, const std::string& format, const Common& common) {
  std::string destination = common.output;
  std::string kind = format;
  if (destination.empty()) {
    if (kind.empty()) kind = "png";
    destination = OutputPath(input, "." + kind, common.outputDir);
  } else if (kind.empty()) {
    const size_t dot = destination.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : destination.substr(dot + 1);
    kind = strcasecmp(extension.c_str(), "bmp") == 0 ? "bmp" : "png";
  }

  PosixPlatform platform;
  LoadRemarks silent;
  DPImage image{};
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  const DecodeStatus status = DecodeImage(input.c_str(), &image, silent, platform);
  if (status != DecodeStatus::Loaded) {
    Fail(input, DecodeFailure(status, input));
    return false;
  }
  PalettePicture picture;
  std::string error;
  const bool received = PictureFromHostImage(image, picture, error);
  // The three blocks are the host's now: the bitmap block, and the two cells.
  platform.FreeHostBlock(*image.bitmapCell);
  platform.FreeHostBlock(image.bitmapCell);
  platform.FreeHostBlock(image.pixelCell);
  if (!received) {
    Fail(input, "internal error: " + error);
    return false;
  }

  std::vector<uint8_t> bytes;
  if (kind == "bmp") {
    bytes = WriteBmp(picture);
  } else if (!WritePng(picture, 8, bytes, error)) {
    Fail(input, error);
    return false;
  }
  if (!WriteOutput(platform, destination, bytes)) {
    Fail(input, "cannot write " + destination);
    return false;
  }
  if (!common.quiet)
    std::printf("%s -> %s: %d x %d pixels, 256 colours, transparent index %s\n", input.c_str(),
                destination.c_str(), picture.width, picture.height,
                image.transparentIndex == 0 ? "0" : "none");
  return true;
}

// ---- info ------------------------------------------------------------------------------

bool InfoOne(const std::string& input) {
  const int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Fail(input,
         fd < 0 ? std::string("cannot open: ") + std::strerror(errno) : "not a regular file");
    if (fd >= 0) close(fd);
    return false;
  }
  uint8_t head[FR_REPORT_HEAD_BYTES];
  size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  const FrReport report = DescribeFr(head, got, uint64_t(info.st_size));
  std::fputs(FormatFrReport(report, input).c_str(), stdout);
  return report.verdict == FrVerdict::Valid;
}

// ---- commands --------------------------------------------------------------------------

int RunEncode(int argc, char** argv) {
  static const option LONG[] = {{"mode", required_argument, nullptr, 'm'},
                                {"channel", required_argument, nullptr, 'c'},
                                {"c-source", no_argument, nullptr, 'C'},
                                {"output", required_argument, nullptr, 'o'},
                                {"output-dir", required_argument, nullptr, 'd'},
                                {"quiet", no_argument, nullptr, 'q'},
                                {nullptr, 0, nullptr, 0}};
  EncodeChoice choice;
  Common common;
  for (int c; (c = getopt_long(argc, argv, "m:c:Co:d:q", LONG, nullptr)) != -1;) {
    switch (c) {
      case 'm':
        if (!ParseMode(optarg, choice.mode))
          return UsageError(std::string("unknown mode '") + optarg +
                            "' (0, 1, 2, 4, 5, 6, 7 or auto)");
        break;
      case 'c':
        if (!ParseChannel(optarg, choice.channel))
          return UsageError(std::string("unknown channel '") + optarg + "' (R, G or B)");
        break;
      case 'C': choice.cSource = true; break;
      case 'o': common.output = optarg; break;
      case 'd': common.outputDir = optarg; break;
      case 'q': common.quiet = true; break;
      default:
        return UsageError(std::string("encode: unknown option or missing value: ") +
                          argv[optind - 1]);
    }
  }
  if (optind >= argc) return UsageError("encode: no picture given");
  if (!common.output.empty() && argc - optind > 1)
    return UsageError("encode: --output takes one picture only");
  bool ok = true;
  for (int i = optind; i < argc; ++i) ok = EncodeOne(argv[i], choice, common) && ok;
  return ok ? 0 : EXIT_FAILED;
}

int RunDecode(int argc, char** argv) {
  static const option LONG[] = {{"format", required_argument, nullptr, 'f'},
                                {"output", required_argument, nullptr, 'o'},
                                {"output-dir", required_argument, nullptr, 'd'},
                                {"quiet", no_argument, nullptr, 'q'},
                                {nullptr, 0, nullptr, 0}};
  std::string format;
  Common common;
  for (int c; (c = getopt_long(argc, argv, "f:o:d:q", LONG, nullptr)) != -1;) {
    switch (c) {
      case 'f':
        format = optarg;
        if (format != "png" && format != "bmp")
          return UsageError("unknown format '" + format + "' (png or bmp)");
        break;
      case 'o': common.output = optarg; break;
      case 'd': common.outputDir = optarg; break;
      case 'q': common.quiet = true; break;
      default:
        return UsageError(std::string("decode: unknown option or missing value: ") +
                          argv[optind - 1]);
    }
  }
  if (optind >= argc) return UsageError("decode: no FR file given");
  if (!common.output.empty() && argc - optind > 1)
    return UsageError("decode: --output takes one file only");
  bool ok = true;
  for (int i = optind; i < argc; ++i) ok = DecodeOne(argv[i], format, common) && ok;
  return ok ? 0 : EXIT_FAILED;
}

int RunInfo(int argc, char** argv) {
  static const option LONG[] = {{nullptr, 0, nullptr, 0}};
  if (getopt_long(argc, argv, "", LONG, nullptr) != -1)
    return UsageError(std::string("info: unknown option: ") + argv[optind - 1]);
  if (optind >= argc) return UsageError("info: no FR file given");
  bool ok = true;
  for (int i = optind; i < argc; ++i) {
    if (i > optind) std::printf("\n");
    ok = InfoOne(argv[i]) && ok;
  }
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
      default:
        return UsageError(std::string("listen: unknown option or missing value: ") +
                          argv[optind - 1]);
    }
  }
  if (optind < argc) return UsageError("listen: takes no files");
  return RunListener(options, stdout);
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
      std::printf("%s%s", USAGE, HELP);
      return 0;
    }
  if (command == "--help" || command == "-h") {
    std::printf("%s%s", USAGE, HELP);
    return 0;
  }
  if (command == "--version") {
    std::printf("frconv " FR_VERSION " (the FR format of frsave.dll and frload.dll " FR_VERSION
                ")\n");
    return 0;
  }
  // The command's own options follow it; getopt starts from the command as argv[0].
  int status = EXIT_USAGE;
  if (command == "encode")
    status = RunEncode(argc - 1, argv + 1);
  else if (command == "decode")
    status = RunDecode(argc - 1, argv + 1);
  else if (command == "info")
    status = RunInfo(argc - 1, argv + 1);
  else if (command == "listen")
    status = RunListen(argc - 1, argv + 1);
  else
    return UsageError("unknown command '" + command + "'");
  std::fflush(stdout);
  return status;
}

}  // namespace fr::tools
