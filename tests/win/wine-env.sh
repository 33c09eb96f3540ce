# Sourced by the scripts that run Windows programs: one Wine prefix and one Xvfb display per
# build folder, started on first use and stopped by wine_env_stop (the CTest fixture's
# clean-up). The prefix speaks code page 932 and keeps its windows unmanaged, since with no
# window manager Wine waits on every hidden window.

: "${FR_WINE_STATE:=${FR_BUILD_DIR:-$(pwd)}/wine-session}"
export WINEPREFIX="${FR_WINEPREFIX:-$FR_WINE_STATE/prefix}"
# shellcheck source=../../scripts/wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh"

# Becomes a daemon with nothing of ours open: an inherited descriptor (a test's output, a
# lock) would otherwise stay held for as long as the daemon lives. It replaces the shell that
# runs it, so call it in a subshell of its own: "detached cmd &" or "(detached cmd)"; a
# subshell left waiting in between would hold those descriptors itself.
detached() {
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
  done
  exec setsid "$@" </dev/null >/dev/null 2>&1
}

wine_env_start() {
  mkdir -p "$FR_WINE_STATE"
  exec 9>"$FR_WINE_STATE/lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.fr-ready" ]; then
    rm -rf "$WINEPREFIX"
    wine_prefix_prepare unmanaged || true
  fi
  local pidfile="$FR_WINE_STATE/xvfb.pid" displayfile="$FR_WINE_STATE/display"
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
    export DISPLAY
    DISPLAY=$(cat "$displayfile")
  else
    local n=$(( 90 + RANDOM % 400 ))
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    detached Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp &
    echo $! >"$pidfile"
    echo ":$n" >"$displayfile"
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    # One wineserver, and Wine's own services, for the whole run: started here, away from the
    # output of any test, which would otherwise stay open until they end.
    (detached wineserver -p) || true
    (detached wine cmd.exe /c exit) || true
  fi
  flock -u 9
}

wine_env_stop() {
  local pidfile="$FR_WINE_STATE/xvfb.pid"
  wineserver -k >/dev/null 2>&1 || true
  if [ -f "$pidfile" ]; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile" "$FR_WINE_STATE/display"
  fi
}
