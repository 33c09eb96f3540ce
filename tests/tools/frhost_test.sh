#!/usr/bin/env bash
# frhost.exe under Wine with the real frsave.dll and frload.dll beside it, one group of
# checks per call: info | save | load | refusals | identity.
#   FRHOST      the frhost.exe to run
#   FR_FRCONV   the same build's frconv.exe, run under Wine too; "identity" compares the
#               DLLs' files with its own (exit 77, skipped, when there is none)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pictures=$here/pictures
: "${FRHOST:?FRHOST names frhost.exe}"
work=$(mktemp -d /tmp/frhost-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

frhost() { "$here/../win/wine-run.sh" "$FRHOST" "$@" 2>&1; }
frconv() { "$here/../win/wine-run.sh" "$FR_FRCONV" "$@"; }
# Unix paths as Wine's drive Z: sees them.
win() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
hex() { od -An -v -tx1 "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//' | tr a-f A-F; }
# The bytes of a table row: XX*N stands for N bytes XX.
expand_hex() {
  local out=() token byte count i
  for token in "$@"; do
    byte=${token%%\**}; count=1
    [[ $token == *\** ]] && count=${token#*\*}
    for ((i = 0; i < count; i++)); do out+=("$byte"); done
  done
  echo "${out[*]}"
}
expect_in() {  # what, text, needle
  if grep -qF -- "$3" <<<"$2"; then pass "$1"; else fail "$1: no '$3' in:"; echo "$2" | sed 's/^/    /'; fi
}
expect_status() {  # what, got, want
  if [ "$2" -eq "$3" ]; then pass "$1: exit $2"; else fail "$1: exit $2, want $3"; fi
}

check_info() {
  local out status
  out=$(frhost info frsave.dll); status=$?
  expect_status "info frsave.dll" $status 0
  for line in "  _DPGetInfo  returned 1" "  reserved    left as the host set it" \
    "  pluginKind  0x2001 (writes files: _DPEncode)" "  name        FR 保存プラグイン" \
    "  filterText  WonderWitch Freya ｲﾒｰｼﾞﾘｿｰｽﾌｧｲﾙ (*.FR)" "  extension   fr" "  version     ${FR_VERSION:?FR_VERSION names the version}" \
    "  exports     _DPGetInfo _DPEncode"; do
    expect_in "info frsave.dll" "$out" "$line"
  done
  out=$(frhost info frload.dll); status=$?
  expect_status "info frload.dll" $status 0
  for line in "  pluginKind  0x2002 (reads files: _DPDecode)" "  name        FR 読込プラグイン" \
    "  exports     _DPGetInfo _DPDecode"; do
    expect_in "info frload.dll" "$out" "$line"
  done
  out=$(frhost info "$(win "$work/none.dll")"); status=$?
  expect_status "info of a missing DLL" $status 2
  expect_in "info of a missing DLL" "$out" "frhost: cannot load"
  out=$(frhost --frobnicate); status=$?
  expect_status "an unknown option" $status 2
  out=$(frhost --help); status=$?
  expect_status "--help" $status 0
  expect_in "--help" "$out" "save PICTURE.bmp DEST.fr"
  expect_in "--help" "$out" 'a window of class "D-Pixed frame window" titled'
}

# Every row of the shared table, through the real dialog, chosen by script.
check_save() {
  local name stem choice kind rest dir out status written
  while read -r name stem choice kind rest; do
    [[ -z $name || $name == \#* ]] && continue
    dir=$work/save-$name
    mkdir -p "$dir"
    [ "$kind" = text ] && cp "$pictures/format" "$dir/format"
    out=$(frhost save "$(win "$pictures/$stem.bmp")" "$(win "$dir/$stem.fr")" --choose "$choice"); status=$?
    if [ $status -ne 0 ]; then fail "save $name: exit $status"; echo "$out" | sed 's/^/    /'; continue; fi
    if [ "$kind" = text ]; then
      written=$dir/$stem.h
      printf '%b' "$rest" >"$dir/expected"
      if cmp -s "$written" "$dir/expected"; then pass "save $name"; else fail "save $name: the C source differs"; fi
      [ -e "$dir/$stem.fr" ] && fail "save $name: an FR file beside the C source"
    else
      # shellcheck disable=SC2086
      if [ "$(hex "$dir/$stem.fr")" = "$(expand_hex $rest)" ]; then pass "save $name"; else
        fail "save $name:"; echo "    got  $(hex "$dir/$stem.fr")"; echo "    want $(expand_hex $rest)"; fi
    fi
  done <"$here/encode_cases.txt"

  # What the dialog shows of the picture, as frhost reads it.
  mkdir -p "$work/shown"
  out=$(frhost save "$(win "$pictures/pad13x10.bmp")" "$(win "$work/shown/pad.fr")" --choose 0)
  expect_in "the dialog shows the picture" "$out" "size 13 x 10 ＝(補正)⇒ 16(2) x 16(2), colours 2 色, file pad.fr"
  # --batch takes the preselection: for indices up to 3 and the transparent index 0, mode 2.
  out=$(frhost save "$(win "$pictures/ramp4.bmp")" "$(win "$work/shown/ramp.fr")" --batch --transparent 0); status=$?
  expect_status "--batch" $status 0
  expect_in "--batch with transparent index 0 preselects mode 2" "$out" "mode 2 (three grey levels and transparent)"

  # Cancel: result 0, no message, the file that was there is left alone.
  printf 'old' >"$work/shown/kept.fr"
  out=$(frhost save "$(win "$pictures/colour16.bmp")" "$(win "$work/shown/kept.fr")" --choose cancel); status=$?
  expect_status "cancel" $status 1
  expect_in "cancel" "$out" "_DPEncode returned 0"
  if grep -q "message box" <<<"$out"; then fail "cancel showed a message box"; fi
  if [ "$(cat "$work/shown/kept.fr")" = old ]; then pass "cancel left the file alone"; else fail "cancel changed the file"; fi
}

check_load() {
  local dir=$work/load out status
  mkdir -p "$dir"
  # The diagonal tile in mode 0 and in mode 2, from the table's bytes.
  printf '\x46\x52\x42\x4D\x01\x00\x00\x00\x01\x01\x00\x00\x00\x55\xAA\xFF\x80\x40\x20\x10\x08\x04\x02\x01' >"$dir/d0.fr"
  printf '\x46\x52\x42\x4D\x02\x00\x00\x00\x01\x01\x02\x00\x00\x55\xAA\xFF\x80\x00\x40\x00\x20\x00\x10\x00\x08\x00\x04\x00\x02\x00\x01\x00' >"$dir/d2.fr"
  local rows="00 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00"
  local mode expected_entries expected_transparent
  for mode in 0 2; do
    out=$(frhost load "$(win "$dir/d$mode.fr")" "$(win "$dir/d$mode.bmp")"); status=$?
    expect_status "load mode $mode" $status 0
    if [ $mode = 0 ]; then expected_entries="FF FF FF 00 AA AA AA 00 55 55 55 00 00 00 00 00"; expected_transparent=255
    else expected_entries="00 FF 00 00 AA AA AA 00 55 55 55 00 00 00 00 00"; expected_transparent=0; fi
    expect_in "load mode $mode" "$out" "received 8 x 8 pixels, 256 colours; loadCode 48, loadFlag 1, transparentIndex $expected_transparent/$expected_transparent; pixel rows at block + 1068, block of 1132 bytes"
    expect_in "load mode $mode" "$out" "released the plug-in's three blocks"
    local bytes; bytes=$(hex "$dir/d$mode.bmp")
    # 14 + 40 header bytes, 256 colours, then the rows bottom-up: 1142 bytes in all.
    [ "$(stat -c %s "$dir/d$mode.bmp")" = 1142 ] && pass "load mode $mode: 1142-byte BMP" || fail "load mode $mode: BMP size"
    [ "${bytes:$((54 * 3)):$((16 * 3 - 1))}" = "$expected_entries" ] && pass "load mode $mode: palette" || fail "load mode $mode: palette ${bytes:$((54 * 3)):47}"
    [ "${bytes:$((1078 * 3))}" = "$rows" ] && pass "load mode $mode: pixel rows" || fail "load mode $mode: pixel rows ${bytes:$((1078 * 3))}"
  done
  # Refused: a missing file with the import's message box; a damaged file and one that is
  # not an FR file without any.
  out=$(frhost load "$(win "$dir/missing.fr")" "$(win "$dir/x.bmp")" --batch); status=$?
  expect_status "load of a missing file" $status 1
  expect_in "load of a missing file" "$out" "ファイルが見つかりません"
  cp "$dir/d0.fr" "$dir/long.fr"; printf '\0' >>"$dir/long.fr"
  printf 'BM no FR' >"$dir/other.fr"
  for name in long other; do
    out=$(frhost load "$(win "$dir/$name.fr")" "$(win "$dir/$name.bmp")" --batch); status=$?
    expect_status "load of $name.fr" $status 1
    if grep -q "message box" <<<"$out"; then fail "load of $name.fr showed a message box"; else pass "load of $name.fr: no message box"; fi
    [ -e "$dir/$name.bmp" ] && fail "load of $name.fr wrote a BMP"
  done
}

check_refusals() {
  local dir=$work/refused out status
  mkdir -p "$dir"
  out=$(frhost save "$(win "$pictures/index17.bmp")" "$(win "$dir/a.fr")" --batch); status=$?
  expect_status "index 17" $status 1
  expect_in "index 17" "$out" "使用しているパレットインデックスが１７以上を使用しています。"
  if grep -q '^dialog' <<<"$out"; then fail "index 17 opened the dialog"; fi
  out=$(frhost save "$(win "$pictures/wide2048.bmp")" "$(win "$dir/b.fr")" --batch); status=$?
  expect_status "2048 pixels wide" $status 1
  expect_in "2048 pixels wide" "$out" "message box \"FR 保存プラグイン\""
  out=$(frhost save "$(win "$pictures/rgb24.bmp")" "$(win "$dir/c.fr")" --batch); status=$?
  expect_status "a true-colour BMP" $status 2
  expect_in "a true-colour BMP" "$out" "not a palette picture (24 bits per pixel)"
  out=$(frhost save "$(win "$pictures/ramp4.bmp")" "$(win "$dir/d.fr")" --choose 0); status=$?
  expect_status "mode 0 for indices up to 3" $status 3
  expect_in "mode 0 for indices up to 3" "$out" "is disabled) for this picture"
  out=$(frhost save "$(win "$pictures/mono8.bmp")" "$(win "$dir/e.fr")" --choose 0,csource); status=$?
  expect_status "C source without a template" $status 1
  expect_in "C source without a template" "$out" "format ファイルが保存先フォルダに見つかりません"
  out=$(frhost save "$(win "$pictures/mono8.bmp")" "$(win "$dir/f.fr")" --choose 4,channel=G); status=$?
  expect_status "a channel for a colour mode" $status 2
  if [ -z "$(ls -A "$dir")" ]; then pass "nothing written by the refusals"; else fail "refusals left: $(ls "$dir")"; fi
}

# The DLLs and frconv on the shipped sample pictures: the same files, byte for byte.
check_identity() {
  if [ ! -f "${FR_FRCONV:-}" ]; then echo "skipped: no frconv.exe (FR_FRCONV=${FR_FRCONV:-})"; exit 77; fi
  local samples=$here/../../samples out status
  local dir=$work/identity-dll conv=$work/identity-frconv
  mkdir -p "$dir" "$conv"
  cp "$samples/format" "$dir/format"
  cp "$samples/format" "$conv/format"
  local row picture choice options
  for row in "sample-2 0" "sample-2 0,channel=B" "sample-4 1" "sample-4 2,channel=G" "sample-16 4" \
    "sample-16 5" "sample-16 6" "sample-16 7" "sample-4 1,csource" "sample-16 5,csource"; do
    read -r picture choice <<<"$row"
    options=(--mode "${choice%%,*}")
    [[ $choice == *channel=* ]] && options+=(--channel "${choice##*=}")
    [[ $choice == *csource* ]] && options+=(--c-source)
    rm -f "$dir"/sample.* "$conv"/sample.*
    out=$(frhost save "$(win "$samples/$picture.bmp")" "$(win "$dir/sample.fr")" --choose "$choice"); status=$?
    if [ $status -ne 0 ]; then fail "identity $row: frhost exit $status"; echo "$out" | sed 's/^/    /'; continue; fi
    frconv encode -q "${options[@]}" -o "$(win "$conv/sample.fr")" "$(win "$samples/$picture.png")" ||
      fail "identity $row: frconv"
    if [[ $choice == *csource* ]]; then
      cmp -s "$dir/sample.h" "$conv/sample.h" && pass "identity $row" || fail "identity $row: the C sources differ"
      continue
    fi
    cmp -s "$dir/sample.fr" "$conv/sample.fr" && pass "identity $row" || fail "identity $row: the FR files differ"
    frhost load "$(win "$dir/sample.fr")" "$(win "$dir/loaded.bmp")" >/dev/null
    frconv decode -q --force -o "$(win "$conv/loaded.bmp")" "$(win "$conv/sample.fr")"
    cmp -s "$dir/loaded.bmp" "$conv/loaded.bmp" && pass "identity $row: loaded back" ||
      fail "identity $row: frload.dll and frconv decode differ"
  done
}

case "${1:-}" in
  info) check_info ;;
  save) check_save ;;
  load) check_load ;;
  refusals) check_refusals ;;
  identity) check_identity ;;
  *) echo "usage: $0 info|save|load|refusals|identity" >&2; exit 2 ;;
esac
echo "$failures failure(s)"
[ $failures -eq 0 ]
