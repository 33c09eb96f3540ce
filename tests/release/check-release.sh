#!/usr/bin/env bash
# Checks what scripts/release.sh made, taken out of the archive and the package as a user gets
# them, not the build trees: the archive's file list and checksums, the licence and the
# notices, the plug-ins' and frconv.exe's tables, sizes and Wine save and load cases, the
# guides' form and what they say, the Debian package's frconv, man pages (English and Japanese), files,
# thumbnailer and lintian's verdict, and a second release build of the same commit, byte for byte.
# Usage: check-release.sh [--without-frconv-exe]   (after scripts/release.sh with the same switch)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
with_frconv_exe=1
[ "${1:-}" = --without-frconv-exe ] && with_frconv_exe=0
version=$(sed -n 's/^project(frplugins VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
release=$root/build/release
cross=${FR_CROSS_BUILD:-$root/build/cross}   # the Windows test programs run from here
status=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; status=1; }
expect_eq() {  # expect_eq WHAT GOT WANT
  if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: got '$2', want '$3'"; fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- the Windows archive ---------------------------------------------------------------------
zip=$release/frplugins-$version-windows.zip
[ -f "$zip" ] || { fail "no $zip"; exit 1; }
unzip -q "$zip" -d "$scratch/zip"
top=$scratch/zip/frplugins-$version
want_files="LICENSE.txt SHA256SUMS THIRD-PARTY-NOTICES.txt dialog.png format frload.dll frsave.dll guide-en.txt guide-ja.txt"
[ "$with_frconv_exe" -eq 1 ] && want_files="LICENSE.txt SHA256SUMS THIRD-PARTY-NOTICES.txt dialog.png format frconv.exe frload.dll frsave.dll guide-en.txt guide-ja.txt"
expect_eq "archive file list" "$(cd "$scratch/zip" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')" \
  "$(for f in $want_files; do printf 'frplugins-%s/%s ' "$version" "$f"; done)"
if (cd "$top" && sha256sum --quiet -c SHA256SUMS); then ok "archive checksums"; else fail "archive checksums"; fi
expect_eq "SHA256SUMS covers every other file" "$(awk '{print $2}' "$top/SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')" \
  "$(for f in $want_files; do [ "$f" = SHA256SUMS ] || printf '%s ' "$f"; done)"
cmp -s "$top/format" samples/format && ok "archive: the sample format" || fail "archive: format differs from samples/format"
cmp -s "$top/dialog.png" docs/dialog.png && ok "archive: the dialog's picture" || fail "archive: dialog.png differs from docs/dialog.png"

# The texts open right in Notepad: UTF-8 with a byte-order mark, every line ending in CR LF,
# and otherwise the licence and the notices of the tree, and its guides as plain text.
mkdir -p "$scratch/text/ja"
python3 scripts/guide-text.py docs/guide.md >"$scratch/text/guide.txt"
python3 scripts/guide-text.py docs/ja/guide.md >"$scratch/text/ja/guide.txt"
for pair in guide-en.txt:$scratch/text/guide.txt guide-ja.txt:$scratch/text/ja/guide.txt \
    LICENSE.txt:LICENSE THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES; do
  text=$top/${pair%%:*} source=${pair#*:}
  if [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" != efbbbf ]; then fail "${pair%%:*}: no byte-order mark"; continue; fi
  if tail -c +4 "$text" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 &&
     [ "$(tail -c +4 "$text" | grep -c $'[^\r]$\|^$')" -eq 0 ] &&
     tail -c +4 "$text" | tr -d '\r' | cmp -s - "$source"; then
    ok "${pair%%:*}: UTF-8 with BOM and CR LF, the text of $source"
  else
    fail "${pair%%:*}: not the text of $source in UTF-8 with CR LF line ends"
  fi
done

# The guides are for reading as they are: no Markdown left, lines of at most 78 columns (a
# full-width character taking two) but for the code they show, and the picture they name
# beside them.
for guide in guide-en.txt:docs/guide.md guide-ja.txt:docs/ja/guide.md; do
  if problems=$(python3 - "$top/${guide%%:*}" "${guide#*:}" <<'PY'
import re, sys, unicodedata
text = open(sys.argv[1], encoding="utf-8-sig").read().replace("\r\n", "\n")
source = open(sys.argv[2], encoding="utf-8").read()
code = set()
for block in re.findall(r"^```[^\n]*\n(.*?)^```", source, re.M | re.S):
    code.update(("    " + line).rstrip() for line in block.split("\n"))
for number, line in enumerate(text.split("\n"), 1):
    columns = sum(2 if unicodedata.east_asian_width(ch) in "WF" else 1 for ch in line)
    if line in code:
        continue
    for mark in ("```", "<!--", "](", "|---", "**", "`"):
        if mark in line:
            print("line %d has Markdown (%s): %s" % (number, mark, line))
    if re.match(r"#+ ", line):
        print("line %d is a Markdown heading: %s" % (number, line))
    if columns > 78:
        print("line %d is %d columns: %s" % (number, columns, line))
if "dialog.png" not in text:
    print("it does not name dialog.png")
PY
  ) && [ -z "$problems" ]; then
    ok "${guide%%:*}: plain text, lines wrapped, names dialog.png"
  else
    fail "${guide%%:*}:"; head -10 <<<"$problems"
  fi
done

# The licence: the rights notice the plug-ins report, then the MIT terms.
notice=$(sed -n 's/^constexpr char TEXT_NOTICE\[\] = "\(.*\)";$/\1/p' common/shared_texts.cpp)
expect_eq "LICENSE begins with the plug-ins' rights notice" "$(head -1 LICENSE)" "$notice"
mit_terms='Permission is hereby granted, free of charge, to any person obtaining a copy'
mit_end='OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE'
grep -qF "$mit_terms" LICENSE && grep -qF "$mit_end" LICENSE && ok "LICENSE: the MIT terms" ||
  fail "LICENSE does not hold the MIT terms"
# The notices name every library that the archive's files have linked in, with its licence.
for phrase in 'mingw-w64 project' 'Zope Public License 2.1' 'Lucent Technologies' 'Keith Marshall' \
    'NetBSD Foundation' 'Runtime Library Exception, version 3.1' 'Randy <randy408@protonmail.com>' \
    'Redistributions in binary form must reproduce the above copyright notice' \
    'PNG Reference Library Authors' 'Jean-loup Gailly and Mark Adler' 'Rich Felker'; do
  grep -qF "$phrase" THIRD-PARTY-NOTICES || fail "THIRD-PARTY-NOTICES lacks '$phrase'"
done
ok "THIRD-PARTY-NOTICES: mingw-w64, the GCC run-time, libspng, zlib, Emscripten's libc"
# Those the notices say are not linked are not.
if [ "$with_frconv_exe" -eq 1 ] && grep -qa 'winpthread' "$top/frconv.exe"; then
  fail "frconv.exe carries winpthread, which THIRD-PARTY-NOTICES says is not linked"
fi

# --- the plug-ins out of the archive ---------------------------------------------------------
objdump=i686-w64-mingw32-objdump cc=i686-w64-mingw32-gcc
archive_programs=()
[ "$with_frconv_exe" -eq 1 ] && archive_programs=("$top/frconv.exe")
if bash tests/win/check-dll-tables.sh "$objdump" "$cc" "$top/frsave.dll" "$top/frload.dll" "${archive_programs[@]}"; then
  ok "archive DLLs and frconv.exe: exports, imports (Windows XP), sizes"
else
  fail "archive DLLs: tables"
fi
# What they report to the host, through frhost in the prefix that scripts/frhost-wine.sh makes
# as a user's would be: code page 932 and the stand-in for the dialog's font.
mkdir -p "$scratch/host"
cp "$top/frsave.dll" "$top/frload.dll" "$cross/frhost.exe" "$scratch/host/"
prefix=$scratch/prefix
for dll in frsave.dll frload.dll; do
  info=$(cd "$scratch/host" && FR_WINEPREFIX=$prefix FRHOST=$scratch/host/frhost.exe \
    xvfb-run -a bash "$root/scripts/frhost-wine.sh" info "$dll" 2>&1)
  if grep -qx "  version     $version" <<<"$info"; then ok "$dll reports version $version"
  else fail "$dll does not report version $version:"; echo "$info"; fi
  # Its Shift-JIS texts read right only under code page 932.
  if grep -qF "  notice      $(head -1 LICENSE)" <<<"$info"; then ok "frhost-wine.sh: $dll's notice reads in code page 932"
  else fail "frhost-wine.sh: $dll's notice does not read right:"; echo "$info"; fi
done
grep -q 'IPAPGothic' "$prefix/system.reg" && ok "frhost-wine.sh: the prefix maps the dialog's font" ||
  fail "frhost-wine.sh: no font substitute in the prefix"
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

# The Wine suite's save and load cases, with the archive's DLLs beside the test programs.
mkdir -p "$scratch/wine"
cp "$top/frsave.dll" "$top/frload.dll" "$scratch/wine/"
for test in frsave_win_test frload_win_test csource_win_test; do
  if [ ! -f "$cross/$test.exe" ]; then fail "$test: no $cross/$test.exe (build the cross preset)"; continue; fi
  cp "$cross/$test.exe" "$scratch/wine/"
  if FR_BUILD_DIR=$cross bash scripts/with-port-lock.sh \
      tests/win/wine-run.sh "$scratch/wine/$test.exe" >"$scratch/$test.log" 2>&1; then
    ok "$test with the archive's DLLs ($(grep -o '\[  PASSED  \] [0-9]* tests' "$scratch/$test.log"))"
  else
    fail "$test with the archive's DLLs:"; tail -30 "$scratch/$test.log"
  fi
done
FR_BUILD_DIR=$cross bash tests/win/wine-session.sh stop || true

# --- the Debian package ----------------------------------------------------------------------
deb=$(ls "$release"/frconv_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no frconv_${version}_*.deb in $release"; exit 1; }
deb_root=$scratch/deb
dpkg-deb -x "$deb" "$deb_root"
frconv=$deb_root/usr/bin/frconv
expect_eq "package version" "$(dpkg-deb -f "$deb" Version)" "$version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libspng0 libc6 libstdc++6; do
  [[ "$depends" == *"$lib"* ]] && ok "package depends on $lib" || fail "package does not depend on $lib: $depends"
done
expect_eq "frconv --version" "$("$frconv" --version | head -1 | cut -d' ' -f1-2)" "frconv $version"
expect_eq "package suggests" "$(dpkg-deb -f "$deb" Suggests)" "bash-completion"
for file in usr/share/frplugins/frsave.dll usr/share/frplugins/frload.dll usr/share/frplugins/format \
    usr/share/bash-completion/completions/frconv usr/share/doc/frconv/copyright \
    usr/share/doc/frconv/changelog.gz usr/share/man/man1/frconv.1.gz usr/share/man/ja/man1/frconv.1.gz \
    usr/share/mime/packages/frconv.xml usr/share/thumbnailers/frconv.thumbnailer \
    usr/share/doc/frconv/guide.md usr/share/doc/frconv/ja/guide.md; do
  [ -f "$deb_root/$file" ] && ok "package holds /$file" || fail "package lacks /$file"
done
# The pictures that the packaged guides show are there.
for guide in usr/share/doc/frconv/guide.md usr/share/doc/frconv/ja/guide.md; do
  for picture in $(grep -o '!\[[^]]*\]([^)]*)' "$deb_root/$guide" | sed 's/.*(\(.*\))/\1/'); do
    [ -f "$(dirname "$deb_root/$guide")/$picture" ] || fail "/$guide shows $picture, which the package lacks"
  done
done
cmp -s "$deb_root/usr/share/frplugins/frsave.dll" "$top/frsave.dll" && ok "package and archive: the same frsave.dll" ||
  fail "package and archive hold different frsave.dll"
if [ -f tools/frconv/frconv.1 ]; then
  page=$(ls "$deb_root"/usr/share/man/man1/frconv.1* 2>/dev/null | head -1)
  if [ -n "$page" ] && MANWIDTH=80 man -l "$page" 2>/dev/null | grep 'frconv' >/dev/null; then ok "man -l $(basename "$page")"
  else fail "the package's man page does not show with man -l"; fi
else
  echo "note: the tree has no tools/frconv/frconv.1 yet; the package has no man page"
fi
# The Japanese page is where man looks for it under a Japanese locale or with -L ja: it shows
# in Japanese, its text broken between Japanese characters within 80 columns (the command lines
# of its examples stand as they are), without a word from groff; -L en still shows the English
# one.
man_root=$deb_root/usr/share/man
ja_shown=$(LC_ALL=ja_JP.UTF-8 MANPATH=$man_root MANWIDTH=80 man -L ja frconv 2>"$scratch/man-ja.err")
ja_wide=$(python3 -c '
import re, sys, unicodedata
for line in sys.stdin.read().split("\n"):
    if re.match(r" +frconv ", line): continue
    if sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line) > 80: print(line)
' <<<"$ja_shown")
if grep -q '^名前' <<<"$ja_shown" && grep -q '^関連項目' <<<"$ja_shown" &&
   grep -q 'パックト形式' <<<"$ja_shown" && [ ! -s "$scratch/man-ja.err" ] && [ -z "$ja_wide" ]; then
  ok "man -L ja frconv: the Japanese page, within 80 columns"
else
  fail "man -L ja frconv does not show the Japanese page as it should:"
  head -5 "$scratch/man-ja.err"; head -5 <<<"$ja_wide"; head -5 <<<"$ja_shown"
fi
if LC_ALL=ja_JP.UTF-8 MANPATH=$man_root MANWIDTH=80 man -L en frconv 2>/dev/null | grep -q '^NAME'; then
  ok "man -L en frconv: the English page"
else
  fail "man -L en frconv does not show the English page"
fi

# The copyright file in Debian's machine-readable format: the project under the MIT (Expat)
# terms, and the run-time parts the DLLs carry.
copyright=$deb_root/usr/share/doc/frconv/copyright
expect_eq "copyright: machine-readable" "$(head -1 "$copyright")" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
for phrase in "Copyright: 2026 FR プラグイン開発チーム" "License: Expat" " $mit_terms" "License: ZPL-2.1" \
    "License: GPL-3+ with GCC-Runtime-3.1 exception"; do
  grep -qF -- "$phrase" "$copyright" || fail "copyright lacks '$phrase'"
done
# The changelog's latest entry is this version, signed by the package's maintainer.
changelog=$(zcat "$deb_root/usr/share/doc/frconv/changelog.gz")
expect_eq "changelog: the latest entry" "$(head -1 <<<"$changelog" | cut -d' ' -f1-2)" "frconv ($version)"
expect_eq "changelog: signed by the maintainer" \
  "$(grep -m1 '^ -- ' <<<"$changelog" | sed 's/^ -- \(.*>\)  .*/\1/')" "$(dpkg-deb -f "$deb" Maintainer)"
# SEE ALSO names only what is there, in both pages.
for pair in "man1:SEE ALSO" "ja/man1:関連項目"; do
  see_also=$(LC_ALL=ja_JP.UTF-8 MANWIDTH=200 man -l "$deb_root/usr/share/man/${pair%%:*}/frconv.1.gz" 2>/dev/null |
    sed -n "/^${pair#*:}/,\$p")
  [ -n "$see_also" ] || fail "the ${pair%%:*} man page has no ${pair#*:} section"
  for path in $(grep -o '/usr/share/[^ :,]*[a-z/]' <<<"$see_also"); do
    [ -e "$deb_root$path" ] || fail "the ${pair%%:*} man page's ${pair#*:} names $path, which the package lacks"
  done
  grep -q frhost <<<"$see_also" && fail "the ${pair%%:*} man page's ${pair#*:} names frhost, which no package holds"
done
# lintian of Debian 12 finds no error and no warning.
if command -v lintian >/dev/null; then
  if lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
    ok "lintian $(lintian --version | cut -d' ' -f2): no errors, no warnings"
  else
    fail "lintian:"; grep -v 'root privileges' "$scratch/lintian.log"
  fi
else
  fail "lintian is not installed (apt-get install lintian)"
fi

# The FR type for file managers: magic "FR" at offset 0 and the glob *.fr.
mime=$deb_root/usr/share/mime/packages/frconv.xml
if grep -q '<mime-type type="application/x-wonderwitch-fr">' "$mime" &&
   grep -q '<match type="string" offset="0" value="FR"/>' "$mime" && grep -q '<glob pattern="\*.fr"/>' "$mime" &&
   python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$mime"; then
  ok "the FR MIME type: application/x-wonderwitch-fr, magic FR at 0, *.fr"
else
  fail "the FR MIME type in $mime"
fi
# Installed as the package installs it (shared-mime-info's trigger runs update-mime-database),
# xdg-mime on a GNOME desktop names the type of an FR file, by its name and by its content.
xdg=$scratch/xdg
mkdir -p "$xdg/mime/packages"
cp "$mime" "$xdg/mime/packages/"
update-mime-database "$xdg/mime" >/dev/null 2>&1 || fail "update-mime-database refuses frconv.xml"
"$frconv" encode -q -m 6 -o "$xdg/pic.fr" tests/tools/pictures/colour16.bmp
cp "$xdg/pic.fr" "$xdg/no-extension"
for file in pic.fr no-extension; do
  expect_eq "xdg-mime query filetype $file" \
    "$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$xdg XDG_DATA_DIRS=$xdg:/usr/share xdg-mime query filetype "$xdg/$file")" \
    application/x-wonderwitch-fr
done
# The thumbnailer as a file manager runs it: its Exec line with %i, %o and %s filled in, the
# packaged frconv first on the path; it writes the PNG that frconv decode writes.
thumbnailer=$deb_root/usr/share/thumbnailers/frconv.thumbnailer
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
grep -qx 'MimeType=application/x-wonderwitch-fr;' "$thumbnailer" || fail "the thumbnailer is not for the FR type"
mkdir -p "$scratch/thumb"
"$frconv" encode -q -m 6 -o "$scratch/thumb/pic.fr" tests/tools/pictures/colour16.bmp
"$frconv" decode -q -o "$scratch/thumb/decoded.png" "$scratch/thumb/pic.fr"
command_line=${exec_line//%i/$scratch/thumb/pic.fr}
command_line=${command_line//%o/$scratch/thumb/thumbnail.png}
command_line=${command_line//%s/128}
if (PATH=$deb_root/usr/bin:$PATH; eval "$command_line") &&
   [ "$(head -c 8 "$scratch/thumb/thumbnail.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] &&
   cmp -s "$scratch/thumb/thumbnail.png" "$scratch/thumb/decoded.png" &&
   [ "$(identify -format '%m %w %h' "$scratch/thumb/thumbnail.png")" = \
     "PNG $(identify -format '%w %h' "$scratch/thumb/decoded.png")" ]; then
  ok "thumbnailer: '$exec_line' writes the picture of an FR file as PNG"
else
  fail "thumbnailer: '$exec_line' did not write the PNG of $scratch/thumb/pic.fr"
fi

# cmake --install puts the same files in the same places as the package, frconv stripped.
cmake --install "$release/linux" --prefix "$scratch/installed/usr" >/dev/null
expect_eq "cmake --install installs what the package holds" \
  "$(cd "$scratch/installed" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" \
  "$(cd "$deb_root" && find . -type f | LC_ALL=C sort | tr '\n' ' ')"
if readelf -S "$scratch/installed/usr/bin/frconv" | grep -qE '\.(symtab|debug_)'; then
  fail "cmake --install leaves frconv unstripped ($(stat -c %s "$scratch/installed/usr/bin/frconv") bytes)"
else
  ok "cmake --install strips frconv ($(stat -c %s "$scratch/installed/usr/bin/frconv") bytes)"
fi
# apt-get would install it here: its dependencies resolve (simulated, nothing changes).
if apt-get install -s "$deb" >"$scratch/apt.log" 2>&1; then ok "apt-get install ./$(basename "$deb") resolves (simulated)"
else fail "apt-get install ./$(basename "$deb"):"; cat "$scratch/apt.log"; fi

# The completion offers the commands and every option of frconv --help.
help=$("$frconv" --help)
# Whether frconv --help lists OPTION, as a word of its own (-c is not --c-source).
in_help() { grep -qE -- "(^|[ ,|])$1([ ,=]|\$)" <<<"$help"; }
completion=$deb_root/usr/share/bash-completion/completions/frconv
complete_words() {  # complete_words WORD...: what the completion offers after them
  bash -c 'source "$1"; shift; COMP_WORDS=(frconv "$@"); COMP_CWORD=$#; _frconv; printf "%s " "${COMPREPLY[@]}"' \
    _ "$completion" "$@"
}
# The commands are those of the usage lines of frconv --help.
commands=$(sed -n 's/^\(Usage:\)\? *frconv \([a-z][a-z]*\) .*/\2/p' <<<"$help" | tr '\n' ' ')
expect_eq "completion: the commands of frconv --help" "$(complete_words '')" "${commands}--help --version "
expect_eq "completion: encode's modes" "$(complete_words encode -m '')" "auto 0 1 2 4 5 6 7 "
for command in $commands; do
  for option in $(complete_words "$command" -); do
    in_help "$option" || fail "completion offers $option, which frconv --help does not list"
  done
done
ok "completion: every option it offers is in frconv --help"

# --- frconv.exe out of the archive -----------------------------------------------------------
if [ "$with_frconv_exe" -eq 1 ]; then
  imports=$(i686-w64-mingw32-objdump -p "$top/frconv.exe" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | LC_ALL=C sort | tr '\n' ' ')
  expect_eq "frconv.exe imports Windows' own DLLs alone" "$imports" "KERNEL32.DLL MSVCRT.DLL USER32.DLL "
  # The same bytes and messages as the Linux frconv on the converter's case tables.
  if bash tests/release/check-frconv-exe.sh "$top/frconv.exe" "$frconv" >"$scratch/frconv-exe.log" 2>&1; then
    ok "frconv.exe under Wine as the packaged frconv ($(grep -c '^ok:' "$scratch/frconv-exe.log") runs)"
  else
    fail "frconv.exe under Wine differs from the packaged frconv:"; grep -A20 '^FAIL' "$scratch/frconv-exe.log" | head -60
  fi
fi

# --- what the guides say ---------------------------------------------------------------------
for guide in docs/guide.md docs/ja/guide.md; do
  # Every frconv option the guide names exists.
  for option in $(grep -o '`[^`]*`' "$guide" | grep -oE '(^|[ `(])--?[a-zA-Z][-a-zA-Z]*' | sed 's/^[ `(]//' | sort -u); do
    in_help "$option" || fail "$guide names $option, which frconv --help does not list"
  done
  # The version is the project's, and only that one.
  versions=$(grep -oE '\b[0-9]+\.[0-9]{2}\b' "$guide" | sort -u | tr '\n' ' ')
  expect_eq "$guide: its version" "$versions" "$version "
  for command in $commands; do
    grep -q "frconv $command" "$guide" || fail "$guide does not show frconv $command"
  done

  # The C header example is what the converter writes.
  example() { awk -v marker="<!-- example: $2 -->" '$0 == marker {f = 1; next} f && /^```/ {if (p) exit; p = 1; next} p' "$1"; }
  work=$scratch/guide-$(basename "$(dirname "$guide")")
  mkdir -p "$work"
  cp tests/tools/pictures/ramp4.bmp samples/format "$work/"
  "$frconv" encode -q -C -m 1 "$work/ramp4.bmp"
  if example "$guide" 'frconv encode -C -m 1 ramp4.bmp' | cmp -s - <(tr -d '\r' <"$work/ramp4.h"); then
    ok "$guide: the C header example is frconv's output"
  else
    fail "$guide: the C header example differs from frconv's output"
  fi

  # The C example reads every pixel of the same picture right in every mode it can take, and
  # prints what the guide says.
  example "$guide" fr_pixel.c >"$work/fr_pixel.c"
  if ! cc -std=c99 -Wall -Wextra -Werror -o "$work/fr_pixel" "$work/fr_pixel.c"; then
    fail "$guide: the C example does not compile"; continue
  fi
  wrong=""
  # Its colours are those of the picture that frconv decode (as frload.dll) gives.
  for mode in 1 2 4 5 6 7; do
    "$frconv" encode -q -m "$mode" -o "$work/ramp4-$mode.fr" "$work/ramp4.bmp"
    "$frconv" decode -q -o "$work/ramp4-$mode.png" "$work/ramp4-$mode.fr"
    declare -A loaded=()
    while read -r at colour; do loaded[$at]=$colour; done < <(convert "$work/ramp4-$mode.png" -depth 8 txt:- |
      sed -n 's/^\([0-9]*,[0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p')
    for y in 0 1 2 3 4 5 6 7; do
      for x in 0 1 2 3 4 5 6 7; do
        read -r _ got _ red green blue < <("$work/fr_pixel" "$work/ramp4-$mode.fr" "$x" "$y")
        [ "$got" = $(((x + y) % 4)) ] || wrong+=" mode $mode ($x, $y): index $got"
        [ "$red $green $blue" = "${loaded[$x,$y]:-none}" ] ||
          wrong+=" mode $mode ($x, $y): colour $red $green $blue, loaded ${loaded[$x,$y]:-none}"
      done
    done
    unset loaded
  done
  [ -z "$wrong" ] && ok "$guide: the C example reads every pixel and its colour as loaded, in modes 1 2 4 5 6 7" ||
    fail "$guide: the C example:$wrong"
  "$frconv" encode -q -m 1 -o "$work/ramp4.fr" "$work/ramp4.bmp"
  said=$("$work/fr_pixel" "$work/ramp4.fr" 3 2)
  grep -qF "\`$said\`" "$guide" && ok "$guide: fr_pixel ramp4.fr 3 2 prints $said" ||
    fail "$guide: fr_pixel ramp4.fr 3 2 prints '$said', which the guide does not show"
done

# Every frconv command line a guide shows, run on pictures of the names it gives: each ends
# well and makes what the guide says.
shown=$(grep -oh '`frconv [^`]*`' docs/guide.md docs/ja/guide.md | tr -d '`' | LC_ALL=C sort -u)
while read -r line; do
  [ -n "$line" ] || continue
  work=$(mktemp -d "$scratch/shown.XXXXXX")
  # pic.png: four colours, so that every mode takes it; level.png: whole cells, 4 colours a cell.
  cp tests/tools/pictures/ramp4.png "$work/pic.png"
  cp tests/tools/pictures/ramp4.png "$work/level.png"
  cp samples/format "$work/format"
  printf 'GIMP Palette\nName: order\n255 0 17\n170 85 34\n85 170 51\n0 255 68\n' >"$work/pal.gpl"
  made=""
  case $line in
    *" listen"*) continue ;;  # the listener waits for remarks; its own tests run it
    *" decode pic.fr") "$frconv" encode -q -o "$work/pic.fr" "$work/pic.png"; rm "$work/pic.png"; made=pic.png ;;
    *" info pic.fr"|*" palette pic.fr") "$frconv" encode -q -o "$work/pic.fr" "$work/pic.png" ;;
    *" render "*) (cd "$work" && "$frconv" screen -q -t colour2 --screens level.png) ;;
    *" encode -C "*) made=pic.h ;;
    *" encode "*) made=pic.fr ;;
    *" screen level.png") made=level.map ;;
  esac
  # shellcheck disable=SC2086  # the guide's words, as a shell would split them
  if (cd "$work" && ${line/#frconv/$frconv} >"$work/said" 2>&1) && { [ -z "$made" ] || [ -f "$work/$made" ]; }; then
    ok "the guides' $line"
  else
    fail "the guides' $line:"; head -5 "$work/said"
  fi
done <<<"$shown"

# --- the same bytes from the same commit --------------------------------------------------
# A second release, from scratch into a folder of its own: its archive has the bytes of the
# first (the package, built by CPack, is compared for the record).
if [ "${FR_SKIP_SECOND_BUILD:-0}" != 1 ]; then
  second=$scratch/second
  switch=()
  [ "$with_frconv_exe" -eq 1 ] || switch=(--without-frconv-exe)
  if FR_RELEASE_DIR=$second bash scripts/release.sh "${switch[@]}" >"$scratch/second.log" 2>&1; then
    if cmp "$zip" "$second/$(basename "$zip")"; then ok "a second release build: the same archive, byte for byte"
    else
      fail "a second release build wrote a different archive:"
      (cd "$scratch" && mkdir -p a b && unzip -q -o "$zip" -d a && unzip -q -o "$second/$(basename "$zip")" -d b &&
        diff -r a b | head -5; zipinfo -l "$zip" | head -20 >"$scratch/a.list"; zipinfo -l "$second/$(basename "$zip")" | head -20 | diff "$scratch/a.list" - | head -10)
    fi
    cmp -s "$deb" "$second/$(basename "$deb")" && echo "note: the second build's package has the same bytes" ||
      echo "note: the second build's package differs (CPack's own archive fields)"
  else
    fail "the second release build failed:"; tail -20 "$scratch/second.log"
  fi
fi

echo "release checks: $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
