#!/usr/bin/env bash
# frconv end to end on a 2040 x 2040 picture, through ratio.sh:
# - `frconv encode` of a palette PNG into an FR file, against decoding the same PNG alone with
#   the tools' reader (png_timing decode): at most 1.5 times the decoding alone;
# - `frconv screen` of a level (255 x 255 cells) into tiles, map and palettes, against
#   `frconv encode` of the same picture: at most 1.5 times the encode;
# - then the palette packing of a 256 x 256 picture of 64 colours (at most 50 ms).
#
#   bench/end_to_end.sh [BUILD_DIR]   (default build/native; needs frconv, png_timing and
#                                      screen_timing)
set -euo pipefail
# shellcheck source=ratio.sh
source "$(dirname "$0")/ratio.sh"
build=${1:-build/native}
frconv=$build/frconv
png_timing=$build/bench/png_timing
screen_timing=$build/bench/screen_timing
for program in "$frconv" "$png_timing" "$screen_timing"; do
  [ -x "$program" ] || { echo "missing $program: build the native preset first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

picture=$work/picture.png
"$png_timing" make "$picture"
echo "picture: 2040 x 2040, 8-bit palette of 16 colours, $(stat -c %s "$picture") bytes"
decode="$png_timing decode $picture"
convert="$frconv encode --quiet --mode 4 --output $work/picture.fr $picture"
time_ratio "decode alone" "$decode" "frconv encode, mode 4" "$convert" 1.5
echo "FR file: $(stat -c %s "$work/picture.fr") bytes"

level=$work/level.png
"$screen_timing" make "$level"
echo "level: 2040 x 2040, 16 colours, cells of 300 patterns flipped, $(stat -c %s "$level") bytes"
encode="$frconv encode --quiet --mode 4 --output $work/level.fr $level"
screen="$frconv screen --quiet --target planar --output $work/screen $level"
time_ratio "frconv encode, mode 4" "$encode" "frconv screen, planar" "$screen" 1.5
echo "screen: $(($(stat -c %s "$work/screen.tiles") / 32)) tiles, $(($(stat -c %s "$work/screen.pal") / 32)) palettes, map $(stat -c %s "$work/screen.map") bytes"
"$screen_timing" pack
