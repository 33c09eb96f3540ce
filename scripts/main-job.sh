#!/usr/bin/env bash
# The main job: builds everything, then saves the sample picture through the real frsave.dll
# in the reference host frhost.exe with the real save dialog, once in each of the seven FR
# modes and once as a C header, loads every FR file back through frload.dll, writes PNG
# previews of what came back, and shows the mascot's remarks as they arrive.
#
# The dialog shows on your display when $DISPLAY works, on a private Xvfb display otherwise;
# either way the choices are made by script. Everything goes to build/main-job/out/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() { printf '\n== %s\n' "$*"; }

# The summary line ends the job however it ends: a step that stops it under set -e is named
# in it, and the job's status is then not 0.
saves=()
modes=()
saved=0
loaded=0
failed=()
remark_count=0
listener_note=""
summary_done=""
print_summary() {
  local summary="main job: $saved of ${#saves[@]} saves through frsave.dll (${#modes[@]} FR modes and a C header), $loaded of ${#modes[@]} loaded back through frload.dll with every index intact"
  if [ -n "$listener_note" ]; then summary+=", $listener_note"; else summary+=", $remark_count mascot remarks"; fi
  if [ -n "${out:-}" ] && [ -f "$out/preview.png" ]; then summary+="; preview ${out#"$root"/}/preview.png"; fi
  if [ ${#failed[@]} -gt 0 ]; then summary+="; FAILED: ${failed[*]}"; fi
  if [ -n "${1:-}" ]; then summary+="; STOPPED: $1"; fi
  echo
  echo "$summary"
  summary_done=1
}
on_exit() {
  local status=$?
  cleanup
  if [ -z "$summary_done" ]; then print_summary "the job ended early with status $status"; fi
  if [ "$status" -eq 0 ] && [ ${#failed[@]} -gt 0 ]; then status=1; fi
  exit "$status"
}
cleanup() { :; }
trap on_exit EXIT

# FR_NATIVE_BUILD, FR_CROSS_BUILD and FR_MAIN_JOB_DIR put the builds and the job's files in
# other folders than the presets' build/native, build/cross and build/main-job.
native=${FR_NATIVE_BUILD:-$root/build/native}
cross=${FR_CROSS_BUILD:-$root/build/cross}
job=${FR_MAIN_JOB_DIR:-$root/build/main-job}

step "set-up and build"
bash scripts/setup.sh
# Through the presets alone; -B only puts a build in another folder.
cmake --preset native -B "$native" >/dev/null
cmake --build "$native"
cmake --preset cross -B "$cross" >/dev/null
cmake --build "$cross"

frconv=$native/frconv
frhost_exe=$cross/frhost.exe
samples=$root/samples
out=$job/out
rm -rf "$out"
mkdir -p "$out"
cp "$samples/format" "$out/format"
# Windows paths as Wine's drive Z: sees the Linux files.
win() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
# In the job's prefix, on the display chosen below.
frhost() { wine "$frhost_exe" "$@"; }

# ---- Wine: a prefix of the job's own, on the user's display or a private one ------------
export FR_BUILD_DIR=$job
user_display=${DISPLAY:-}
# shellcheck source=../tests/win/wine-env.sh
source tests/win/wine-env.sh
step "Wine (first start takes about 20 seconds)"
wine_env_start
pace=0
if [ -n "$user_display" ] && xdpyinfo -display "$user_display" >/dev/null 2>&1; then
  # The prefix is ready; its private display is not needed. Slower clicks, so that the
  # dialog can be followed.
  wine_env_stop >/dev/null 2>&1
  export DISPLAY=$user_display
  pace=400
  echo "the dialogs show on your display $DISPLAY"
else
  echo "no usable display: the dialogs show on a private Xvfb display ($DISPLAY)"
fi

# ---- the mascot's remarks --------------------------------------------------------------
remarks=$job/remarks.txt
ready=$job/listener.ready
rm -f "$remarks" "$ready"
: >"$remarks"
listener=""
stop_listener() {
  if [ -n "$listener" ]; then
    [ -s "$ready" ] && kill "$(cat "$ready")" 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
    listener=""
  fi
}
cleanup() {
  stop_listener
  wineserver -k >/dev/null 2>&1 || true
  wine_env_stop >/dev/null 2>&1 || true
}

step "mascot remarks on port 11000"
# The port is shared with the tests of every build on this machine: take their lock first.
# A port that is still taken after that belongs to a real mascot, which gets the remarks.
(
  set +e
  bash scripts/with-port-lock.sh -w 600 "$frconv" listen --ready-file "$ready" | tee -a "$remarks"
  exit "${PIPESTATUS[0]}"
) &
listener=$!
for tick in $(seq 1 6100); do
  [ -s "$ready" ] && break
  [ "$tick" -eq 30 ] && echo "waiting for the lock of port 11000 (tests are using the port)"
  if ! kill -0 "$listener" 2>/dev/null; then
    status=0
    wait "$listener" || status=$?
    listener=""
    if [ "$status" -eq 3 ]; then listener_note="a mascot already listens on port 11000; the remarks went to it"
    else listener_note="the remarks listener could not start (status $status)"; fi
    break
  fi
  sleep 0.1
done
if [ -s "$ready" ]; then echo "listening: remarks are shown below as they arrive"; else echo "$listener_note"; fi

# ---- saves: seven modes and a C header ---------------------------------------------------
# Each mode takes the version of the motif whose indices it holds whole: 2 levels for mode 0,
# 4 greys for modes 1 and 2, 16 colours for modes 4 to 7.
saves=(
  "0 sample-2 0"
  "1 sample-4 1"
  "2 sample-4 2"
  "4 sample-16 4"
  "5 sample-16 5"
  "6 sample-16 6"
  "7 sample-16 7"
  "h sample-16 4,csource"
)
for row in "${saves[@]}"; do [ "${row%% *}" = h ] || modes+=("${row%% *}"); done
written=()
for row in "${saves[@]}"; do
  read -r mode picture choice <<<"$row"
  if [ "$mode" = h ]; then destination=$out/sample.fr; else destination=$out/sample-mode$mode.fr; fi
  step "save $picture.bmp with the choice $choice"
  if frhost save "$(win "$samples/$picture.bmp")" "$(win "$destination")" --choose "$choice" --pace "$pace"; then
    saved=$((saved + 1))
    if [ "$mode" = h ]; then written+=("sample.h"); else written+=("sample-mode$mode.fr"); fi
  else
    failed+=("save $choice")
  fi
done

# ---- loads, previews, and the check that the indices came back ----------------------------
previews=()
for mode in "${modes[@]}"; do
  fr=$out/sample-mode$mode.fr
  [ -e "$fr" ] || continue
  step "load sample-mode$mode.fr"
  bmp=$out/loaded-mode$mode.bmp
  if ! frhost load "$(win "$fr")" "$(win "$bmp")" --batch; then
    failed+=("load mode $mode")
    continue
  fi
  # What came back, saved again in the same mode, gives the same tile data exactly when
  # every pixel came back with the index it was saved with.
  "$frconv" encode -q --mode "$mode" -o "$job/resaved.fr" "$bmp"
  # The tile data follow the header and the palette; frconv info says where they begin.
  offset=$(FRCONV_LANG=en "$frconv" info "$fr" | sed -n 's/^  tile data *at offset \([0-9]*\),.*/\1/p')
  if cmp -s -i "$offset" "$fr" "$job/resaved.fr"; then
    loaded=$((loaded + 1))
    echo "same palette indices as the sample at every pixel"
  else
    failed+=("indices of mode $mode")
    echo "the indices that came back differ from the sample's"
  fi
  preview=$out/preview-mode$mode.png
  if command -v convert >/dev/null; then
    convert "$bmp" -scale 400% "$preview"
  else
    "$frconv" decode -q -o "$preview" "$fr"
  fi
  previews+=("$preview")
  echo "preview: ${preview#"$root"/}"
done
if [ ${#previews[@]} -gt 0 ] && command -v convert >/dev/null; then
  convert "${previews[@]}" -background "#808080" -splice 0x8 -append +repage "$out/preview.png"
fi

stop_listener
# Each remark begins with its heading in brackets, in the user's language; its lines are indented.
remark_count=$(grep -c '^\[' "$remarks" || true)

step "written to ${out#"$root"/}"
(cd "$out" && for f in "${written[@]}"; do
  if [[ $f == *.fr ]]; then
    "$frconv" info "$f" | head -1
  else
    echo "$f: C source, $(wc -c <"$f") bytes, from the template samples/format:"
    head -6 "$f" | tr -d '\r' | sed 's/^/    /'
  fi
done)

print_summary
