// fr_bench: the export's tile walk and the import's tile decoding in every FR mode, beside
// memcpy of as many bytes as the picture has pixels, at the largest picture (2040 x 2040) and
// at a small one (256 x 256). After the runs it prints each walk's time as a ratio to that
// copy, and before them what a load of the largest file takes in memory.
//
//   fr_bench                         the whole table (about a minute)
//   fr_bench --benchmark_filter=decode/4   any Google Benchmark option narrows or changes it
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode.h"
#include "encode.h"
#include "fr_format.h"
#include "platform_posix.h"
#include "test_support.h"

namespace fr::bench {
namespace {

using Bytes = std::vector<uint8_t>;

const FrMode kModes[] = {FR_MONO2,           FR_GREY4,
                         FR_GREY3_TRANSPARENT, FR_COLOUR16_PLANAR,
                         FR_COLOUR16_PACKED, FR_COLOUR15_TRANSPARENT_PLANAR,
                         FR_COLOUR15_TRANSPARENT_PACKED};
const int kSizes[] = {FR_MAX_PIXELS_EACH_WAY, 256};
constexpr double kTarget = 5.0;  // times the copy, for every mode's encode and decode

// Everything one picture size needs, made once before the runs.
struct SizeData {
  explicit SizeData(int pixels) : eachWay(pixels), picture(pixels, pixels) {}
  int eachWay;
  test::TestPicture picture;  // the host's bottom-up DIB, indices 0-15
  Bytes work;                 // the export's work buffer
  Bytes tiles[8];             // per mode: the tile data of the picture
  Bytes area;                 // the import's pixel area
  Bytes copyFrom, copyTo;
  uint32_t tilesEachWay() const { return static_cast<uint32_t>(eachWay / FR_TILE_SIZE); }
  size_t pixelCount() const { return size_t(eachWay) * size_t(eachWay); }
};

std::unique_ptr<SizeData> MakeSizeData(int eachWay, uint32_t seed) {
  auto data = std::make_unique<SizeData>(eachWay);
  std::mt19937 random(seed);
  for (uint8_t& index : data->picture.pixels()) index = static_cast<uint8_t>(random() & 0xF);
  data->work.assign(data->pixelCount() / 2, 0);
  for (FrMode mode : kModes) {
    Bytes& tiles = data->tiles[mode];
    tiles.assign(data->pixelCount() / 2, 0);
    tiles.resize(EncodeTiles(data->picture.image, mode, tiles.data()));
  }
  data->area.assign(data->pixelCount(), 0);
  data->copyFrom.assign(data->pixelCount(), 0);
  for (uint8_t& byte : data->copyFrom) byte = static_cast<uint8_t>(random());
  data->copyTo.assign(data->pixelCount(), 0);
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

template <size_t (*Walk)(const DPImage&, FrMode, uint8_t*)>
void Encode(benchmark::State& state, SizeData* data, FrMode mode) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(Walk(data->picture.image, mode, data->work.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->pixelCount()));
}

template <void (*Walk)(FrMode, const uint8_t*, uint32_t, uint32_t, uint8_t*)>
void Decode(benchmark::State& state, SizeData* data, FrMode mode) {
  const uint32_t tiles = data->tilesEachWay();
  for (auto _ : state) {
    Walk(mode, data->tiles[mode].data(), tiles, tiles, data->area.data());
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

  static std::string Cell(double ratio) {
    if (ratio < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, ratio < 10 ? "%.2f" : "%.0f", ratio);
    return text;
  }

  static void PrintRatios(const char* which, const Times& times) {
    std::printf("\nTime as a ratio to memcpy of as many bytes as the picture has pixels, %s\n",
                which);
    for (int size : kSizes) {
      const auto copy = times.find("memcpy/" + std::to_string(size));
      if (copy != times.end())
        std::printf("  memcpy of %d x %d = %d bytes: %.2f us\n", size, size, size * size,
                    copy->second / 1e3);
    }
    std::printf("\n| mode | encode 2040 | decode 2040 | encode 256 | decode 256 |"
                " words encode 2040 | words decode 2040 |"
                " reference encode 2040 | reference decode 2040 |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    std::vector<std::string> misses;
    for (FrMode mode : kModes) {
      const std::string m = std::to_string(int{mode});
      std::printf("| %s |", m.c_str());
      for (int size : kSizes) {
        for (const char* kind : {"encode", "decode"}) {
          const std::string name = std::string(kind) + "/" + m + "/" + std::to_string(size);
          const double ratio = Ratio(times, name, size);
          if (ratio > kTarget) misses.push_back(name);
          std::printf(" %s |", Cell(ratio).c_str());
        }
      }
      for (const char* kind :
           {"encode_words", "decode_words", "encode_reference", "decode_reference"}) {
        const double ratio = Ratio(times, std::string(kind) + "/" + m + "/2040", 2040);
        std::printf(" %s |", Cell(ratio).c_str());
      }
      std::printf("\n");
    }
    std::printf("| index scan | %s | | %s | | | | | |\n",
                Cell(Ratio(times, "scan/2040", 2040)).c_str(),
                Cell(Ratio(times, "scan/256", 256)).c_str());
    if (misses.empty()) {
      std::printf("\nEvery encode and decode measured is within %.0fx the copy.\n", kTarget);
    } else {
      std::printf("\nBeyond %.0fx the copy:", kTarget);
      for (const std::string& name : misses) std::printf(" %s", name.c_str());
      std::printf("\n");
    }
  }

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
  args.insert(args.begin() + 1, {repetitions, aggregates, minTime});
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
    for (FrMode mode : kModes) {
      const std::string m = std::to_string(int{mode}) + "/" + size;
      add("encode/" + m, Encode<EncodeTiles>, d, mode);
      add("decode/" + m, Decode<DecodeTiles>, d, mode);
    }
    add("scan/" + size, Scan, d);
  }
  // At the largest size: the word walks, which processors without AVX2 take, and the walks
  // through PackRow and UnpackRow, for the speed-up.
  SizeData* largest = sizes.front().get();
  for (FrMode mode : kModes) {
    const std::string m = std::to_string(int{mode}) + "/2040";
    add("encode_words/" + m, Encode<EncodeTilesWords>, largest, mode);
    add("decode_words/" + m, Decode<DecodeTilesWords>, largest, mode);
    add("encode_reference/" + m, Encode<EncodeTilesReference>, largest, mode);
    add("decode_reference/" + m, Decode<DecodeTilesReference>, largest, mode);
  }
  add("load_file/2040", LoadFile, &largestFile)->Unit(benchmark::kMillisecond);
  add("save_file/2040", SaveFile, largest, &savedFile)->Unit(benchmark::kMillisecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
