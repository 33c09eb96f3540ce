#!/usr/bin/env bash
# Runs the reference host frhost.exe under Wine as on Japanese Windows: a prefix of its own with
# the ANSI code page 932 (from a Japanese locale) and IPA P Gothic standing in for the dialog's
# font "ＭＳ Ｐゴシック", which a fresh prefix lacks (its labels would be cut off, or show as ????).
#
#   bash scripts/frhost-wine.sh save pic.bmp out.fr     the arguments are frhost's own
#
# FRHOST names frhost.exe (default build/cross/frhost.exe, beside the DLLs it loads);
# FR_WINEPREFIX the prefix (default ~/.local/share/frplugins/wine). The dialog needs an X
# display: without $DISPLAY, run it through xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frhost=${FRHOST:-$root/build/cross/frhost.exe}
export WINEPREFIX=${FR_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/frplugins/wine}
# shellcheck source=wine-prefix.sh
source "$root/scripts/wine-prefix.sh"

if [ ! -f "$frhost" ]; then
  echo "frhost-wine: no $frhost; build it with: cmake --preset cross && cmake --build --preset cross" >&2
  exit 1
fi
if ! locale -a 2>/dev/null | grep -i '^ja_JP\.utf-\?8$' >/dev/null; then
  echo "frhost-wine: the ja_JP.UTF-8 locale is missing; bash scripts/setup.sh makes it" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "frhost-wine: no X display; run: xvfb-run -a bash $0 $*" >&2
  exit 1
fi

if [ ! -f "$WINEPREFIX/.fr-ready" ]; then
  echo "frhost-wine: setting up the Wine prefix $WINEPREFIX" >&2
  wine_prefix_prepare || exit 1
fi
exec wine "$frhost" "$@"
