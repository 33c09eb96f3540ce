# Sourced by every script that runs the plug-ins under Wine: the environment of a prefix that
# speaks as Japanese Windows does (ANSI code page 932, from a Japanese locale), and its one
# set-up. WINEPREFIX is the sourcing script's to set first.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="

# wine_prefix_prepare [unmanaged]: boots the prefix on first use and sets IPA Gothic in for the
# dialog's fonts "ＭＳ Ｐゴシック" and "ＭＳ ゴシック", which a fresh prefix lacks (its labels
# would be cut off, or show as ????); with "unmanaged", windows that no window manager frames
# (without one, Wine waits on every hidden window). The prefix is marked ready only once the
# settings read back, so that a failed boot is tried again; false when they do not.
wine_prefix_prepare() {
  [ -f "$WINEPREFIX/.fr-ready" ] && return 0
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  local fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  local x11='HKCU\Software\Wine\X11 Driver'
  for font in 'ＭＳ Ｐゴシック:IPAPGothic' 'ＭＳ ゴシック:IPAGothic'; do
    wine reg add "$fonts" /v "${font%%:*}" /t REG_SZ /d "${font#*:}" /f >/dev/null 2>&1
  done
  if [ "${1:-}" = unmanaged ]; then
    wine reg add "$x11" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wine reg add "$x11" /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  fi
  wineserver -w
  local ready=1
  wine reg query "$fonts" /v 'ＭＳ Ｐゴシック' 2>/dev/null | grep -q IPAPGothic || ready=""
  if [ "${1:-}" = unmanaged ]; then
    wine reg query "$x11" /v Managed 2>/dev/null | grep -q 'REG_SZ *N' || ready=""
  fi
  # Nothing of Wine may run on when this returns: a server started here, before the caller
  # has a display, would have no display for the windows that come later.
  wineserver -w
  if [ -z "$ready" ]; then
    echo "wine: the prefix $WINEPREFIX could not be set up" >&2
    return 1
  fi
  touch "$WINEPREFIX/.fr-ready"
}
