#!/usr/bin/env bash
# What the window build says where the desktop lacks something: help without a display, a run
# without one (its own exit code), a --scale too large for the desktop, no sound device.
# Runs under Xvfb with a 1600x1200 screen: messages.sh VORNELUX
set -uo pipefail
reader=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# run NAME [env...] -- ARGS: the reader's exit code in $code, its output in NAME.out and NAME.err.
run() {
  local name=$1
  shift
  local vars=()
  while [ "$1" != "--" ]; do vars+=("$1"); shift; done
  shift
  env "${vars[@]}" "$reader" "$@" >"$name.out" 2>"$name.err"
  code=$?
}

for help in -h --help -V; do
  run help -u DISPLAY -u WAYLAND_DISPLAY -- "$help"
  [ "$code" -eq 0 ] || fail "$help without a display: exit code $code"
  [ -s help.out ] || fail "$help without a display printed nothing"
  [ ! -s help.err ] || fail "$help without a display: $(cat help.err)"
done

run nodisplay -u DISPLAY -u WAYLAND_DISPLAY -- --demo
[ "$code" -eq 69 ] || fail "no display: exit code $code, not 69"
[ "$(cat nodisplay.err)" = "vornelux: no display found (use --headless to run without a window)" ] ||
  fail "no display said: $(cat nodisplay.err)"

run scale SDL_AUDIODRIVER=dummy -- --demo --scale 16 --aspect --max-frames 150
[ "$code" -eq 124 ] || fail "--scale 16: exit code $code"
grep -qx 'vornelux: --scale 16 does not fit the desktop (1600x1200); using --scale 2' scale.err ||
  fail "--scale 16 said: $(cat scale.err)"
grep -q 'sound' scale.err && fail "a silence asked for by SDL_AUDIODRIVER=dummy was reported: $(cat scale.err)"

run fits SDL_AUDIODRIVER=dummy -- --demo --scale 2 --max-frames 150
grep -q 'scale' fits.err && fail "--scale 2 fits, yet: $(cat fits.err)"

run nosound SDL_AUDIODRIVER=no-such-driver -- --demo --max-frames 150
[ "$code" -eq 124 ] || fail "no sound device: exit code $code"
[ "$(grep -c 'vornelux: no sound device found; the music is silent' nosound.err)" -eq 1 ] ||
  fail "no sound device said: $(cat nosound.err)"

exit $failed
