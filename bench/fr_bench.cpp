// fr_bench: the export's tile walk and the import's tile decoding in every FR mode, along each
// path the processor runs (AVX2, SSE2, the portable word path; the reference walk through
// PackRow / UnpackRow at the largest size), beside memcpy of as many bytes as the picture has
// pixels and the floor of the memory system: a pure read and a pure write of the same bytes.
// Sizes: the largest picture (2040 x 2040) and a small one (256 x 256). After the runs it
// prints each walk's time as a ratio to that copy, one table per path, and before them what a
// load of the largest file takes in memory.
//
//   fr_bench                         the whole table (a few minutes)
//   fr_bench --benchmark_filter=avx2/decode/4   any Google Benchmark option narrows or changes it
//   fr_bench --ratio_file=PATH       also writes each ratio as one line of PATH (perf_table.sh)
//
// Every buffer that is timed starts on a page of its own: memcpy's time for 64 KB depends on
// where the destination lies against the source within a 4 KB page (a destination just past
// the source, 16 bytes on in the same page offset, took 1.7 times as long on an AMD EPYC), and
// heap blocks land at offsets that change from one build or one process to the next.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu_features.h"
#if FR_X86_KERNELS
#include <immintrin.h>
#endif
#include "decode.h"
#include "encode.h"
#include "fr_format.h"
#include "platform_posix.h"
#include "test_support.h"

namespace fr::bench {
namespace {

using Bytes = std::vector<uint8_t>;

const int kSizes[] = {FR_MAX_PIXELS_EACH_WAY, 256};
// The fast paths, fastest first, and their targets in times the copy at each size (0: none).
const struct {
  WalkPath path;
  double target2040, target256;
} kPaths[] = {{WalkPath::Avx2, 2.0, 2.5}, {WalkPath::Sse2, 3.0, 0}, {WalkPath::Words, 0, 0}};

// A buffer on pages of its own, zero-filled.
class PageBuffer {
 public:
  explicit PageBuffer(size_t bytes = 0) { Resize(bytes); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer() { std::free(data_); }
  void Resize(size_t bytes) {
    std::free(data_);
    const size_t rounded = (bytes + kPage - 1) / kPage * kPage;
    data_ = static_cast<uint8_t*>(std::aligned_alloc(kPage, rounded == 0 ? kPage : rounded));
    if (data_ == nullptr) std::abort();
    std::memset(data_, 0, rounded == 0 ? kPage : rounded);
    size_ = bytes;
  }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint8_t* begin() { return data_; }
  uint8_t* end() { return data_ + size_; }

 private:
  static constexpr size_t kPage = 4096;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Everything one picture size needs, made once before the runs.
struct SizeData {
  explicit SizeData(int pixels) : eachWay(pixels), picture(pixels, pixels) {}
  int eachWay;
  test::TestPicture picture;  // the host's bottom-up DIB, indices 0-15
  uint8_t highestIndex = 0;   // as the export's scan finds it
  PageBuffer work;            // the export's work buffer
  PageBuffer tiles[8];        // per mode: the tile data of the picture
  PageBuffer area;            // the import's pixel area
  PageBuffer copyFrom, copyTo;
  uint32_t tilesEachWay() const { return static_cast<uint32_t>(eachWay / FR_TILE_SIZE); }
  size_t pixelCount() const { return size_t(eachWay) * size_t(eachWay); }
};

std::unique_ptr<SizeData> MakeSizeData(int eachWay, uint32_t seed) {
  auto data = std::make_unique<SizeData>(eachWay);
  std::mt19937 random(seed);
  for (uint8_t& index : data->picture.pixels()) index = static_cast<uint8_t>(random() & 0xF);
  data->highestIndex = static_cast<uint8_t>(ScanHighestIndex(data->picture.image));
  data->work.Resize(data->pixelCount() / 2);
  for (FrMode mode : FR_ALL_MODES) {
    PageBuffer& tiles = data->tiles[mode];
    tiles.Resize(data->pixelCount() / 2);
    EncodeTilesBy(WalkPath::Reference, data->picture.image, mode, data->highestIndex,
                  tiles.data());
  }
  data->area.Resize(data->pixelCount());
  data->copyFrom.Resize(data->pixelCount());
  for (uint8_t& byte : data->copyFrom) byte = static_cast<uint8_t>(random());
  data->copyTo.Resize(data->pixelCount());
  return data;
}

// ---- what is measured ----

void Copy(benchmark::State& state, SizeData* data) {
  for (auto _ : state) {
    std::memcpy(data->copyTo.data(), data->copyFrom.data(), data->pixelCount());
    benchmark::DoNotOptimize(data->copyTo.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

// The floor: every byte of the copy's source read once, in the widest loads there are (each
// folded into one of four sums, so that none can be skipped and the loads do not wait on each
// other), and every byte of its destination written once.
#if FR_X86_KERNELS
FR_TARGET_AVX2 uint64_t ReadAll(const uint8_t* bytes, size_t count) {
  // Four sums by name: an array of them would be kept in memory rather than in registers.
  __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
  const __m256i* at = reinterpret_cast<const __m256i*>(bytes);
  size_t i = 0;
  for (; i + 128 <= count; i += 128, at += 4) {
    sum0 = _mm256_add_epi64(sum0, _mm256_loadu_si256(at));
    sum1 = _mm256_add_epi64(sum1, _mm256_loadu_si256(at + 1));
    sum2 = _mm256_add_epi64(sum2, _mm256_loadu_si256(at + 2));
    sum3 = _mm256_add_epi64(sum3, _mm256_loadu_si256(at + 3));
  }
  const __m256i sum = _mm256_add_epi64(_mm256_add_epi64(sum0, sum1), _mm256_add_epi64(sum2, sum3));
  uint64_t total = static_cast<uint64_t>(_mm256_extract_epi64(sum, 0) ^
                                         _mm256_extract_epi64(sum, 3));
  for (; i < count; ++i) total += bytes[i];
  return total;
}
#endif

void Read(benchmark::State& state, SizeData* data) {
  for (auto _ : state) {
    uint64_t sum = 0;
#if FR_X86_KERNELS
    if (ProcessorRuns(WalkPath::Avx2)) sum = ReadAll(data->copyFrom.data(), data->pixelCount());
#endif
    if (sum == 0)
      for (size_t i = 0; i < data->pixelCount(); ++i) sum += data->copyFrom.data()[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

void Write(benchmark::State& state, SizeData* data) {
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(data->copyTo.data(), ++value, data->pixelCount());
    benchmark::DoNotOptimize(data->copyTo.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

// `highestIndex` as the export's scan gives it; or 16, which a picture may use (it is saved as
// 0), for the walk of such a picture.
void Encode(benchmark::State& state, SizeData* data, WalkPath path, FrMode mode,
            uint8_t highestIndex) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EncodeTilesBy(path, data->picture.image, mode, highestIndex, data->work.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

void Decode(benchmark::State& state, SizeData* data, WalkPath path, FrMode mode) {
  const uint32_t tiles = data->tilesEachWay();
  for (auto _ : state) {
    DecodeTilesBy(path, mode, data->tiles[mode].data(), tiles, tiles, data->area.data());
    benchmark::DoNotOptimize(data->area.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

void Scan(benchmark::State& state, SizeData* data) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanHighestIndex(data->picture.image));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

// The POSIX side, also keeping the sum of the blocks alive at once and its highest value.
class CountingPlatform : public PosixPlatform {
 public:
  void* AllocHostBlock(size_t bytes) override {
    return Track(PosixPlatform::AllocHostBlock(bytes), bytes);
  }
  void FreeHostBlock(void* block) override {
    Untrack(block);
    PosixPlatform::FreeHostBlock(block);
  }
  void* AllocScratch(size_t bytes) override {
    return Track(PosixPlatform::AllocScratch(bytes), bytes);
  }
  void FreeScratch(void* block) override {
    Untrack(block);
    PosixPlatform::FreeScratch(block);
  }
  size_t peakBytes = 0;

 private:
  void* Track(void* block, size_t bytes) {
    if (block == nullptr) return block;
    for (Entry& entry : entries_) {
      if (entry.block != nullptr) continue;
      entry = Entry{block, bytes};
      break;
    }
    liveBytes_ += bytes;
    if (liveBytes_ > peakBytes) peakBytes = liveBytes_;
    return block;
  }
  void Untrack(void* block) {
    for (Entry& entry : entries_) {
      if (entry.block != block || block == nullptr) continue;
      liveBytes_ -= entry.bytes;
      entry = Entry{};
    }
  }
  struct Entry {
    void* block = nullptr;
    size_t bytes = 0;
  };
  Entry entries_[16];
  size_t liveBytes_ = 0;
};

// Hands the three blocks of a load back, as the host would when it is done with them.
void ReleaseLoaded(DPImage& image, Platform& platform) {
  platform.FreeHostBlock(*image.bitmapCell);
  platform.FreeHostBlock(image.bitmapCell);
  platform.FreeHostBlock(image.pixelCell);
  image.bitmapCell = nullptr;
  image.pixelCell = nullptr;
}

// A whole load through DecodeImage: open, checks, the host's blocks, one read, the decoding.
void LoadFile(benchmark::State& state, const std::string* path) {
  CountingPlatform platform;
  LoadRemarks silent;
  for (auto _ : state) {
    DPImage image{};
    image.recordSize = DP_IMAGE_RECORD_SIZE;
    if (DecodeImage(path->c_str(), &image, silent, platform) != DecodeStatus::Loaded) {
      state.SkipWithError("the file did not load");
      break;
    }
    ReleaseLoaded(image, platform);
  }
  state.counters["peak_blocks_bytes"] = double(platform.peakBytes);
}

// A whole save through EncodeImage with the options given at once: scan, walk, file, commit.
void SaveFile(benchmark::State& state, SizeData* data, const std::string* path) {
  PosixPlatform platform;
  SaveOptions options = OptionsFor(FR_COLOUR16_PLANAR);
  FixedSaveOptions source(options);
  for (auto _ : state) {
    if (EncodeImage(path->c_str(), &data->picture.image, source, options, platform) !=
        EncodeStatus::Written) {
      state.SkipWithError("the file was not written");
      break;
    }
  }
}

// ---- the peak memory of one load of the largest file, in a fresh process ----

long StatusKilobytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long value = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      value = std::strtol(line + length + 1, nullptr, 10);
  std::fclose(status);
  return value;
}

// Writing 5 to clear_refs starts the peak resident size afresh from the present one.
bool ResetPeakResident() {
  FILE* clear = std::fopen("/proc/self/clear_refs", "w");
  if (clear == nullptr) return false;
  const bool written = std::fputs("5", clear) >= 0;
  return std::fclose(clear) == 0 && written;
}

void WriteLargestFile(const std::string& path, FrMode mode) {
  Bytes file(FrFileLength(mode, 255, 255), 0);
  file[0] = 'F', file[1] = 'R', file[2] = 'B', file[3] = 'M';
  file[FR_OFFSET_TILES_ACROSS] = 255;
  file[FR_OFFSET_TILES_DOWN] = 255;
  file[FR_OFFSET_MODE] = mode;
  std::mt19937 random(5);
  for (size_t i = FR_HEADER_SIZE; i < file.size(); ++i) file[i] = static_cast<uint8_t>(random());
  test::WriteFileBytes(path, file);
}

// Before anything else is allocated: the blocks of the load and the growth of the resident set.
void ReportLargestLoadMemory(const std::string& path) {
  CountingPlatform platform;
  LoadRemarks silent;
  DPImage image{};
  image.recordSize = DP_IMAGE_RECORD_SIZE;
  const bool reset = ResetPeakResident();
  const long before = StatusKilobytes("VmRSS");
  const DecodeStatus status = DecodeImage(path.c_str(), &image, silent, platform);
  const long peak = StatusKilobytes("VmHWM");
  if (status == DecodeStatus::Loaded) ReleaseLoaded(image, platform);

  const size_t bitmapBlock = DECODE_PIXEL_OFFSET + size_t{2040} * 2040;
  const size_t tileBuffer = BytesPerTile(FR_COLOUR16_PLANAR) * 255 * 255;
  const size_t limit = bitmapBlock + tileBuffer + (size_t{1} << 20);
  std::printf("Load of the largest file (255 x 255 tiles, mode 4):\n");
  std::printf("  blocks alive at once, at most: %zu bytes"
              " (bitmap block %zu + tile buffer %zu + cells 8)\n",
              platform.peakBytes, bitmapBlock, tileBuffer);
  if (reset && before >= 0 && peak >= 0) {
    const size_t growth = size_t(peak - before) * 1024;
    std::printf("  growth of the resident set at its peak: %zu bytes;"
                " limit (two buffers + 1 MiB) %zu: %s\n\n",
                growth, limit, growth <= limit ? "within" : "OVER");
  } else {
    std::printf("  growth of the resident set: not measurable here (no /proc/self/clear_refs)\n\n");
  }
}

// ---- the table of ratios ----

// Times per iteration in nanoseconds, by benchmark name.
using Times = std::map<std::string, double>;

// The console output as usual; besides, each benchmark's fastest and median repetition (or its
// single run), kept by name for the tables.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double nanoseconds = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
        fastest_[name] = nanoseconds;
        median_[name] = nanoseconds;
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        fastest_[name] = nanoseconds;
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        median_[name] = nanoseconds;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // The fastest repetition is the walk undisturbed by whatever else the machine runs; the
    // median shows how far that moves it.
    PrintRatios("the fastest of the repetitions", fastest_);
    PrintRatios("the median repetition", median_);
    PrintWholeCalls();
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
    }
    return 1;
  }

  // The ratio of a run to the copy of its size, or a negative value when either is missing.
  static double Ratio(const Times& times, const std::string& name, int size) {
    const auto run = times.find(name);
    const auto copy = times.find("memcpy/" + std::to_string(size));
    if (run == times.end() || copy == times.end() || copy->second <= 0) return -1;
    return run->second / copy->second;
  }

  // The least a walk can take: its input read once and its output written once, from the pure
  // read and write of the copy's bytes, scaled to the walk's bytes; as a ratio to the copy.
  static double Floor(const Times& times, const char* kind, FrMode mode, int size) {
    const double read = Ratio(times, "read/" + std::to_string(size), size);
    const double write = Ratio(times, "write/" + std::to_string(size), size);
    if (read < 0 || write < 0) return -1;
    const double packed = TraitsOf(mode).bitsPerPixel / 8.0;  // tile bytes per pixel
    return std::string(kind) == "encode" ? read + write * packed : read * packed + write;
  }

  static std::string Cell(double ratio) {
    if (ratio < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, ratio < 10 ? "%.2f" : "%.0f", ratio);
    return text;
  }

  static std::string WalkName(const char* path, const char* kind, FrMode mode, int size) {
    return std::string(path) + "/" + kind + "/" + std::to_string(int{mode}) + "/" +
           std::to_string(size);
  }

  void PrintRatios(const char* which, const Times& times) {
    std::printf("\nTime as a ratio to memcpy of as many bytes as the picture has pixels, %s\n",
                which);
    for (int size : kSizes) {
      const std::string s = std::to_string(size);
      const auto copy = times.find("memcpy/" + s);
      if (copy == times.end()) continue;
      std::printf("  memcpy of %d x %d = %d bytes: %.2f us; a pure read of them %s x,"
                  " a pure write %s x\n",
                  size, size, size * size, copy->second / 1e3,
                  Cell(Ratio(times, "read/" + s, size)).c_str(),
                  Cell(Ratio(times, "write/" + s, size)).c_str());
      Record(which, "memcpy_us/" + s, copy->second / 1e3);
    }
    std::vector<std::string> misses;
    for (const auto& path : kPaths) {
      const char* name = WalkPathName(path.path);
      if (!ProcessorRuns(path.path)) {
        std::printf("\n%s: this processor does not run it\n", name);
        continue;
      }
      std::printf("\n%s path", name);
      if (path.target2040 > 0) std::printf(" (target: at most %.1f x at 2040", path.target2040);
      if (path.target256 > 0) std::printf(", %.1f x at 256", path.target256);
      std::printf("%s\n\n", path.target2040 > 0 ? ")" : "");
      std::printf("| mode | encode 2040 | decode 2040 | encode 256 | decode 256 |\n");
      std::printf("|---|---|---|---|---|\n");
      for (FrMode mode : FR_ALL_MODES) {
        std::printf("| %d |", int{mode});
        for (int size : kSizes) {
          const double target = size == 256 ? path.target256 : path.target2040;
          for (const char* kind : {"encode", "decode"}) {
            const std::string walk = WalkName(name, kind, mode, size);
            const double ratio = Ratio(times, walk, size);
            if (ratio >= 0 && target > 0 && ratio > target) misses.push_back(walk);
            std::printf(" %s |", Cell(ratio).c_str());
            Record(which, walk, ratio);
          }
        }
        std::printf("\n");
      }
      // The 4-plane encode of a picture that uses index 16, which some kernels mask for.
      std::printf("| 4, index 16 |");
      for (int size : kSizes) {
        const std::string walk = std::string(name) + "/encode16/4/" + std::to_string(size);
        const double ratio = Ratio(times, walk, size);
        const double target = size == 256 ? path.target256 : path.target2040;
        if (ratio >= 0 && target > 0 && ratio > target) misses.push_back(walk);
        std::printf(" %s | - |", Cell(ratio).c_str());
        Record(which, walk, ratio);
      }
      std::printf("\n");
      for (FrMode mode : {FR_MONO2, FR_GREY4, FR_COLOUR16_PLANAR}) {
        std::printf("| floor, %d bit%s |", int{TraitsOf(mode).bitsPerPixel},
                    TraitsOf(mode).bitsPerPixel == 1 ? "" : "s");
        for (int size : kSizes)
          for (const char* kind : {"encode", "decode"})
            std::printf(" %s |", Cell(Floor(times, kind, mode, size)).c_str());
        std::printf("\n");
      }
    }
    std::printf("\nreference walks (PackRow / UnpackRow), 2040:");
    for (FrMode mode : FR_ALL_MODES)
      std::printf(" mode %d %s / %s;", int{mode},
                  Cell(Ratio(times, WalkName("reference", "encode", mode, 2040), 2040)).c_str(),
                  Cell(Ratio(times, WalkName("reference", "decode", mode, 2040), 2040)).c_str());
    std::printf("\nindex scan (%s): %s at 2040, %s at 256\n", WalkPathName(ChosenWalkPath()),
                Cell(Ratio(times, "scan/2040", 2040)).c_str(),
                Cell(Ratio(times, "scan/256", 256)).c_str());
    for (int size : kSizes)
      for (FrMode mode : FR_ALL_MODES)
        for (const char* kind : {"encode", "decode"})
          Record(which, std::string("floor/") + kind + "/" + std::to_string(int{mode}) + "/" +
                            std::to_string(size),
                 Floor(times, kind, mode, size));
    if (misses.empty()) {
      std::printf("Every walk measured is within its path's target.\n");
    } else {
      std::printf("Beyond the target:");
      for (const std::string& walk : misses) std::printf(" %s", walk.c_str());
      std::printf("\n");
    }
  }

  // One line per ratio for perf_table.sh: which repetition, the walk, the ratio.
  void Record(const char* which, const std::string& name, double ratio) {
    if (ratioFile_ != nullptr && ratio >= 0)
      std::fprintf(ratioFile_, "%s %s %.4f\n",
                   std::string(which).find("fastest") != std::string::npos ? "fastest" : "median",
                   name.c_str(), ratio);
  }

 public:
  FILE* ratioFile_ = nullptr;

 private:
  void PrintWholeCalls() const {
    const auto load = median_.find("load_file/2040");
    const auto save = median_.find("save_file/2040");
    if (load != median_.end())
      std::printf("\nWhole load of the largest file (DecodeImage, mode 4), median: %.2f ms\n",
                  load->second / 1e6);
    if (save != median_.end())
      std::printf("Whole save of the largest picture (EncodeImage, mode 4), median: %.2f ms\n",
                  save->second / 1e6);
  }

  Times fastest_;
  Times median_;
};

}  // namespace
}  // namespace fr::bench

int main(int argc, char** argv) {
  using namespace fr;
  using namespace fr::bench;

  test::TempDir dir;
  const std::string largestFile = dir.Path("largest.fr");
  const std::string savedFile = dir.Path("saved.fr");
  WriteLargestFile(largestFile, FR_COLOUR16_PLANAR);
  ReportLargestLoadMemory(largestFile);

  std::vector<std::unique_ptr<SizeData>> sizes;
  for (int size : kSizes) sizes.push_back(MakeSizeData(size, uint32_t(size)));

  // Repeated, so that a neighbour's burst of work on a shared machine can be told apart.
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char minTime[] = "--benchmark_min_time=0.1";
  // The repetitions of all the benchmarks taken in a random order, not one benchmark's five in
  // a row: a stretch of disturbance then falls on one repetition of many benchmarks, the copy
  // included, rather than on every repetition of a few.
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions, aggregates, minTime, interleaved});
  // Our own option, taken out before Google Benchmark sees the rest.
  const std::string ratioOption = "--ratio_file=";
  std::string ratioPath;
  for (auto arg = args.begin(); arg != args.end();) {
    if (std::string(*arg).rfind(ratioOption, 0) == 0) {
      ratioPath = std::string(*arg).substr(ratioOption.size());
      arg = args.erase(arg);
    } else {
      ++arg;
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  // Every benchmark also keeps its fastest repetition.
  auto add = [](const std::string& name, auto function, auto... arguments) {
    return benchmark::RegisterBenchmark(name.c_str(), function, arguments...)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", [](const std::vector<double>& times) {
          return *std::min_element(times.begin(), times.end());
        });
  };
  for (const auto& data : sizes) {
    SizeData* d = data.get();
    const std::string size = std::to_string(d->eachWay);
    add("memcpy/" + size, Copy, d);
    add("read/" + size, Read, d);
    add("write/" + size, Write, d);
    for (const auto& path : kPaths) {
      if (!ProcessorRuns(path.path)) continue;
      const std::string p = WalkPathName(path.path);
      for (FrMode mode : FR_ALL_MODES) {
        const std::string m = std::to_string(int{mode}) + "/" + size;
        add(p + "/encode/" + m, Encode, d, path.path, mode, d->highestIndex);
        add(p + "/decode/" + m, Decode, d, path.path, mode);
      }
      add(p + "/encode16/4/" + size, Encode, d, path.path, FR_COLOUR16_PLANAR, uint8_t{16});
    }
    add("scan/" + size, Scan, d);
  }
  // The walks through PackRow and UnpackRow, for the speed-up, at the largest size only.
  SizeData* largest = sizes.front().get();
  for (FrMode mode : FR_ALL_MODES) {
    const std::string m = std::to_string(int{mode}) + "/2040";
    add("reference/encode/" + m, Encode, largest, WalkPath::Reference, mode,
        largest->highestIndex);
    add("reference/decode/" + m, Decode, largest, WalkPath::Reference, mode);
  }
  add("load_file/2040", LoadFile, &largestFile)->Unit(benchmark::kMillisecond);
  add("save_file/2040", SaveFile, largest, &savedFile)->Unit(benchmark::kMillisecond);

  RatioReporter reporter;
  if (!ratioPath.empty()) {
    reporter.ratioFile_ = std::fopen(ratioPath.c_str(), "w");
    if (reporter.ratioFile_ == nullptr) {
      std::fprintf(stderr, "fr_bench: cannot write %s\n", ratioPath.c_str());
      return 2;
    }
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.ratioFile_ != nullptr) std::fclose(reporter.ratioFile_);
  benchmark::Shutdown();
  return 0;
}
