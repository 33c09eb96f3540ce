#!/usr/bin/env bash
# WonderSwan screens end to end: `frconv screen` of a 2040 x 2040 level (255 x 255 cells) into
# tiles, map and palettes, against `frconv encode` of the same picture into an FR file, through
# ratio.sh. The target is at most 1.5 times the encode. Then the palette packing of a 256 x 256 picture of 64 colours (at most 50 ms).
#
#   bench/screen_end_to_end.sh [BUILD_DIR]      (default build/native; needs frconv and screen_timing)
set -euo pipefail
# shellcheck source=ratio.sh
source "$(dirname "$0")/ratio.sh"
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
time_ratio "frconv encode, mode 4" "$encode" "frconv screen, planar" "$screen" 1.5
echo "screen: $(($(stat -c %s "$work/screen.tiles") / 32)) tiles, $(($(stat -c %s "$work/screen.pal") / 32)) palettes, map $(stat -c %s "$work/screen.map") bytes"
"$screen_timing" pack
