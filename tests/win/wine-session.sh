#!/usr/bin/env bash
# start | stop: the Wine prefix and Xvfb display shared by the Windows tests of one run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
case "${1:-}" in
  start) wine_env_start ;;
  stop) wine_env_stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
