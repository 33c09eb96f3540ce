// frconv: palette pictures to WonderWitch FR files and back, on the plug-ins' own core, so
// that what it writes is byte for byte what frsave.dll writes for the same choices.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "frconv.h"
#include "frconv_commands.h"
#include "frconv_report.h"
#include "screen_command.h"
#include "sstp_listener.h"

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
    LISTEN_USAGE
    "       frconv screen [OPTIONS] PICTURE...   WonderSwan tiles, maps and palettes\n"
    "       frconv render [OPTIONS] TILES MAP PALETTES  a screen back to a picture\n"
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
