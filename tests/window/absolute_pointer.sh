#!/usr/bin/env bash
# The window's pointer follows the desktop's pointer (xdotool moves it) with no capture: a
# point over screen pixel (100, 40) puts the program's pointer there, and the picture's right
# and left edges slide the page. Each state is compared with a snapshot (Ctrl+F5) of the same
# state reached headless by a script. Twice: a window at 2x with the 4:3 correction, and full
# screen, where the picture has black bars around it.
# Runs under Xvfb with a 1600x1200 screen: absolute_pointer.sh VORNELUX
set -euo pipefail
reader=$(realpath "$1")
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

cat >ref.script <<'SCRIPT'
600 mouse 100 40
650 snapshot at-100-40.png
700 mouse 639 40
800 snapshot right-edge.png
900 mouse 0 40
1000 snapshot left-edge.png
SCRIPT
"$reader" --demo --headless --script ref.script --max-frames 1000 >/dev/null 2>&1 || [ $? -eq 124 ]

# Snapshots by Ctrl+F5 until one equals the reference; `move` runs before each.
shots=0
until_shown() {
  local reference=$1 move=$2
  for _ in $(seq 60); do
    eval "$move"
    sleep 0.3
    xdotool key ctrl+F5
    shots=$((shots + 1))
    local shot
    shot=$(printf 'vornelux-%04d.png' "$shots")
    for _ in $(seq 20); do [ -s "$shot" ] && break; sleep 0.1; done
    if cmp -s "$shot" "$reference"; then return 0; fi
  done
  echo "FAIL ($options): the window never showed $reference" >&2
  cat window.err >&2
  return 1
}

# follow OPTIONS LEFT TOP SCALE_X SCALE_Y: where the picture lies in the window and how large
# a screen pixel is there.
follow() {
  options=$1
  local left=$2 top=$3 sx=$4 sy=$5
  "$reader" --demo $options --max-frames 7000 >window.out 2>window.err &
  pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --name '^Vornelux #4')
  at() { echo "xdotool mousemove --window $window $(awk "BEGIN { printf \"%d %d\", $left + $1 * $sx, $top + $2 * $sy }")"; }
  until_shown at-100-40.png "$(at 102 40); $(at 100 40)"
  # The picture's last column, then the left bar (or the window's first column).
  until_shown right-edge.png "$(at 639.9 40)"
  until_shown left-edge.png "xdotool mousemove --window $window 0 $(awk "BEGIN { printf \"%d\", $top + 40 * $sy }")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

follow "--scale 2 --aspect" 0 0 2 2.4
# Full screen on 1600x1200: the picture at 2x, 1280x800 at (160, 200).
follow "--fullscreen" 160 200 2 2

# Not captured: the desktop pointer leaves the window and stays where it was put.
"$reader" --demo --max-frames 7000 >window.out 2>window.err &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Vornelux #4')
xdotool mousemove --window "$window" 100 100
sleep 1
xdotool mousemove 5 5
sleep 0.5
location=$(xdotool getmouselocation)
case "$location" in
  "x:5 y:5 "*) ;;
  *) echo "FAIL: the pointer was held in the window: $location" >&2; exit 1 ;;
esac
echo "the pointer followed; $shots snapshots"
