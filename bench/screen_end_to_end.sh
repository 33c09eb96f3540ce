#!/usr/bin/env bash
# WonderSwan screens end to end: `frconv screen` of a 2040 x 2040 level (255 x 255 cells) into
# tiles, map and palettes, against `frconv encode` of the same picture into an FR file. Uses
# hyperfine when it is installed, else a plain loop of runs. The target is at most 1.5 times
# the encode. Then the palette packing of a 256 x 256 picture of 64 colours (at most 50 ms).
#
#   bench/screen_end_to_end.sh [BUILD_DIR]      (default build/native; needs frconv and screen_timing)
set -euo pipefail
build=${1:-build/native}
frconv=$build/frconv
screen_timing=$build/bench/screen_timing
for program in "$frconv" "$screen_timing"; do
  [ -x "$program" ] || { echo "missing $program: build the native preset first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/level.png
"$screen_timing" make "$picture"
echo "picture: 2040 x 2040, 16 colours, cells of 300 patterns flipped, $(stat -c %s "$picture") bytes"

encode="$frconv encode --quiet --mode 4 --output $work/level.fr $picture"
screen="$frconv screen --quiet --target planar --output $work/screen $picture"
if command -v hyperfine >/dev/null; then
  hyperfine --shell=none --warmup 3 --runs 30 --export-json "$work/times.json" \
    --command-name "frconv encode, mode 4" "$encode" \
    --command-name "frconv screen, planar" "$screen"
  python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
encode, screen = runs["frconv encode, mode 4"], runs["frconv screen, planar"]
ratio = screen["median"] / encode["median"]
print(f"median: encode {encode['median'] * 1e3:.1f} ms, screen {screen['median'] * 1e3:.1f} ms,"
      f" ratio {ratio:.2f} (target at most 1.5): {'within' if ratio <= 1.5 else 'OVER'}")
PY
else
  median() {  # median wall time in microseconds of 21 runs of "$@"
    for _ in $(seq 21); do
      start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
      echo $(( (end - start) / 1000 ))
    done | sort -n | sed -n 11p
  }
  encoded=$(median $encode)
  screened=$(median $screen)
  awk -v e="$encoded" -v s="$screened" 'BEGIN {
    r = s / e
    printf "median: encode %.1f ms, screen %.1f ms, ratio %.2f (target at most 1.5): %s\n",
           e / 1000, s / 1000, r, r <= 1.5 ? "within" : "OVER" }'
fi
echo "screen: $(($(stat -c %s "$work/screen.tiles") / 32)) tiles, $(($(stat -c %s "$work/screen.pal") / 32)) palettes, map $(stat -c %s "$work/screen.map") bytes"
"$screen_timing" pack
