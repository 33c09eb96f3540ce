#!/usr/bin/env bash
# frconv.exe under Wine (code page 932) against the Linux frconv, on the converter's case
# tables: for every row and every picture file of its stem, both run with the same arguments
# in folders with the same files, and must end with the same status, say the same (the
# Windows side's Shift-JIS and CR LF made UTF-8 and LF) and leave the same files, byte for
# byte. Each row runs once more on its first picture under Japanese names, in a folder whose
# name has 0x5C as a second byte in Shift-JIS ("ソ" is 0x83 0x5C), to an output whose name has
# one too ("表" is 0x95 0x5C).
# Usage: check-frconv-exe.sh FRCONV_EXE FRCONV   (prints ok:/FAIL: lines; exit 1 on a failure)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1") linux=$(realpath "$2")
pictures=$root/tests/tools/pictures
status=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; status=1; }

scratch=$(mktemp -d)
export FR_WINE_STATE=$scratch/wine
source "$root/tests/win/wine-env.sh"
# Both sides say what they say in English here, whatever the locale that Wine runs under.
export FRCONV_LANG=en
trap 'wine_env_stop; rm -rf "$scratch"' EXIT
wine_env_start

japanese_dir=ソフト
japanese_name=表示

# The files of a folder, each with its bytes; text files of the Windows side (C headers, what
# the program said) come back to UTF-8 first, and what it said to LF. `size_rule` is a sed
# rule for what was said, for the sizes that differ where the two encodings do.
tree_of() {  # tree_of DIR windows|linux
  (cd "$1" && find . -type f | LC_ALL=C sort | while read -r file; do
    echo "== $file"
    case $file in
      ./said.*)
        if [ "$2" = windows ]; then iconv -f CP932 -t UTF-8 "$file" | tr -d '\r'; else cat "$file"; fi |
          sed "${size_rule:-}" ;;
      *.h)
        if [ "$2" = windows ]; then iconv -f CP932 -t UTF-8 "$file"; else cat "$file"; fi ;;
      *) od -An -tx1 -v "$file" ;;
    esac
  done)
}

# compare CASE SETUP_DIR ARGS...: runs both programs in copies of SETUP_DIR, with `stdin_file`
# (or nothing) as their standard input.
compare() {
  local name=$1 setup=$2
  shift 2
  rm -rf "$scratch/linux" "$scratch/windows"
  cp -a "$setup" "$scratch/linux"
  cp -a "$setup" "$scratch/windows"
  (cd "$scratch/linux" && "$linux" "$@" <"${stdin_file:-/dev/null}" >said.out 2>said.err; echo $? >said.status)
  (cd "$scratch/windows" && wine "$exe" "$@" <"${stdin_file:-/dev/null}" >said.out 2>said.err; echo $? >said.status)
  if cmp -s <(tree_of "$scratch/linux" linux) <(tree_of "$scratch/windows" windows); then
    ok "$name: frconv.exe $* as frconv"
  else
    fail "$name: frconv.exe $* differs from frconv:"
    diff <(tree_of "$scratch/linux" linux) <(tree_of "$scratch/windows" windows) | head -20
  fi
}

# The picture files of a stem, as the tests take them.
pictures_of() {
  (cd "$pictures" && ls -- "$1".* "$1"-*.* 2>/dev/null | grep -v '\.fr$')
}

# run_row NAME STEM CSOURCE OPTIONS...: the row on every picture of STEM, then under Japanese names.
run_row() {
  local name=$1 stem=$2 csource=$3
  shift 3
  local first="" picture
  for picture in $(pictures_of "$stem"); do
    [ -n "$first" ] || first=$picture
    rm -rf "$scratch/setup" && mkdir "$scratch/setup"
    cp "$pictures/$picture" "$scratch/setup/"
    [ "$csource" = 1 ] && cp "$pictures/format" "$scratch/setup/"
    compare "$name" "$scratch/setup" encode "$@" -o "$stem.fr" "$picture"
    if [ "$csource" = 0 ]; then
      rm -rf "$scratch/encoded" && cp -a "$scratch/linux" "$scratch/encoded"
      rm -f "$scratch/encoded"/said.*
      compare "$name decode" "$scratch/encoded" decode -q -o back.png "$stem.fr"
    fi
  done
  [ -n "$first" ] || { fail "$name: no picture of $stem"; return; }
  rm -rf "$scratch/setup" && mkdir -p "$scratch/setup/$japanese_dir"
  cp "$pictures/$first" "$scratch/setup/$japanese_dir/絵-$first"
  [ "$csource" = 1 ] && cp "$pictures/format" "$scratch/setup/$japanese_dir/"
  # A C header holds the names: 2 bytes a character in Shift-JIS, 3 in UTF-8.
  local size_rule=""
  [ "$csource" = 1 ] && size_rule='s/, [0-9]* bytes$/, N bytes/'
  compare "$name (Japanese names)" "$scratch/setup" encode "$@" \
    -o "$japanese_dir/$japanese_name.fr" "$japanese_dir/絵-$first"
}

# encode_cases.txt: name, stem, choice (MODE[,packed][,csource][,channel=X]).
while read -r name stem choice _; do
  case $name in ''|'#'*) continue ;; esac
  options=() csource=0 mode=
  IFS=, read -ra parts <<<"$choice"
  for part in "${parts[@]}"; do
    case $part in
      packed) mode=$((mode | 1)) ;;
      csource) options+=(--c-source) csource=1 ;;
      channel=*) options+=(--channel "${part#channel=}") ;;
      *) mode=$part ;;
    esac
  done
  run_row "$name" "$stem" "$csource" --mode "$mode" "${options[@]}"
done <"$root/tests/tools/encode_cases.txt"

# convert_cases.txt: name | stem | options | ...
while IFS='|' read -r name stem options _; do
  name=$(echo $name) stem=$(echo $stem) options=$(echo $options)
  case $name in ''|'#'*) continue ;; esac
  [ "$options" = - ] && options=""
  # shellcheck disable=SC2086  # the options are words
  run_row "$name" "$stem" 0 -v $options
done <"$root/tests/tools/convert_cases.txt"

# Beyond the tables: a new output folder under Japanese names, and pictures through the
# standard streams (the Windows side must neither add CRs nor leave its scratch folder).
rm -rf "$scratch/setup" && mkdir "$scratch/setup"
cp "$pictures/colour16.png" "$scratch/setup/"
# Windows joins the folder and the name with its own separator.
size_rule='s|\\|/|g' compare "output folder" "$scratch/setup" encode -m 4 -d "出力/$japanese_dir" colour16.png
rm -rf "$scratch/empty" && mkdir "$scratch/empty"
stdin_file=$pictures/colour16.png compare "standard input" "$scratch/empty" encode -m 5 -o c.fr -
cp "$scratch/linux/c.fr" "$scratch/c.fr"
stdin_file=$scratch/c.fr compare "standard input, decoded" "$scratch/empty" decode -o c.bmp -f bmp -
# Windows paths, which the Linux side does not take: backslashes, dotted folder names, a
# drive-relative name, and the checks of every destination by another name or stream.
# expect NAME STATUS TEXT COMMAND...: runs frconv.exe in $scratch/win; TEXT must be in what
# it said on standard error (empty: anything).
expect() {
  local name=$1 want=$2 text=$3
  shift 3
  (cd "$scratch/win" && wine "$exe" "$@" <"${stdin_file:-/dev/null}" >"$scratch/said.out" 2>"$scratch/said.err")
  local got=$?
  local said
  said=$(iconv -f CP932 -t UTF-8 "$scratch/said.err" | tr -d '\r')
  if [ "$got" != "$want" ]; then fail "$name: exit $got, not $want: $said"
  elif [ -n "$text" ] && [[ $said != *"$text"* ]]; then fail "$name: said '$said', not '$text'"
  else ok "$name"; fi
}
rm -rf "$scratch/win" && mkdir -p "$scratch/win/my.pics" "$scratch/win/sub" "$scratch/win/other"
cp "$pictures/colour16.png" "$scratch/win/my.pics/sprite"
cp "$pictures/colour16.png" "$scratch/win/sub/a.png"
cp "$pictures/ramp4.png" "$scratch/win/other/a.png"
cp "$pictures/format" "$scratch/win/sub/format"
cp "$pictures/colour16.png" "$scratch/win/a.png"
echo unrelated >"$scratch/win/my.fr"
win=$(winepath -w "$scratch/win" 2>/dev/null)
expect "dotted folder, no extension" 0 "" encode -q "$win\\my.pics\\sprite"
if [ -f "$scratch/win/my.pics/sprite.fr" ] && [ "$(cat "$scratch/win/my.fr")" = unrelated ]; then
  ok "the output of my.pics\\sprite is my.pics\\sprite.fr, and my.fr is untouched"
else fail "my.pics\\sprite was not written as my.pics\\sprite.fr, or my.fr changed"; fi
expect "output folder and a backslash path" 0 "" encode -q -d out "$win\\sub\\a.png"
[ -f "$scratch/win/out/a.fr" ] && ok "-d out puts out\\a.fr" || fail "-d out did not put out\\a.fr"
expect "C header beside a backslash path" 0 "" encode -q -C "$win\\sub\\a.png"
[ -f "$scratch/win/sub/a.h" ] && ok "-C finds the template in sub\\" || fail "-C wrote no sub\\a.h"
expect "drive-relative output" 0 "" encode -q -o Z:b.fr a.png
[ -f "$scratch/win/b.fr" ] && ok "Z:b.fr is b.fr in the current folder" || fail "no b.fr from Z:b.fr"
expect "a batch onto one output" 1 "the FR output out\\a.fr is the FR output of sub\\a.png too" \
  encode -q -d out sub\\a.png other\\a.png
expect "the output by another spelling" 1 "the palette output .\\c.bin is the FR output c.bin too" \
  encode -q -o c.bin --palette-out '.\c.bin' a.png
stdin_file=$scratch/win/a.png expect "standard input onto itself" 1 \
  "the FR output a.png is standard input" encode -o a.png -
cmp -s "$scratch/win/a.png" "$pictures/colour16.png" && ok "a.png is whole" || fail "a.png changed"
# Wildcards are the program's to expand on Windows, as its console programs do.
rm -rf "$scratch/win" && mkdir -p "$scratch/win"
cp "$pictures/colour16.png" "$scratch/win/one.png"
cp "$pictures/ramp4.png" "$scratch/win/two.png"
expect "a wildcard" 0 "" encode -q '*.png'
[ -f "$scratch/win/one.fr" ] && [ -f "$scratch/win/two.fr" ] && ok "*.png made one.fr and two.fr" ||
  fail "*.png did not make one.fr and two.fr"
# Names are taken as the wide-character command line: an accented name under code page 932,
# a Japanese one under a Western code page (Wine's code page follows the locale).
cp "$pictures/colour16.png" "$scratch/win/café.png"
cp "$pictures/colour16.png" "$scratch/win/絵.png"
cp "$pictures/format" "$scratch/win/format"
expect "an accented name under code page 932" 0 "" encode -q café.png
[ -f "$scratch/win/café.fr" ] && ok "café.png made café.fr" || fail "café.png made no café.fr"
(cd "$scratch/win" && LC_ALL=C.UTF-8 wine "$exe" encode -q -C 絵.png >/dev/null 2>&1)
[ -f "$scratch/win/絵.h" ] && ok "絵.png made 絵.h under code page 1252" ||
  fail "絵.png made no 絵.h under code page 1252"
# The guide's batch file, as a Windows user would run it: frconv.exe beside the pictures.
rm -rf "$scratch/bat" && mkdir -p "$scratch/bat"
cp "$exe" "$pictures/colour16.png" "$scratch/bat/"
cp "$pictures/ramp4.png" "$scratch/bat/ramp.png"
sed -n '/^```bat$/,/^```$/p' "$root/docs/guide.md" | sed '1d;$d' | sed 's/$/\r/' >"$scratch/bat/pictures.bat"
(cd "$scratch/bat" && wine cmd /c pictures.bat >/dev/null 2>&1)
if [ -f "$scratch/bat/out/colour16.fr" ] && [ -f "$scratch/bat/out/ramp.fr" ]; then
  ok "the guide's batch file converts every picture of its folder into out\\"
else fail "the guide's batch file did not make out\\colour16.fr and out\\ramp.fr"; fi
# listen is for Linux only, and --help says nothing of it.
if wine "$exe" --help 2>/dev/null | grep -q listen; then fail "frconv.exe --help lists listen"
else ok "frconv.exe --help leaves listen out"; fi

# WonderSwan screens in every target, made or refused, into a folder of a Japanese name, and
# drawn back.
for picture in colour16.png convgrey.png convsprite-trns.png; do
  for target in planar packed colour2 mono; do
    rm -rf "$scratch/setup" && mkdir -p "$scratch/setup/$japanese_dir"
    cp "$pictures/$picture" "$scratch/setup/"
    compare "screen $target" "$scratch/setup" screen -v -t "$target" --screens -C \
      -o "$japanese_dir/screen" "$picture"
    if [ -f "$scratch/linux/$japanese_dir/screen.map" ]; then
      rm -rf "$scratch/made" && cp -a "$scratch/linux" "$scratch/made" && rm -f "$scratch/made"/said.*
      compare "render $target" "$scratch/made" render -t "$target" --screens --indexed \
        -o "$japanese_dir/$japanese_name.png" "$japanese_dir/screen.tiles" "$japanese_dir/screen.map" \
        "$japanese_dir/screen.pal"
    fi
  done
done
tmp=$(wine cmd.exe /c echo %TEMP% 2>/dev/null | tr -d '\r')
tmp=$(winepath -u "$tmp" 2>/dev/null)
if [ ! -d "$tmp" ]; then fail "no %TEMP% folder in the prefix"
elif left=$(find "$tmp" -maxdepth 1 -name 'frconv-*') && [ -n "$left" ]; then fail "frconv.exe left $left"
else ok "frconv.exe leaves no scratch folder in %TEMP%"; fi

exit $status
