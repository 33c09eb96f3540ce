#!/usr/bin/env bash
# The performance table of the README and docs/performance.md, measured on this machine:
# fr_bench run several times in a row, pinned to one processor, and each walk's ratio to memcpy
# given as the range over the runs of the fastest of its 5 repetitions, and in brackets the
# range of the median repetitions.
#
#   bench/perf_table.sh [BUILD_DIR] [RUNS]    (default build/native and 3 runs)
#   FR_BENCH_CPU=N bench/perf_table.sh        pin to processor N (default: the last one)
#
# Other work on the machine moves the figures: the medians show how far, and after each run
# core_probe tells how much of its processor core the run had. Each run of fr_bench takes about
# two minutes.
set -euo pipefail
build=${1:-build/native}
runs=${2:-3}
bench=$build/bench/fr_bench
if [ ! -x "$bench" ]; then
  echo "missing $bench: cmake --build --preset native --target fr_bench core_probe" >&2
  exit 2
fi
cpu=${FR_BENCH_CPU:-$(($(nproc) - 1))}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in $(seq "$runs"); do
  echo "run $run of $runs on processor $cpu ..." >&2
  taskset -c "$cpu" "$bench" --benchmark_filter='^(memcpy|read|write|avx2|sse2|words)/' \
    --ratio_file="$work/run$run.txt" >"$work/run$run.log" 2>&1 ||
    { cat "$work/run$run.log" >&2; exit 1; }
  # How much of the core the run had (a busy neighbour on the same core moves the walks), and
  # the run's highest ratio for each target, to be read beside it.
  if [ -x "$build/bench/core_probe" ]; then
    highest=$(awk '$1 == "fastest" && $2 ~ /^(avx2|sse2)\/(en|de)code/ {
        split($2, part, "/"); key = toupper(part[1]) " at " part[4]
        if (key == "SSE2 at 256") next  # no target there
        if (!(key in top) || $3 + 0 > top[key]) { top[key] = $3 + 0; name[key] = $2 } }
      END { for (key in top) printf "%s%s %.2f (%s)", n++ ? ", " : "", key, top[key], name[key] }' \
      "$work/run$run.txt")
    echo "after run $run: $(taskset -c "$cpu" "$build/bench/core_probe"); highest: $highest" \
      >>"$work/probes.txt"
  fi
done

model=$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo | head -1)
echo "Processor: ${model:-unknown} ($(nproc) processors), fr_bench pinned to processor $cpu"
echo "Command: bench/perf_table.sh $build $runs ($(date -u '+%Y-%m-%d %H:%M UTC'))"
echo "Cells: the range over $runs runs of the fastest of 5 repetitions (the range of the medians)."
[ -f "$work/probes.txt" ] && cat "$work/probes.txt"
cat "$work"/run*.txt | awk '
  { key = $2; value = $3 + 0
    if (!((key, $1, "lo") in range) || value < range[key, $1, "lo"]) range[key, $1, "lo"] = value
    if (!((key, $1, "hi") in range) || value > range[key, $1, "hi"]) range[key, $1, "hi"] = value
    seen[key] = 1 }
  function span(key, which,   lo, hi) {
    lo = range[key, which, "lo"]; hi = range[key, which, "hi"]
    return sprintf(lo == hi ? "%.2f" : "%.2f-%.2f", lo, hi)
  }
  function cell(key) {
    if (!(key in seen)) return "-"
    return span(key, "fastest") " (" span(key, "median") ")"
  }
  END {
    printf "memcpy baseline, us: 2040 x 2040 %s; 256 x 256 %s\n", cell("memcpy_us/2040"),
      cell("memcpy_us/256")
    split("avx2 sse2 words", paths, " ")
    split("0 1 2 4 5 6 7", modes, " ")
    for (p = 1; p <= 3; ++p) {
      if (!((paths[p] "/encode/0/2040") in seen)) {
        printf "\n%s: not run on this processor\n", paths[p]
        continue
      }
      printf "\n%s path\n\n", paths[p]
      printf "| mode | encode 2040 | decode 2040 | encode 256 | decode 256 |\n"
      printf "|---|---|---|---|---|\n"
      for (m = 1; m <= 7; ++m) {
        printf "| %s |", modes[m]
        for (s = 0; s < 4; ++s) {
          kind = s % 2 == 0 ? "encode" : "decode"; size = s < 2 ? 2040 : 256
          printf " %s |", cell(paths[p] "/" kind "/" modes[m] "/" size)
        }
        printf "\n"
      }
      # A picture that uses index 16, which the 4-plane encodes mask for.
      printf "| 4, index 16 | %s | - | %s | - |\n", cell(paths[p] "/encode16/4/2040"),
        cell(paths[p] "/encode16/4/256")
      if (p == 1) {
        split("0 1 4", floors, " "); split("1 bit|2 bits|4 bits", bits, "|")
        for (f = 1; f <= 3; ++f) {
          printf "| floor, %s |", bits[f]
          for (s = 0; s < 4; ++s) {
            kind = s % 2 == 0 ? "encode" : "decode"; size = s < 2 ? 2040 : 256
            printf " %s |", cell("floor/" kind "/" floors[f] "/" size)
          }
          printf "\n"
        }
      }
    }
    # The README table: the vector paths side by side.
    printf "\nsummary (README)\n\n| mode | AVX2 encode 2040 | AVX2 decode 2040 | AVX2 encode 256"
    printf " | AVX2 decode 256 | SSE2 encode 2040 | SSE2 decode 2040 |\n"
    printf "|---|---|---|---|---|---|---|\n"
    for (m = 1; m <= 7; ++m) {
      printf "| %s | %s | %s | %s | %s | %s | %s |\n", modes[m],
        cell("avx2/encode/" modes[m] "/2040"), cell("avx2/decode/" modes[m] "/2040"),
        cell("avx2/encode/" modes[m] "/256"), cell("avx2/decode/" modes[m] "/256"),
        cell("sse2/encode/" modes[m] "/2040"), cell("sse2/decode/" modes[m] "/2040")
    }
    printf "| 4, index 16 | %s | - | %s | - | %s | - |\n", cell("avx2/encode16/4/2040"),
      cell("avx2/encode16/4/256"), cell("sse2/encode16/4/2040")
    printf "| floor, 4 bits | %s | %s | %s | %s | | |\n", cell("floor/encode/4/2040"),
      cell("floor/decode/4/2040"), cell("floor/encode/4/256"), cell("floor/decode/4/256")
  }'
