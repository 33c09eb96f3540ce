#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs each for FR_FUZZ_SECONDS
# seconds (60 unless set), as many at once as there are processors, starting from its corpus
# in tests/fuzz/corpus/NAME. Fails when any fuzzer finds anything: a crash, a sanitizer report,
# a leak, an input that runs longer than 10 s or takes more than 2 GB. Findings stay in the
# build folder (build/fuzz/findings/NAME/) and are printed; nothing in the tracked tree is
# written, so a checkout stays clean. With FR_FUZZ_KEEP=1 each finding is also copied into
# the target's corpus as finding-<kind>-<hash>, so that the replay in the normal test run
# keeps it from then on. New inputs that only widen coverage stay in build/fuzz/work/.
#
#   FR_FUZZ_SECONDS=600 bash scripts/fuzz.sh           # every target, ten minutes each
#   bash scripts/fuzz.sh decode template               # only these targets
#   FR_FUZZ_BUILD=build/my-fuzz bash scripts/fuzz.sh   # in another build folder
#   FR_FUZZ_KEEP=1 bash scripts/fuzz.sh                # findings join the corpus to be fixed
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FR_FUZZ_SECONDS:-60}
jobs=$(nproc)
build=${FR_FUZZ_BUILD:-build/fuzz}  # the fuzz preset's folder unless told otherwise
corpora=tests/fuzz/corpus

echo "== fuzz: configure and build"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for program in "$build"/*_fuzz; do
    name=$(basename "$program")
    targets+=("${name%_fuzz}")
  done
fi

run_one() {
  local name=$1
  local work=$build/work/$name findings=$build/findings/$name
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  local result=0
  # The first folder receives what libFuzzer adds; the committed corpus is only read.
  "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$corpora/$name" \
    >"$build/fuzz-$name.log" 2>&1 || result=$?
  echo "$result" >"$findings.exit"
}

echo "== fuzz: ${#targets[@]} targets, $seconds s each, $jobs at a time"
for name in "${targets[@]}"; do
  [ -x "$build/${name}_fuzz" ] || { echo "no fuzz target $name"; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
done
wait

status=0
for name in "${targets[@]}"; do
  result=$(cat "$build/findings/$name.exit" 2>/dev/null || echo missing)
  log=$build/fuzz-$name.log
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=0
  for artifact in "$build/findings/$name"/*; do
    [ -f "$artifact" ] || continue
    found=1
    kind=$(basename "$artifact" | cut -d- -f1)
    echo "   $name: FINDING ($kind) in $artifact, $(stat -c %s "$artifact") bytes:"
    od -A x -t x1z -v "$artifact" | head -16 | sed 's/^/     /'
    if [ "${FR_FUZZ_KEEP:-0}" = 1 ]; then
      copy="$corpora/$name/finding-$kind-$(sha1sum "$artifact" | cut -c1-16)"
      cp "$artifact" "$copy"
      echo "   $name: kept as $copy"
    fi
  done
  if [ "$result" != 0 ] || [ "$found" -ne 0 ]; then
    status=1
    echo "   $name: FAILED after ${executions:-?} executions (exit $result); see $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*fuzz check failed)' "$log" | head -5 | sed 's/^/     /' || true
  else
    echo "   $name: ${executions:-?} executions, nothing found"
  fi
done
exit $status
