#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again: it only
# installs what is missing, and it asks no questions.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libspng-dev libpng-dev pkg-config
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  wine wine32:i386 xvfb xauth x11-utils imagemagick fonts-ipafont-gothic locales
  dpkg-dev man-db zip unzip emscripten node-acorn nodejs chromium python3
)

missing=()
have_i386=$(dpkg --print-foreign-architectures | grep -c '^i386$' || true)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$have_i386" -eq 0 ]; then $sudo dpkg --add-architecture i386; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
fi

# Wine speaks to the plug-ins in the Japanese ANSI code page only under a Japanese locale.
if ! locale -a 2>/dev/null | grep -i '^ja_JP\.utf-\?8$' >/dev/null; then
  echo "setup: generating the ja_JP.UTF-8 locale"
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
# The web page's tests drive chromium through playwright-core from npm (no browser download).
if ! command -v npm >/dev/null; then
  echo "setup: installing npm"
  $sudo apt-get install -y -qq --no-install-recommends npm </dev/null >/dev/null
fi
web="$(dirname "$0")/../web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.frplugins-lock"; then
  echo "setup: npm ci in web/"
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.frplugins-lock)
fi

# libspng and zlib for the builds that compile them from source (web, and mingw-w64 tools).
bash "$(dirname "$0")/fetch-sources.sh"
echo "setup: ready"
