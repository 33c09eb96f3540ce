#!/usr/bin/env bash
# Builds the release from the checkout into build/release/: the Windows archive
# frplugins-VERSION-windows.zip (the two plug-ins, the "format" template, the guides in English
# and Japanese as plain text with the dialog's picture, the licence and the third-party notices,
# SHA256SUMS) and the Debian package
# frconv_VERSION_ARCH.deb. The archive has the same bytes from the same commit.
#
#   bash scripts/release.sh                       the archive also holds frconv.exe
#   bash scripts/release.sh --without-frconv-exe  the archive without frconv.exe
set -euo pipefail
cd "$(dirname "$0")/.."
with_frconv_exe=1
for arg in "$@"; do
  case $arg in
    --without-frconv-exe) with_frconv_exe=0 ;;
    *) echo "usage: $0 [--without-frconv-exe]" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
jobs=${FR_JOBS:-$(nproc)}
out=${FR_RELEASE_DIR:-build/release}
# Every time the tools record (the archive's entries, gzip, the package) is the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 946684800)
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(frplugins VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
rm -rf "$out/stage" "$out"/*.zip "$out"/*.deb
mkdir -p "$out"

echo "== release $version: the plug-ins and frconv.exe (Windows, i686)"
# Through the release presets alone; -B only where FR_RELEASE_DIR puts the builds elsewhere.
cmake --preset release-windows -B "$out/windows" >/dev/null
windows_targets=(frsave frload)
if [ "$with_frconv_exe" -eq 1 ]; then
  if ! ninja -C "$out/windows" -t targets all | grep '^frconv\.exe:' >/dev/null; then
    echo "release: this tree has no Windows build of frconv; run with --without-frconv-exe" >&2
    exit 1
  fi
  windows_targets+=(frconv)
fi
cmake --build "$out/windows" -j "$jobs" --target "${windows_targets[@]}"

echo "== release $version: frconv and its Debian package (Linux)"
# Built as the native preset that the tests run (-O2; CPack strips it): GCC 12 at -O3 warns
# falsely (-Wrestrict) inside std::string. The DLLs come from the Windows part just built.
cmake --preset release-linux -B "$out/linux" -DFR_PLUGIN_DIR="$out/windows" >/dev/null
cmake --build "$out/linux" -j "$jobs" --target frconv
(cd "$out/linux" && cpack -G DEB >/dev/null)
mv "$out"/linux/frconv_*.deb "$out/"

echo "== release $version: the Windows archive"
name=frplugins-$version
stage=$out/stage/$name
mkdir -p "$stage"
cp "$out/windows/frsave.dll" "$out/windows/frload.dll" samples/format "$stage/"
if [ "$with_frconv_exe" -eq 1 ]; then cp "$out/windows/frconv.exe" "$stage/"; fi
# Notepad shows a text file right on every Japanese Windows from XP on when it is UTF-8 with a
# byte-order mark and CR LF line ends. CP932 would lose characters of the guides (the en dash,
# the minus sign), and the older Notepads show LF-only text as one long line.
notepad_text() { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$1"; }
# The guides as plain text for reading, without their Markdown, and the dialog's picture that
# they name beside them.
python3 scripts/guide-text.py docs/guide.md >"$out/stage/guide-en.txt"
python3 scripts/guide-text.py docs/ja/guide.md >"$out/stage/guide-ja.txt"
notepad_text "$out/stage/guide-en.txt" >"$stage/guide-en.txt"
notepad_text "$out/stage/guide-ja.txt" >"$stage/guide-ja.txt"
rm "$out/stage/guide-en.txt" "$out/stage/guide-ja.txt"
cp docs/dialog.png "$stage/"
notepad_text LICENSE >"$stage/LICENSE.txt"
notepad_text THIRD-PARTY-NOTICES >"$stage/THIRD-PARTY-NOTICES.txt"
(cd "$stage" && sha256sum -- * >SHA256SUMS)
# The same bytes from the same commit: the PE files carry no link time (cmake/plugins.cmake),
# and the entries fixed times and modes, no extra fields, a fixed order.
chmod 755 "$out/stage" "$stage"
find "$stage" -type f -exec chmod 644 {} +
find "$out/stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$out/stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -q -@ "../$name-windows.zip")
rm -rf "$out/stage"

echo "== release $version:"
(cd "$out" && ls -l -- *.zip *.deb && sha256sum -- *.zip *.deb)
