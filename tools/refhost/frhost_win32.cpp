// frhost: a reference host for the FR plug-ins, standing in for D-Pixed. It opens a frame
// window of the editor's class and title, so that the plug-ins find their owner, loads the
// DLLs from a folder and calls them through their exports as the editor does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_codec.h"
#include "choice.h"
#include "console_win32.h"
#include "dialog_driver_win32.h"
#include "dp_records.h"
#include "fr_report.h"
#include "host_picture.h"
#include "sjis_path.h"
#include "win32_host.h"

#ifndef FR_VERSION
// Must be a plain narrow string literal, because it is joined at compile time to narrow literals
// in the frame window and to wide ones in --version.
#define FR_VERSION "unknown"
#endif

namespace fr::tools {
namespace {

constexpr int EXIT_PLUGIN_FAILED = 1;  // the plug-in returned 0
constexpr int EXIT_HOST_ERROR = 2;     // usage, or something frhost itself could not do
constexpr int EXIT_CHOICE_FAILED = 3;  // the scripted choice could not be made
// 256 shifted left by 20 is 268,435,456 bytes (256 MiB). Staying below 4 GiB lets ReadWholeFile
// pass the size to ReadFile as a DWORD without loss.
constexpr DWORD INPUT_LIMIT = 256u << 20;


// The frame window's class name is the editor's own, held in dp_records.h.
const wchar_t USAGE_BEFORE_CLASS[] =
    L"Usage: frhost [OPTIONS] save PICTURE.bmp DEST.fr   save through frsave.dll's _DPEncode\n"
    L"       frhost [OPTIONS] load FILE.fr OUT.bmp        load through frload.dll's _DPDecode\n"
    L"       frhost [OPTIONS] info DLL                    what the plug-in's _DPGetInfo reports\n"
    L"       frhost --help | --version\n"
    L"\n"
    L"A stand-in for the editor D-Pixed: a window of class \"";
// The usage text is in two halves because the class name between them is a narrow constant,
// widened only when --help is printed.
const wchar_t USAGE_AFTER_CLASS[] =
    L"\" titled\n"
    L"\"D-Pixed\" owns the plug-ins' dialog and message boxes, which are real.\n"
    L"\n"
    L"  --plugins DIR       folder of frsave.dll and frload.dll (default: frhost's own)\n"
    L"  --choose CHOICE     save: make the choice in the save dialog by script and close\n"
    L"                      message boxes with OK; CHOICE is MODE[,packed][,csource]\n"
    L"                      [,channel=R|G|B] with MODE 0, 1, 2, 4, 5, 6 or 7; ok; cancel\n"
    L"  --batch             close message boxes with OK, and press OK in the save dialog\n"
    L"                      on what it preselects (the same as --choose ok)\n"
    L"  --pace MS           with --choose: wait MS milliseconds after each click\n"
    L"  --transparent N     save: the editor's transparent palette index (default 255,\n"
    L"                      none; 0 makes the dialog preselect the transparent formats)\n"
    L"  --encoding utf8|ansi  text written to a pipe or file (default: UTF-8 under Wine,\n"
    L"                      the ANSI code page on Windows; a console gets Unicode)\n"
    L"\n"
    L"PICTURE is a palette BMP (1, 2, 4 or 8 bits per pixel); it is handed over as an 8-bit\n"
    L"bitmap with a 256-entry colour table. Exit status: 0 done, 1 the plug-in returned 0\n"
    L"(refused, failed or cancelled), 2 frhost's own error, 3 the choice could not be made.\n";

// What main gathers from the command line. `arguments` holds the words after the command, and each
// Run function checks their number itself.
struct Options {
  std::string plugins;
  bool scripted = false;
  HostChoice choice;
  int paceMs = 0;
  int transparentIndex = 255;
  std::vector<std::string> arguments;
};

// Returns the exit status along with printing the message, so that a caller can report and leave
// in one return statement.
int HostError(const std::wstring& text) {
  SayError(L"frhost: " + text);
  return EXIT_HOST_ERROR;
}

std::wstring W(const std::string& text) { return Widen(text); }

// Keeps the trailing separator: "C:\t\frhost.exe" gives "C:\t\". Without a separator, npos + 1
// wraps to 0 and the folder is empty.
std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// A name with a separator or a colon is used as it stands. A bare name is looked up in the plug-in
// folder, not the current one: with --plugins C:\p, "frload.dll" becomes "C:\p\frload.dll".
std::string PluginPath(const Options& options, const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  std::string folder = options.plugins.empty() ? ProgramFolder() : options.plugins;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + name;
}

// Reads the file in a single call, leaving the reason in `error` on failure. Printing is left to
// the callers, since RunSave gives up on a failure while ReportFrFile carries on.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::wstring& error) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = L"cannot open " + W(path);
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart > INPUT_LIMIT) {
    CloseHandle(file);
    error = W(path) + L" is too large";
    return false;
  }
  bytes.resize(size_t(size.QuadPart));
  DWORD got = 0;
  // An empty file succeeds without a read, and `got` stays 0 to match its size.
  const BOOL ok = bytes.empty() || ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
  CloseHandle(file);
  // A read that succeeds can still deliver fewer bytes than asked for, so the count is compared as
  // well.
  if (!ok || got != bytes.size()) {
    error = L"cannot read " + W(path);
    return false;
  }
  return true;
}

// Through a temporary file that replaces the destination only once it is complete.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary file lies beside the destination, so the final move is a rename within one
  // folder.
  const std::string temporary = path + ".frhost-tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const BOOL written = WriteFile(file, bytes.data(), DWORD(bytes.size()), &put, nullptr);
  // The handle has to be closed before the move: it was opened without sharing, and Windows would
  // refuse to rename the file while it is open. A failed close counts as a failed write.
  const BOOL closed = CloseHandle(file);
  if (!written || !closed || put != bytes.size() ||
      !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

// The last write time of a file, or 0 when there is none.
ULONGLONG WriteTimeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  // The two halves form one 64-bit number, so that times compare with a plain !=. High 1 and low 2
  // give 0x100000002.
  return ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// Yields 0 for a missing file as well as for an empty one.
ULONGLONG SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// ---- the editor's frame window ---------------------------------------------------------

class FrameWindow {
 public:
  // Has to be constructed before the plug-in is called, since the plug-ins look for this window as
  // their owner. Callers test ok() afterwards, as the constructor has no other way to report a
  // failure.
  explicit FrameWindow(const std::string& status) {
    window_ = host::OpenEditorWindow(120, 90, 720, 520);
    CreateWindowExA(0, "STATIC",
                    ("frhost " FR_VERSION ", a stand-in for D-Pixed: " + status).c_str(),
                    WS_CHILD | WS_VISIBLE, 12, 12, 680, 20, window_, nullptr,
                    GetModuleHandleA(nullptr), nullptr);
    Pump();
  }
  ~FrameWindow() {
    // The window is destroyed first and the queue emptied afterwards, so that messages left over
    // from the closing are handled too.
    if (window_ != nullptr) DestroyWindow(window_);
    Pump();
  }
  bool ok() const { return window_ != nullptr; }

 private:
  static void Pump() {
    MSG message;
    // Handles what is queued at the moment and returns instead of waiting, so the host can go on
    // to call the plug-in.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  HWND window_ = nullptr;
};

// ---- loading the plug-ins --------------------------------------------------------------

struct Plugin : host::PluginExports {
  // A Plugin owns its module and releases it at the end of its scope. Pass it by reference, since
  // each copy would release the module as well.
  std::string path;
  ~Plugin() {
    if (module != nullptr) FreeLibrary(module);
  }
};

bool LoadPlugin(const std::string& path, Plugin& plugin) {
  plugin.path = path;
  // Assigns the base part alone, so the path stored above stays in place for messages.
  static_cast<host::PluginExports&>(plugin) = host::LoadPluginExports(path.c_str());
  if (plugin.module == nullptr) {
    HostError(L"cannot load " + W(path) + L" (error " + std::to_wstring(GetLastError()) + L")");
    return false;
  }
  return true;
}

// Gives a name for messages even when the plug-in cannot supply one, because saving and loading do
// not depend on _DPGetInfo.
std::wstring NameOf(const Plugin& plugin) {
  if (plugin.getInfo == nullptr) return L"(no _DPGetInfo)";
  // Zeroed so that a field the plug-in does not fill holds zeros and not stack leftovers.
  DPInfo info{};
  plugin.getInfo(&info);
  return FromSjis(info.name);
}

// ---- info ------------------------------------------------------------------------------

int RunInfo(const Options& options) {
  if (options.arguments.size() != 1) return HostError(L"info takes one DLL");
  Plugin plugin;
  if (!LoadPlugin(PluginPath(options, options.arguments[0]), plugin)) return EXIT_HOST_ERROR;
  if (plugin.getInfo == nullptr) return HostError(W(plugin.path) + L" exports no _DPGetInfo");
  DPInfo info;
  // Fills the record with a known pattern instead of zeros. If `reserved` still reads 0xA5A5A5A5
  // after the call, the plug-in left it alone; a plug-in that wrote 0 there would go unnoticed in
  // a zeroed record.
  std::memset(&info, 0xA5, sizeof info);
  const int result = plugin.getInfo(&info);
  const wchar_t* kind = info.pluginKind == DP_ENCODER   ? L" (writes files: _DPEncode)"
                        : info.pluginKind == DP_DECODER ? L" (reads files: _DPDecode)"
                                                        : L" (unknown kind)";
  wchar_t kindText[32];
  swprintf(kindText, 32, L"0x%04X", unsigned(info.pluginKind));
  Say(W(plugin.path) + L":");
  Say(L"  _DPGetInfo  returned " + std::to_wstring(result));
  Say(L"  reserved    " + std::wstring(info.reserved == 0xA5A5A5A5u ? L"left as the host set it"
                                                                    : L"CHANGED by the plug-in"));
  Say(L"  pluginKind  " + std::wstring(kindText) + kind);
  Say(L"  name        " + FromSjis(info.name));
  Say(L"  filterText  " + FromSjis(info.filterText));
  Say(L"  extension   " + FromSjis(info.extension));
  Say(L"  notice      " + FromSjis(info.notice));
  Say(L"  version     " + FromSjis(info.version));
  Say(L"  longName    " + FromSjis(info.longName));
  Say(L"  exports     _DPGetInfo" + std::wstring(plugin.encode ? L" _DPEncode" : L"") +
      (plugin.decode ? L" _DPDecode" : L""));
  return result == 1 ? 0 : EXIT_PLUGIN_FAILED;
}

// ---- save ------------------------------------------------------------------------------

// The C header that frsave.dll writes in place of DEST: its base name with ".h".
std::string HeaderPathOf(const std::string& destination) {
  // For "C:\out\pic.fr" the result is "C:\out\pic.h". A path that cannot be split or joined gives
  // an empty string, which RunSave takes to mean that there is no header to watch.
  PathParts parts;
  char joined[PATH_LIMIT];
  if (!SplitPath(destination.c_str(), parts) ||
      !JoinPath(parts.drive, parts.folder, parts.base, "h", joined))
    return std::string();
  return joined;
}

void ReportFrFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::wstring error;
  // Trouble here is printed but does not reach the exit status, since the report comes after the
  // plug-in has done its work.
  if (!ReadWholeFile(path, bytes, error)) {
    SayError(L"frhost: " + error);
    return;
  }
  // The description gets at most FR_REPORT_HEAD_BYTES of content, with the full file size passed
  // separately.
  const size_t head = bytes.size() < FR_REPORT_HEAD_BYTES ? bytes.size() : FR_REPORT_HEAD_BYTES;
  Say(L"frhost: wrote " + W(path) + L": " +
      W(SummariseFrReport(DescribeFr(bytes.data(), head, bytes.size()))));
}

// Runs one save from picture to exit status. It does not rely on the plug-in's return value alone:
// it compares the files' write times before and after the call, and asks the watcher what happened
// in the dialog.
int RunSave(const Options& options) {
  if (options.arguments.size() != 2) return HostError(L"save takes PICTURE and DEST");
  const std::string& picturePath = options.arguments[0];
  const std::string& destination = options.arguments[1];
  std::vector<uint8_t> bytes;
  std::wstring readError;
  if (!ReadWholeFile(picturePath, bytes, readError)) return HostError(readError);
  PalettePicture picture;
  std::string error;
  if (!ReadBmp(bytes.data(), bytes.size(), picture, error))
    return HostError(W(picturePath) + L": " + W(error));
  Say(L"frhost: picture " + W(picturePath) + L": " + std::to_wstring(picture.width) + L" x " +
      std::to_wstring(picture.height) + L" pixels, " + std::to_wstring(picture.palette.size()) +
      L" colours, highest index " + std::to_wstring(picture.HighestIndex()));

  // Declared ahead of the host picture, the frame window and the watcher. Locals are destroyed in
  // reverse order, so the DLL is unloaded only after all of those are gone.
  Plugin plugin;
  if (!LoadPlugin(PluginPath(options, "frsave.dll"), plugin)) return EXIT_HOST_ERROR;
  if (plugin.encode == nullptr) return HostError(W(plugin.path) + L" exports no _DPEncode");
  Say(L"frhost: plug-in " + W(plugin.path) + L": " + NameOf(plugin));

  // The plug-in may write a header in place of DEST, so both write times are taken, and before the
  // call. A file that does not exist yet counts as 0, which makes a newly created one differ
  // later.
  const std::string header = HeaderPathOf(destination);
  const ULONGLONG destinationBefore = WriteTimeOf(destination);
  const ULONGLONG headerBefore = header.empty() ? 0 : WriteTimeOf(header);
  HostPicture host(picture, options.transparentIndex);
  FrameWindow frame("saving " + picturePath);
  if (!frame.ok()) return HostError(L"cannot open the frame window");

  WatchPlan plan;
  plan.scripted = options.scripted;
  plan.choice = options.choice;
  plan.paceMs = options.paceMs;
  if (options.scripted) Say(L"frhost: choosing by script: " + W(DescribeChoice(options.choice)));
  // Must exist before _DPEncode is called: that call does not return while the dialog is open, and
  // only the watcher's own thread can report or answer it meanwhile.
  PluginWatcher watcher(plan);
  Say(L"frhost: calling _DPEncode(\"" + W(destination) + L"\")");
  const int result = plugin.encode(destination.c_str(), &host.image);
  // Stopped before its results are read, because the polling thread writes them.
  watcher.Stop();
  Say(L"frhost: _DPEncode returned " + std::to_wstring(result));

  const bool wroteDestination = WriteTimeOf(destination) != destinationBefore;
  const bool wroteHeader = !header.empty() && WriteTimeOf(header) != headerBefore;
  if (wroteDestination) ReportFrFile(destination);
  if (wroteHeader)
    Say(L"frhost: wrote " + W(header) + L": C source, " + std::to_wstring(SizeOf(header)) +
        L" bytes");
  // This mismatch and the next are only reported; the exit status comes from the checks further
  // down.
  if (result == 1 && !wroteDestination && !wroteHeader)
    SayError(L"frhost: the plug-in reported success, but neither " + W(destination) + L" nor " +
             W(header) + L" changed");
  if (result != 1 && (wroteDestination || wroteHeader))
    SayError(L"frhost: the plug-in returned 0, but a file changed");

  // Tested before the plug-in's result. When a click fails, the watcher cancels the dialog and the
  // plug-in normally returns 0, so testing the result first would report exit status 1 and hide
  // the real reason.
  if (!watcher.failure().empty()) {
    SayError(L"frhost: the choice could not be made: " + watcher.failure());
    return EXIT_CHOICE_FAILED;
  }
  // A choice of "ok" is exempt, since it names no format that a save without a dialog could miss.
  if (result == 1 && options.scripted && !options.choice.cancel && !options.choice.preselected &&
      !watcher.sawDialog()) {
    // A frsave.dll without its dialog confirms a format of its own.
    SayError(L"frhost: no save dialog appeared; the plug-in saved without asking for the choice");
    return EXIT_CHOICE_FAILED;
  }
  if (result != 1) {
    SayError(L"frhost: " + NameOf(plugin) + L" did not save " + W(destination) +
             (watcher.messageBoxes() > 0 ? L" (see its message above)"
                                         : L" (cancelled, or refused without a message)"));
    return EXIT_PLUGIN_FAILED;
  }
  return 0;
}

// ---- load ------------------------------------------------------------------------------

int RunLoad(const Options& options) {
  // Runs one load: calls the plug-in, takes over the blocks it hands back, releases them and
  // writes the picture as a BMP.
  if (options.arguments.size() != 2) return HostError(L"load takes FILE and OUT.bmp");
  const std::string& source = options.arguments[0];
  const std::string& output = options.arguments[1];
  Plugin plugin;
  if (!LoadPlugin(PluginPath(options, "frload.dll"), plugin)) return EXIT_HOST_ERROR;
  if (plugin.decode == nullptr) return HostError(W(plugin.path) + L" exports no _DPDecode");
  Say(L"frhost: plug-in " + W(plugin.path) + L": " + NameOf(plugin));

  FrameWindow frame("loading " + source);
  // The host's own cells: the plug-in must put cells of its own in their place.
  BitmapCell hostBitmapCell = nullptr;
  PixelCell hostPixelCell = nullptr;
  // Starts with all fields zero, so those the plug-in does not set are printed as 0 below.
  DPImage image{};
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  // The addresses of these two locals also serve as marks: finding them in the record after the
  // call shows that the plug-in did not replace them.
  image.bitmapCell = &hostBitmapCell;
  image.pixelCell = &hostPixelCell;
  WatchPlan plan;
  // The choice itself is not passed on. For a load, scripted mode serves to close message boxes,
  // so that an unattended run does not wait for a person.
  plan.scripted = options.scripted;
  PluginWatcher watcher(plan);
  Say(L"frhost: calling _DPDecode(\"" + W(source) + L"\")");
  const int result = plugin.decode(source.c_str(), &image);
  watcher.Stop();
  Say(L"frhost: _DPDecode returned " + std::to_wstring(result));
  // Leaves before the image is looked at, since its cells are expected to be replaced only on
  // success.
  if (result != 1) {
    SayError(L"frhost: " + NameOf(plugin) + L" did not load " + W(source) +
             (watcher.messageBoxes() > 0 ? L" (see its message above)"
                                         : L" (not an FR file, or a damaged one: no message)"));
    return EXIT_PLUGIN_FAILED;
  }
  // Everything below reads through these cells and then gives them to GlobalFree, which must not
  // happen to null or to the host's own locals.
  if (image.bitmapCell == &hostBitmapCell || image.pixelCell == &hostPixelCell ||
      image.bitmapCell == nullptr || image.pixelCell == nullptr)
    return HostError(L"the plug-in returned 1 but did not hand over cells of its own");

  PalettePicture picture;
  std::string error;
  // The result is kept and acted on only after the blocks are released, so a picture that cannot
  // be read still has its memory given back. The picture is written after that too, so it must not
  // refer to the plug-in's memory.
  const bool received = PictureFromHostImage(image, picture, error);
  // The block's address is copied out of its cell now, because the cell is itself one of the
  // blocks released below.
  void* bitmapBlock = *image.bitmapCell;
  const SIZE_T blockSize = GlobalSize(bitmapBlock);
  const auto* pixels = reinterpret_cast<const uint8_t*>(*image.pixelCell);
  // Shows where the pixel rows start within the block. A 40-byte header followed by 256 colours of
  // 4 bytes, for example, would put them at 40 + 1024 = 1064.
  const ptrdiff_t pixelOffset = pixels - static_cast<const uint8_t*>(bitmapBlock);
  Say(L"frhost: received " + std::to_wstring(picture.width) + L" x " +
      std::to_wstring(picture.height) + L" pixels, " + std::to_wstring(picture.palette.size()) +
      L" colours; loadCode " + std::to_wstring(image.loadCode) + L", loadFlag " +
      std::to_wstring(image.loadFlag) + L", transparentIndex " +
      std::to_wstring(image.transparentIndex) + L"/" + std::to_wstring(image.transparentIndex2) +
      L"; pixel rows at block + " + std::to_wstring(pixelOffset) + L", block of " +
      std::to_wstring(blockSize) + L" bytes");

  // The host owns the three blocks now and gives them back as the editor does.
  const bool freed = GlobalFree(bitmapBlock) == nullptr &&
                     GlobalFree(image.bitmapCell) == nullptr &&
                     GlobalFree(image.pixelCell) == nullptr;
  // GlobalFree returns null on success. A refusal does not keep the BMP from being written, but
  // the exit status becomes 2 at the end.
  if (!freed) SayError(L"frhost: GlobalFree refused one of the plug-in's blocks");
  if (!received) return HostError(L"what the plug-in handed over is not a bitmap: " + W(error));
  if (!WriteWholeFile(output, WriteBmp(picture))) return HostError(L"cannot write " + W(output));
  Say(L"frhost: wrote " + W(output) +
      L" (8-bit BMP, 256 colours); released the plug-in's three blocks");
  return freed ? 0 : EXIT_HOST_ERROR;
}

// ---- command line ----------------------------------------------------------------------

bool ParseInt(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  // The whole text must be a number: "" stops at its start and "12x" stops at the x. A number too
  // big for long is clamped by strtol to its limit, which the range check then turns down.
  if (end == text || *end != '\0' || number < low || number > high) return false;
  value = int(number);
  return true;
}

}  // namespace
}  // namespace fr::tools

// Reads the command line from left to right, then runs one command and returns its exit status.
// Options may stand before, between or after the words: "save a.bmp --batch b.fr" still yields the
// arguments a.bmp and b.fr.
int main(int argc, char** argv) {
  using namespace fr::tools;
  Options options;
  std::string command;
  // Records that --choose was given, which `scripted` cannot tell because --batch sets it as well.
  bool chose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        HostError(std::wstring(L"") + W(name) + L" needs a value");
        // Ends the program directly, since a return here would leave only the lambda and not main.
        std::exit(EXIT_HOST_ERROR);
      }
      // Advances the loop's own index, so the value is not read again as an argument. The next
      // word is taken whatever it looks like: "--pace --batch" fails as a bad number.
      return argv[++i];
    };
    if (argument == "--help" || argument == "-h") {
      // Acts as soon as it is reached, so options further right are not examined.
      Say(USAGE_BEFORE_CLASS + W(fr::DP_FRAME_CLASS) + USAGE_AFTER_CLASS);
      return 0;
    } else if (argument == "--version") {
      Say(L"frhost " FR_VERSION L", a reference host for the FR plug-ins");
      return 0;
    } else if (argument == "--plugins") {
      options.plugins = value("--plugins");
    } else if (argument == "--choose") {
      std::string error;
      if (!ParseChoice(value("--choose"), options.choice, error)) return HostError(W(error));
      options.scripted = true;
      chose = true;
    } else if (argument == "--batch") {
      options.scripted = true;
    } else if (argument == "--pace") {
      if (!ParseInt(value("--pace"), 0, 60000, options.paceMs))
        return HostError(L"--pace takes milliseconds");
    } else if (argument == "--transparent") {
      if (!ParseInt(value("--transparent"), 0, 255, options.transparentIndex))
        return HostError(L"--transparent takes a palette index, 0 to 255");
    } else if (argument == "--encoding") {
      // Takes effect at once and so governs only what is printed from here on. An error in an
      // earlier argument still comes out in the automatic encoding.
      const std::string name = value("--encoding");
      if (name == "utf8")
        SetOutputEncoding(OutputEncoding::Utf8);
      else if (name == "ansi")
        SetOutputEncoding(OutputEncoding::Ansi);
      else
        return HostError(L"--encoding takes utf8 or ansi");
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" does not get here and counts as an ordinary word.
      return HostError(L"unknown option " + W(argument) + L"; try --help");
    } else if (command.empty()) {
      command = argument;
    } else {
      options.arguments.push_back(argument);
    }
  }
  // Decided after the loop, so --batch and --choose may come in either order: with both, the
  // explicit choice wins. For --batch alone this flag is needed, because the default HostChoice
  // would otherwise make the watcher click mode 0.
  if (options.scripted && !chose) options.choice.preselected = true;
  if (command == "info") return RunInfo(options);
  if (command == "save") return RunSave(options);
  if (command == "load") return RunLoad(options);
  if (command.empty()) return HostError(L"no command given; try --help");
  return HostError(L"unknown command " + W(command) + L"; try --help");
}
