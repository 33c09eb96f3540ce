#!/usr/bin/env bash
# The converter end to end: `frconv encode` of a 2040 x 2040 palette PNG into an FR file,
# against decoding the same PNG alone with the tools' reader (png_timing decode), through
# ratio.sh. The target is at most 1.5 times the decoding alone.
#
#   bench/end_to_end.sh [BUILD_DIR]      (default build/native; needs frconv and png_timing)
set -euo pipefail
# shellcheck source=ratio.sh
source "$(dirname "$0")/ratio.sh"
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
time_ratio "decode alone" "$decode" "frconv encode, mode 4" "$convert" 1.5
echo "FR file: $(stat -c %s "$work/picture.fr") bytes"
