#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, with a Japanese locale (ANSI
# code page 932) and a private X display. CTest uses it as the emulator of the cross build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
wine_env_start
exec wine "$@"
