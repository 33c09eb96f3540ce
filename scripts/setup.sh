#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again: it only
# installs what is missing, and it asks no questions. With --no-system it changes nothing
# outside the checkout: it says what the machine lacks and stops, or makes the project's own
# parts (sources, node modules, the cross build's GoogleTest).
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libspng-dev libpng-dev pkg-config
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 googletest
  wine wine32:i386 xvfb xauth x11-utils imagemagick fonts-ipafont-gothic locales
  dpkg-dev man-db zip unzip emscripten node-acorn nodejs chromium python3
  lintian xdg-utils shared-mime-info libglib2.0-bin
  mednafen nasm xdotool
)

# --no-system: change nothing outside the checkout (no packages, architectures or locales);
# say what the machine lacks instead, and stop when it lacks anything.
no_system=""
[ "${1:-}" = --no-system ] && no_system=1

missing=()
have_i386=$(dpkg --print-foreign-architectures | grep -c '^i386$' || true)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ -n "$no_system" ]; then
  lacking=()
  [ ${#missing[@]} -eq 0 ] || lacking+=("the packages ${missing[*]} (sudo apt-get install ${missing[*]})")
  locale -a 2>/dev/null | grep -i '^ja_JP\.utf-\?8$' >/dev/null ||
    lacking+=("the ja_JP.UTF-8 locale (in /etc/locale.gen, then sudo locale-gen)")
  if [ ${#lacking[@]} -gt 0 ]; then
    printf 'setup: this machine lacks %s\n' "${lacking[@]}" >&2
    echo "setup: nothing was changed (--no-system); install them, or run setup.sh without it" >&2
    exit 1
  fi
fi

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
  [ -z "$no_system" ] || { echo "setup: this machine lacks npm (sudo apt-get install npm)" >&2; exit 1; }
  echo "setup: installing npm"
  $sudo apt-get install -y -qq --no-install-recommends npm </dev/null >/dev/null
fi
web="$(dirname "$0")/../web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.frplugins-lock"; then
  echo "setup: npm ci in web/"
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.frplugins-lock)
fi

# libspng and zlib for the builds that compile them from source (web, and mingw-w64 tools).
bash "$(dirname "$0")/fetch-sources.sh" ${no_system:+--no-system}

# GoogleTest for the cross build's test programs (run under Wine), built from Debian's source
# with the cross toolchain into build/deps/, where the toolchain file looks for packages. Built
# again only when it is missing or its recipe (these options, the toolchain file, the source's
# version) changes.
root=$(cd "$(dirname "$0")/.." && pwd)
gtest_prefix=$root/build/deps/i686-w64-mingw32
gtest_build=$root/build/deps/googletest-i686-w64-mingw32
gtest_options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_STANDARD=20 -Dgtest_disable_pthreads=ON
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest_prefix")
gtest_recipe="googletest $(dpkg-query -W -f='${Version}' googletest) ${gtest_options[*]}
$(cat "$root/cmake/mingw-i686.cmake")"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ] ||
  [ "$(cat "$gtest_prefix/recipe" 2>/dev/null)" != "$gtest_recipe" ]; then
  echo "setup: building GoogleTest for i686-w64-mingw32 into $gtest_prefix"
  rm -rf "$gtest_prefix" "$gtest_build"
  cmake -S /usr/src/googletest -B "$gtest_build" "${gtest_options[@]}" >/dev/null
  cmake --build "$gtest_build" -j "$(nproc)" >/dev/null
  cmake --install "$gtest_build" >/dev/null
  rm -rf "$gtest_build"
  printf '%s' "$gtest_recipe" >"$gtest_prefix/recipe"
fi
echo "setup: ready"
