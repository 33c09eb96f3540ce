// fr_wine_timing: the real plug-ins under Wine, timed. Loads the largest FR file (255 x 255
// tiles, mode 4) through frload.dll's _DPDecode, and saves a 2040 x 2040 picture of indices
// 0-15 through frsave.dll's _DPEncode with its options dialog confirmed as soon as it opens;
// beside them the same calls for a single tile (what a call costs besides the pixels: file,
// blocks, dialog, mascot remarks) and memcpy of 2040 x 2040 bytes in this process.
//
// Run it from the cross build beside the DLLs, under the port lock (the plug-ins remark to the
// mascot's port):
//   bash scripts/with-port-lock.sh tests/win/wine-run.sh build/cross/fr_wine_timing.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fr_format.h"
#include "test_picture.h"
#include "win_support.h"

namespace fr::wintest {
namespace {

constexpr int kRuns = 15;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

struct Timing {
  double fastest = 0, median = 0;
};

// Runs `call` kRuns times after one run to warm up; false as soon as a run fails.
template <typename Call>
bool Time(Call call, Timing& timing) {
  if (!call()) return false;
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const bool done = call();
    QueryPerformanceCounter(&end);
    if (!done) return false;
    runs.push_back(Milliseconds(start, end));
  }
  std::sort(runs.begin(), runs.end());
  timing.fastest = runs.front();
  timing.median = runs[runs.size() / 2];
  return true;
}

// Confirms every dialog of this thread the moment it is activated, as a user pressing Enter
// at once would; message boxes (which a good run never shows) are counted as they go.
int dialogsConfirmed = 0;
LRESULT CALLBACK ConfirmDialogs(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    char className[16];
    if (GetClassNameA(window, className, sizeof className) > 0 &&
        std::strcmp(className, "#32770") == 0) {
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      ++dialogsConfirmed;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::vector<uint8_t> FrFile(uint8_t across, uint8_t down, FrMode mode) {
  std::vector<uint8_t> file(FrFileLength(mode, across, down), 0);
  file[0] = 'F', file[1] = 'R', file[2] = 'B', file[3] = 'M';
  file[FR_OFFSET_TILES_ACROSS] = across;
  file[FR_OFFSET_TILES_DOWN] = down;
  file[FR_OFFSET_MODE] = mode;
  std::mt19937 random(9);
  for (size_t i = FrDataOffset(mode); i < file.size(); ++i)
    file[i] = static_cast<uint8_t>(random());
  return file;
}

// One _DPDecode, and the host's part afterwards: the three blocks freed.
bool LoadOnce(const Plugin& frload, const std::string& path) {
  DPImage image{};
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  if (frload.decode(path.c_str(), &image) != 1) return false;
  GlobalFree(*image.bitmapCell);
  GlobalFree(image.pixelCell);
  GlobalFree(image.bitmapCell);
  return true;
}

void Report(const char* what, bool done, const Timing& timing, double copy) {
  if (!done) {
    std::printf("%-52s FAILED\n", what);
    return;
  }
  std::printf("%-52s %8.2f ms fastest, %8.2f ms median (%5.1f x memcpy)\n", what, timing.fastest,
              timing.median, timing.median / copy);
}

int Run() {
  const Plugin frload = LoadPlugin("frload.dll");
  const Plugin frsave = LoadPlugin("frsave.dll");
  TempDir dir;
  HostWindow host;
  const HHOOK hook = SetWindowsHookExA(WH_CBT, ConfirmDialogs, nullptr, GetCurrentThreadId());
  if (hook == nullptr) {
    std::printf("cannot watch for dialogs\n");
    return 1;
  }

  std::vector<uint8_t> from(size_t{2040} * 2040, 7), to(from.size());
  Timing copy;
  Time([&] {
    std::memcpy(to.data(), from.data(), from.size());
    return to[12345] == 7;
  }, copy);

  const std::string largest = dir.Path("largest.fr"), single = dir.Path("single.fr");
  WriteFileBytes(largest, FrFile(255, 255, FR_COLOUR16_PLANAR));
  WriteFileBytes(single, FrFile(1, 1, FR_COLOUR16_PLANAR));
  Timing loadLargest, loadSingle;
  const bool loadedLargest = Time([&] { return LoadOnce(frload, largest); }, loadLargest);
  const bool loadedSingle = Time([&] { return LoadOnce(frload, single); }, loadSingle);

  test::TestPicture picture(2040, 2040), tiny(8, 8);
  std::mt19937 random(4);
  for (uint8_t& index : picture.pixels()) index = static_cast<uint8_t>(random() & 0xF);
  for (uint8_t& index : tiny.pixels()) index = static_cast<uint8_t>(random() & 0xF);
  const std::string saved = dir.Path("saved.fr"), savedTiny = dir.Path("tiny.fr");
  Timing saveLargest, saveTiny;
  const int dialogsBefore = dialogsConfirmed;
  const bool savedLargest =
      Time([&] { return frsave.encode(saved.c_str(), &picture.image) == 1; }, saveLargest);
  const int largestDialogs = dialogsConfirmed - dialogsBefore;
  const bool savedSingle =
      Time([&] { return frsave.encode(savedTiny.c_str(), &tiny.image) == 1; }, saveTiny);
  UnhookWindowsHookEx(hook);

  const std::vector<uint8_t> written = savedLargest ? ReadFileBytes(saved) : std::vector<uint8_t>();
  std::printf("memcpy of 2040 x 2040 bytes in this process: %.3f ms median\n", copy.median);
  Report("load, 255 x 255 tiles, mode 4 (frload.dll)", loadedLargest, loadLargest, copy.median);
  Report("load, 1 tile, mode 4", loadedSingle, loadSingle, copy.median);
  Report("save, 2040 x 2040, dialog confirmed (frsave.dll)", savedLargest, saveLargest,
         copy.median);
  Report("save, 8 x 8, dialog confirmed", savedSingle, saveTiny, copy.median);
  if (savedLargest)
    std::printf("saved file: %zu bytes, mode %d; dialogs confirmed per save: %d\n", written.size(),
                written.size() > FR_OFFSET_MODE ? written[FR_OFFSET_MODE] : -1,
                largestDialogs / (kRuns + 1));
  return loadedLargest && loadedSingle && savedLargest && savedSingle ? 0 : 1;
}

}  // namespace
}  // namespace fr::wintest

int main() { return fr::wintest::Run(); }
