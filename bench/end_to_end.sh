#!/usr/bin/env bash
# The converter end to end: `frconv encode` of a 2040 x 2040 palette PNG into an FR file,
# against decoding the same PNG alone with the tools' reader (png_timing decode). Uses hyperfine when it
# is installed, else a plain loop of runs. The target is at most 1.5 times the decoding alone.
#
#   bench/end_to_end.sh [BUILD_DIR]      (default build/native; needs frconv and png_timing)
set -euo pipefail
build=${1:-build/native}
frconv=$build/frconv
png_timing=$build/bench/png_timing
for program in "$frconv" "$png_timing"; do
  [ -x "$program" ] || { echo "missing $program: build the native preset first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/picture.png
"$png_timing" make "$picture"
echo "picture: 2040 x 2040, 8-bit palette of 16 colours, $(stat -c %s "$picture") bytes"

decode="$png_timing decode $picture"
convert="$frconv encode --quiet --mode 4 --output $work/picture.fr $picture"
if command -v hyperfine >/dev/null; then
  hyperfine --shell=none --warmup 3 --runs 30 --export-json "$work/times.json" \
    --command-name "PNG decode alone" "$decode" \
    --command-name "frconv encode, mode 4" "$convert"
  python3 - "$work/times.json" <<'EOF'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
alone, whole = runs["PNG decode alone"], runs["frconv encode, mode 4"]
ratio = whole["median"] / alone["median"]
print(f"median: decode alone {alone['median'] * 1e3:.1f} ms, frconv {whole['median'] * 1e3:.1f} ms,"
      f" ratio {ratio:.2f} (target at most 1.5): {'within' if ratio <= 1.5 else 'OVER'}")
EOF
else
  median() {  # median wall time in ms of 21 runs of "$@"
    for _ in $(seq 21); do
      start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
      echo $(( (end - start) / 1000 ))
    done | sort -n | sed -n 11p
  }
  alone=$(median $decode)
  whole=$(median $convert)
  awk -v a="$alone" -v w="$whole" 'BEGIN {
    r = w / a
    printf "median: decode alone %.1f ms, frconv %.1f ms, ratio %.2f (target at most 1.5): %s\n",
           a / 1000, w / 1000, r, r <= 1.5 ? "within" : "OVER" }'
fi
echo "FR file: $(stat -c %s "$work/picture.fr") bytes"
