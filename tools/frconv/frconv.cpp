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
#include "texts.h"

#ifndef FR_VERSION
// Used when the build does not define the version. It must be a string literal, because FrconvMain
// joins it to the text around it at compile time.
#define FR_VERSION "unknown"
#endif

namespace fr::tools {
namespace {

// The mascot stand-in is for Linux only: frconv.exe neither lists nor explains it.
#ifdef _WIN32
#define LISTEN_USAGE ""
// Both branches must define the same three names, as USAGE and HELP_END join them to their
// neighbours as string literals. The Japanese set further down follows the same pattern.
#define LISTEN_HELP ""
#define LISTEN_EXIT ""
#else
#define LISTEN_USAGE \
  "       frconv listen [OPTIONS]              show mascot remarks sent to port 11000\n"
// The option letters and limits here are plain text; the table in RunListen is what accepts them,
// and the two must be changed together.
#define LISTEN_HELP                                                                      \
  "listen: answers every SSTP request on 127.0.0.1 with \"SSTP/1.0 200 OK\" and shows the\n" \
  "remark in UTF-8, until interrupted. Exits with 3 when the port is taken.\n"           \
  "  -p, --port N         port (default 11000)\n"                                         \
  "  -r, --raw            show the script as it came, SakuraScript tags and all\n"         \
  "  -n, --count N        stop after N remarks\n"                                         \
  "      --ready-file F   write the listener's process id to F once it listens\n"         \
  "\n"
// Starts with its own comma because HELP_END places it between the last exit status and the full
// stop. Status 3 is not set in this file: RunListen passes on whatever RunListener returns.
#define LISTEN_EXIT ", 3 the port of listen is taken"
#endif

// The first part of the help, one line for each command. PrintHelp puts HELP directly after it,
// and HELP begins with a line break to leave a blank line between them.
const char USAGE[] =
    "Usage: frconv encode [OPTIONS] PICTURE...   a PNG or BMP picture to FR (or a C header)\n"
    "       frconv decode [OPTIONS] FILE.fr...   FR to a 256-colour PNG or BMP\n"
    "       frconv info [-q] FILE.fr...          an FR file's header and whether it is valid\n"
    "       frconv palette [OPTIONS] FILE.fr...  an FR file's palette for game code\n"
    LISTEN_USAGE
    "       frconv screen [OPTIONS] PICTURE...   WonderSwan tiles, maps and palettes\n"
    "       frconv render [OPTIONS] TILES MAP PALETTES  a screen back to a picture\n"
    "       frconv --help | --version\n";

// The limits in this text are written out by hand and do not follow the constants used by the
// encoder. 2040 pixels are 255 tiles of 8, and the index range ends at 16; a change to either
// limit has to be made here and in HELP_JA too. The text ends with a blank line because the help
// of screen and render comes next.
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

// The same in Japanese, for a Japanese locale.
#ifdef _WIN32
#define LISTEN_USAGE_JA ""
#define LISTEN_HELP_JA ""
#define LISTEN_EXIT_JA ""
#else
// Indented one column deeper than the English line, since the Japanese usage heading is wider on
// the screen; the commands then line up under the first one.
#define LISTEN_USAGE_JA \
  "        frconv listen [オプション]          ポート 11000 に届くマスコットへのコメントを表示\n"
#define LISTEN_HELP_JA                                                                     \
  "listen: 127.0.0.1 への SSTP の要求すべてに「SSTP/1.0 200 OK」と答え、止められるまで\n" \
  "コメントを UTF-8 で表示します。ポートが使われていれば終了コード 3 で終わります。\n"   \
  "  -p, --port N         ポート（既定は 11000）\n"                                         \
  "  -r, --raw            スクリプトを SakuraScript のタグごと届いたまま表示\n"             \
  "  -n, --count N        N 件のコメントで終了\n"                                           \
  "      --ready-file F   待ち受けを始めたらプロセス ID を F に書く\n"                      \
  "\n"
#define LISTEN_EXIT_JA "、3 listen のポートが使われていた"
#endif

// Must list the same commands as USAGE, in the same order. Nothing ties the two together, so a
// command added to one has to be added to the other by hand.
const char USAGE_JA[] =
    "使い方: frconv encode [オプション] 画像...    PNG か BMP の画像を FR に（または C ヘッダに）\n"
    "        frconv decode [オプション] FILE.fr... FR を 256 色の PNG か BMP に\n"
    "        frconv info [-q] FILE.fr...           FR ファイルのヘッダと、正しいかどうか\n"
    "        frconv palette [オプション] FILE.fr.. FR ファイルのパレットをゲームのコード用に\n"
    LISTEN_USAGE_JA
    "        frconv screen [オプション] 画像...    ワンダースワンのタイル、マップ、パレット\n"
    "        frconv render [オプション] タイル マップ パレット  画面を画像に戻す\n"
    "        frconv --help | --version\n";

// Follows HELP option by option. The lines are broken by width on the screen, where a Japanese
// character takes two columns, so they do not match the English ones one for one.
const char HELP_JA[] =
    "\n"
    "encode: 画像（パレット、グレー、RGB、RGBA の PNG か、RLE を含む 1〜32 ビットの BMP。\n"
    "最大 2040 x 2040 ピクセル）ごとに、同じ場所へ「画像名.fr」を書きます。異なる色それぞれが\n"
    "そのまま 1 つのパレットのエントリになります。完全に透明なピクセルはすべて 0 番になり、\n"
    "色は画像に現れた順に続きます。パレット形式の画像は自身のインデックス（0〜16）のままです。\n"
    "  -m, --mode MODE      FR のモード: 0 白黒 2 階調、1 グレー 4 階調、2 グレー 3 階調と\n"
    "                       透明色、4 16 色、5 16 色パックト形式、6 15 色と透明色、7 その\n"
    "                       パックト形式。auto（既定）はすべての色がグレーのときだけグレーの\n"
    "                       モード、0 番が透明なら透明色のモード、それ以外は色を失わない最小\n"
    "                       のモード\n"
    "  -c, --channel R|G|B  グレーの階調にする色の成分（モード 0〜2。既定は R）\n"
    "  -C, --c-source       代わりに C ヘッダ（.h）を書く。出力フォルダにあるテンプレート\n"
    "                       ファイル「format」に従います\n"
    "      --palette FILE   エントリの順序を決める: パレット形式の PNG、GIMP のパレット\n"
    "                       （.gpl）、モード 4〜7 の FR ファイル、#RRGGBB の行のテキスト\n"
    "      --palette-out FILE  ゲームのコード用のパレットも書く: FILE.h は C の配列、\n"
    "                       FILE.bin はリトルエンディアンのバイト列、- は標準出力に C の配列\n"
    "      --name NAME      C の配列の名前（既定はファイル名を C の名前にしたもの。\n"
    "                       my-sprite.v2 は my_sprite_v2 になり、警告が出ます）\n"
    "  -o, --output FILE    出力ファイル（画像 1 つのときだけ）。- は標準出力\n"
    "  -d, --output-dir DIR 出力を DIR に書く。なければ作ります\n"
    "  -q, --quiet          成功したときは何も表示しない\n"
    "  -v, --verbose        各段階で何をしたかを表示: 見つけた色、パレットの順、選んだ\n"
    "                       モードとその理由\n"
    "\n"
    "decode: FILE.fr ごとに、frload.dll が読むとおりに同じ場所へ FILE.png を書きます。\n"
    "パレットは 256 エントリ（モード 2 では 0 番が緑で透明、モード 6 と 7 では 0 番が透明）、\n"
    "大きさは 8 x 8 のタイル単位に切り上げます。\n"
    "  -f, --format png|bmp 出力の形式（既定は --output の拡張子から。なければ png）\n"
    "  -o, --output FILE    -d, --output-dir DIR    -q, --quiet    -v, --verbose    encode\n"
    "                       と同じ\n"
    "      --force          すでにある画像を置き換える（入力は決して置き換えません）\n"
    "\n"
    "info: ヘッダのすべての項目、予定と実際の長さ、読み込めるかどうかを表示します。\n"
    "正しい FR ファイルでなければ終了コード 1 で終わります。\n"
    "  -q, --quiet          何も表示しない。終了コードだけで知らせます\n"
    "\n"
    "palette: FILE.fr ごとに、16 個の色の値 0x0RGB（モード 4〜7）か 4 バイトの濃淡\n"
    "（モード 0〜2）を、C の配列として標準出力に書きます。\n"
    "  -o, --output FILE    FILE.h は C の配列、FILE.bin はリトルエンディアンのバイト列\n"
    "      --name NAME      -q, --quiet    -v, --verbose    encode と同じ\n"
    "\n"
    "FILE や画像に - を指定すると標準入力です（入力 1 つだけで、--output が必要です）。\n"
    "\n";

// The full stop is a literal of its own so that LISTEN_EXIT_JA can stand before it, and the
// sentence ends properly on every platform.
const char HELP_END_JA[] =
    LISTEN_HELP_JA
    "終了コード: 0 完了、1 ファイルを受け付けないか書けなかった、2 使い方の誤り" LISTEN_EXIT_JA
    "。\n";

// After the help of screen and render.
const char HELP_END[] =
    LISTEN_HELP
    "Exit status: 0 done, 1 a file was refused or could not be written, 2 usage error" LISTEN_EXIT
    ".\n";

// Parses the options of listen, then hands over to RunListener and returns its status. FrconvMain
// passes that status through Printed like that of the other commands.
int RunListen(int argc, char** argv) {
  ListenOptions listen;
  // The ranges leave out 0 for both numbers: a port must be 1 to 65535 and a count at least 1.
  // Running without a limit is therefore asked for by leaving out --count, not by giving 0.
  const std::string wrong =
      ParseOptions("listen", argc, argv,
                   {Number("listen", "port", 'p', 1, 65535, listen.port),
                    Flag("raw", 'r', listen.raw),
                    Number("listen", "count", 'n', 1, 1000000000, listen.count),
                    Text("ready-file", 0, listen.readyFile)});
  if (!wrong.empty()) return UsageError(wrong);
  // After parsing, optind is the index of the first argument that is not an option. Anything left
  // would be a file name, which is refused here so that it is not silently ignored.
  if (optind < argc) return UsageError("listen: takes no files");
  return RunListener(listen, stdout);
}

// One row of the command table. run is given the arguments from the command's name onwards, so its
// argv[0] is that name and not the program's.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};
// FrconvMain finds a command by comparing names with this table, so a new command needs a row here
// besides its help. The row of listen is there on every platform; only the help text depends on
// the platform.
constexpr Command COMMANDS[] = {{"encode", RunEncode}, {"decode", RunDecode},
                                {"info", RunInfo},     {"palette", RunPalette},
                                {"listen", RunListen}, {"screen", RunScreen},
                                {"render", RunRender}};

// The help, in the user's language.
void PrintHelp() {
  // The language is asked for once, so all four parts come out in the same one. The order matters:
  // the texts are written to follow each other, and the exit statuses close the whole.
  const bool japanese = UserLanguage() == Language::Japanese;
  Print(stdout, std::string(japanese ? USAGE_JA : USAGE) + (japanese ? HELP_JA : HELP) +
                    (japanese ? SCREEN_HELP_JA : SCREEN_HELP) +
                    (japanese ? HELP_END_JA : HELP_END),
        true);
}

// "frconv: MESSAGE" on standard error, in the user's language. When even that cannot be
// composed (memory may still be short), the English words go out as they are.
void SayFailure(const char* message) {
  // Composing the message allocates memory and can throw. FrconvMain calls this from its catch
  // blocks, where a second exception would leave the function and end the program without a word,
  // so every exception is stopped here. The fallback uses only the text it was given.
  try {
    Print(stderr, "frconv: " + Said(message) + "\n", true);
  } catch (...) {
    std::fprintf(stderr, "frconv: %s\n", message);
  }
}

// `status`, unless what was printed on standard output could not all be written: then 1.
int Printed(int status) {
  // Cleared first, so that an error left over from earlier work is not given as the reason for
  // this one.
  errno = 0;
  // Printed text may still sit in the buffer, so a full disk can show up only at the flush. ferror
  // also catches a write that failed earlier, even when the flush itself now succeeds.
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (flushed) return status;
  // Read before SayFailure is called, since its own output may change errno. When the failure
  // happened earlier, errno can still be 0 here, and the message then goes out without a reason.
  const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : "";
  SayFailure(("cannot write standard output" + reason).c_str());
  // A later run in the same process starts with a clean stream.
  std::clearerr(stdout);
  // Only a success is turned into a failure. A status of 2 for wrong usage stays 2, as it says
  // more about what went wrong.
  return status == 0 ? EXIT_FAILED : status;
}

}  // namespace

// Answers the help and version requests itself, finds any other command in COMMANDS and runs it,
// and turns exceptions into messages and exit statuses. Since it can be called more than once in a
// process, it resets the state of getopt each time.
int FrconvMain(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given");
  opterr = 0;  // the commands say what was wrong themselves
  // Every call parses afresh: 0 makes both glibc's and musl's getopt start over.
  optind = 0;
  const std::string command = argv[1];
  // Looks at every argument up to "--", so "frconv encode --help" shows the help and runs nothing.
  // This happens before any option is parsed, so --help wins even where an option would have taken
  // it as its value. After "--" it is an ordinary name.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintHelp();
      return Printed(0);
    }
  // The short -h counts only in the place of the command; after a command's name it is left to
  // that command's own option parser.
  if (command == "--help" || command == "-h") {
    PrintHelp();
    return Printed(0);
  }
  if (command == "--version") {
    const std::string version =
        "frconv " FR_VERSION " (the FR format of frsave.dll and frload.dll " FR_VERSION ")";
    Print(stdout, Said(version) + "\n", true);
    return Printed(0);
  }
  // The command's own options follow it; getopt starts from the command as argv[0].
  int status = EXIT_USAGE;
  // Running out of memory, or any other failure below, ends the command with a message.
  try {
    // Stays null when no name matches, which is how an unknown command is told apart below.
    const Command* run = nullptr;
    for (const Command& c : COMMANDS)
      if (command == c.name) run = &c;
    if (run == nullptr) return UsageError("unknown command '" + command + "'");
    // The arguments move up by one. For "frconv encode -m 4 a.png" argc goes from 5 to 4, argv[0]
    // becomes "encode", and the parser meets -m first.
    status = run->run(argc - 1, argv + 1);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so it has to be caught first; in the other order it
    // would be reported as an internal error.
    SayFailure("out of memory");
    status = EXIT_FAILED;
  } catch (const std::exception& failure) {
    SayFailure((std::string("internal error: ") + failure.what()).c_str());
    status = EXIT_FAILED;
  } catch (...) {
    // Reached by a thrown value that is not a std::exception, so there is no text to show with the
    // message.
    SayFailure("internal error");
    status = EXIT_FAILED;
  }
  // A command that ended in an exception comes through here too, so whatever it had printed before
  // is still flushed and checked.
  return Printed(status);
}

}  // namespace fr::tools
