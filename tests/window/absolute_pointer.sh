#!/usr/bin/env bash
# The window's pointer follows the desktop's pointer (xdotool moves it) with no capture: at
# 2x scale with the 4:3 correction a window point over screen pixel (100, 40) puts the
# program's pointer there, and the window's right and left edges slide the page. Each state
# is compared with a snapshot (Ctrl+F5) of the same state reached headless by a script.
# Runs under Xvfb: absolute_pointer.sh VORNELUX
set -euo pipefail
reader=$(realpath "$1")
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

cat > ref.script <<'SCRIPT'
600 mouse 100 40
650 snapshot at-100-40.png
700 mouse 639 40
800 snapshot right-edge.png
900 mouse 0 40
1000 snapshot left-edge.png
SCRIPT
"$reader" --demo --headless --script ref.script --max-frames 1000 >/dev/null 2>&1 || [ $? -eq 124 ]

"$reader" --demo --scale 2 --aspect --max-frames 7000 >window.out 2>window.err &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Vornelux #4')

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
  echo "FAIL: the window never showed $reference" >&2
  cat window.err >&2
  return 1
}

# Window points: scale 2 across, 2.4 down (480 rows shown for 400).
until_shown at-100-40.png "xdotool mousemove --window $window 204 96; xdotool mousemove --window $window 200 96"
until_shown right-edge.png "xdotool mousemove --window $window 1279 96"
until_shown left-edge.png "xdotool mousemove --window $window 0 96"

# Not captured: the desktop pointer leaves the window and stays where it was put.
xdotool mousemove 5 5
sleep 0.5
location=$(xdotool getmouselocation)
case "$location" in
  "x:5 y:5 "*) ;;
  *) echo "FAIL: the pointer was held in the window: $location" >&2; exit 1 ;;
esac
echo "pointer followed; $shots snapshots"
