#!/usr/bin/env bash
# frconv screen's files on the console: for each target, a 224 x 144 picture (several palettes,
# flipped repeats, tiles of both banks, transparent cells) is made into tiles, a map and
# palettes; a cartridge of screen_cart.asm shows them in mednafen on a private Xvfb; F9 takes
# its screenshot, which must be the picture pixel for pixel (components x 17, shade s as the
# grey (15 - s) x 17, transparent pixels the backdrop).
#
#   screen_emulator_test.sh FRCONV SCREEN_COMPARE CART.asm     (exit 77 when a program is missing)
set -uo pipefail
frconv=$1 compare=$2 cart=$3
mednafen=$(command -v mednafen || echo /usr/games/mednafen)
for program in "$mednafen" nasm Xvfb xdotool python3; do
  command -v "$program" >/dev/null || { echo "skipped: $program is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid="" mednafen_pid=""
cleanup() {
  [ -n "$mednafen_pid" ] && kill "$mednafen_pid" 2>/dev/null && wait "$mednafen_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The emulator keeps its settings and screenshots in a home of the test's own.
export HOME=$work/home MEDNAFEN_HOME=$work/home/.mednafen
mkdir -p "$MEDNAFEN_HOME"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")

# The pictures: cells drawn at random from a few colour groups (each a palette's worth),
# every third cell a flipped copy of one before it.
python3 - "$work" <<'PY'
import random, struct, sys, zlib
work = sys.argv[1]
def png(path, rows):
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    head = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) +
                           chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
def rgb(word):
    return ((word >> 8 & 15) * 17, (word >> 4 & 15) * 17, (word & 15) * 17, 255)
CLEAR = (0, 0, 0, 0)
def picture(name, groups, shared, seed):
    random.seed(seed)
    cells = {}
    for cy in range(18):
        for cx in range(28):
            n = cy * 28 + cx
            if n % 3 == 2 and n > 30:
                src = cells[random.randrange(n - 30, n - 1)]
                h, v = random.choice([(1, 0), (0, 1), (1, 1)])
                cells[n] = [[src[7 - y if v else y][7 - x if h else x] for x in range(8)] for y in range(8)]
            else:
                group = groups[(cx // 3 + cy // 2) % len(groups)]
                colours = group + shared
                cells[n] = [[random.choice(colours) for x in range(8)] for y in range(8)]
    rows = [[cells[(y // 8) * 28 + x // 8][y % 8][x % 8] for x in range(224)] for y in range(144)]
    png(f'{work}/{name}.png', rows)
# 4 bits: six groups of 7 colours and a backdrop that every cell shows; packed with transparency.
planar = [[rgb(0x100 * (g + 1) + 0x011 * k) for k in range(7)] for g in range(6)]
picture('planar', planar, [rgb(0x234)], 1)
picture('packed', planar, [CLEAR], 2)
# 2 bits: groups of 4 colours, and of 3 with transparency.
colour2 = [[rgb(0x0F0 + g), rgb(0xF00 + 16 * g), rgb(0x00F + 256 * g), rgb(0x888 + g)] for g in range(3)]
picture('colour2', colour2 + [[rgb(0x111 * (g + 3)), rgb(0x0AF), CLEAR] for g in range(3)], [], 3)
# Mono: 8 shades, groups of 4 and of 3 with transparency.
def grey(shade): return ((15 - shade) * 17,) * 3 + (255,)
picture('mono', [[grey(s) for s in (0, 2, 4, 6)], [grey(s) for s in (8, 10, 12, 15)],
                 [grey(s) for s in (2, 6, 10)] + [CLEAR], [grey(s) for s in (0, 15, 4)] + [CLEAR]], [], 4)
PY

# The backdrop that the cartridge shows: entry 0 of the first palette (mono: through the table).
backdrop() {  # TARGET PALFILE
  python3 - "$1" "$2" <<'PY'
import sys
target, data = sys.argv[1], open(sys.argv[2], 'rb').read()
if target == 'mono':
    entry = data[4] & 7
    shade = data[entry // 2] >> (4 * (entry % 2)) & 15
    g = (15 - shade) * 17
    print('%02X%02X%02X %d' % (g, g, g, entry))
else:
    w = data[0] | data[1] << 8
    print('%02X%02X%02X 0' % ((w >> 8 & 15) * 17, (w >> 4 & 15) * 17, (w & 15) * 17))
PY
}

failed=0
shot() {  # NAME: runs NAME.ws and waits for its screenshot
  local name=$1 snap=$MEDNAFEN_HOME/snaps/$1-0000.png
  "$mednafen" -sound 0 -video.driver softfb "$work/$name.ws" >"$work/$name.log" 2>&1 &
  mednafen_pid=$!
  sleep 2
  for _ in $(seq 20); do
    [ -s "$snap" ] && break
    xdotool key F9 2>/dev/null
    sleep 1
  done
  kill "$mednafen_pid" 2>/dev/null
  wait "$mednafen_pid" 2>/dev/null
  mednafen_pid=""
  [ -s "$snap" ]
}

#      target  mode tiles-at tile-size palette-bytes tile-base palette-base colour
cases="planar  0xC0 0x4000 32 32 300 2 1
packed  0xE0 0x4000 32 32 300 0 1
colour2 0x80 0x2000 16 8  300 0 1
mono    0x00 0x2000 16 2  0   0 0"
while read -r target mode tiles size palbytes tilebase palbase colour; do
  cd "$work" || exit 1
  if ! "$frconv" screen -q -t "$target" --screens --tile-base "$tilebase" --palette-base "$palbase" \
      "$target.png"; then
    echo "FAIL: $target: frconv screen"; failed=1; continue
  fi
  read -r colourof entry < <(backdrop "$target" "$target.pal")
  mono=0; [ "$target" = mono ] && mono=1
  if ! nasm -f bin -o "$target.ws" -DTILES="\"$target.tiles\"" -DMAP="\"$target.map\"" \
      -DPALETTES="\"$target.pal\"" -DMODE="$mode" -DTILE_ADDR=$((tiles + size * tilebase)) \
      -DCOLOUR="$colour" -DMONO=$mono -DPALFIRST="$palbase" -DPALBYTES="$palbytes" \
      -DBACKDROP="$entry" "$cart"; then
    echo "FAIL: $target: nasm"; failed=1; continue
  fi
  if ! shot "$target"; then
    echo "FAIL: $target: no screenshot"; cat "$work/$target.log"; failed=1; continue
  fi
  shades=""
  [ $mono -eq 1 ] && shades=$(for s in $(seq 0 15); do printf '%02X%02X%02X,' $(((15 - s) * 17)) $(((15 - s) * 17)) $(((15 - s) * 17)); done)
  tilecount=$(($(stat -c %s "$target.tiles") / size))
  palettes=$(python3 -c "import sys; n=$(stat -c %s "$target.pal"); print((n - 4) // 2 if '$target' == 'mono' else n // $palbytes)")
  if "$compare" "$MEDNAFEN_HOME/snaps/$target-0000.png" "$target.png" "$colourof" ${shades:+"$shades"}; then
    echo "ok: $target: the emulator shows the picture ($tilecount tiles from $tilebase, $palettes palettes from $palbase)"
  else
    echo "FAIL: $target: the emulator shows another picture"; failed=1
  fi
done <<<"$cases"
exit $failed
