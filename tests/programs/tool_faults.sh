#!/usr/bin/env bash
# vornelux-tool render and import as a user runs them: every fault ends with one line on
# standard error that names the file, the documented exit code and nothing on standard output;
# an output is never removed or truncated by a failed run; a render ends with its summary.
# tool_faults.sh VORNELUX-TOOL SONG
set -uo pipefail
tool=$(realpath "$1")
song=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# expect CODE PATTERN ARGS...: the exit code, and one line on stderr that matches PATTERN.
expect() {
  local code=$1 pattern=$2
  shift 2
  "$tool" "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" -eq "$code" ] || fail "$* exited with $got, not $code: $(cat err.txt)"
  [ -s out.txt ] && fail "$* wrote to standard output"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$* did not write one line on standard error: $(cat err.txt)"
  grep -qE "$pattern" err.txt || fail "$*: '$(cat err.txt)' does not match '$pattern'"
}

mkdir folder
printf 'junk' >bad.vxs
printf 'keep' >kept.wav
expect 1 '^vornelux-tool: folder: is a folder' render folder o.wav
expect 1 '^vornelux-tool: folder: is a folder' import folder o.vxs
expect 1 '^vornelux-tool: /proc/self/mem: cannot be read: ' render /proc/self/mem o.wav
expect 1 '^vornelux-tool: /proc/self/mem: cannot be read: ' import-mod /proc/self/mem o.vxs
expect 1 '^vornelux-tool: missing.xm: cannot be opened: ' import missing.xm o.vxs
expect 1 '^vornelux-tool: bad.vxs: not a song file that the player loads: ' render bad.vxs kept.wav
[ "$(cat kept.wav)" = keep ] || fail "a refused song changed the file given as OUT"
expect 1 '^vornelux-tool: folder: cannot be written: ' render "$song" folder
[ -d folder ] || fail "render removed the folder given as OUT"
expect 64 "bad value for --seconds: '0.00001'" render "$song" o.wav --seconds=0.00001
expect 64 "bad value for --seconds: 'nan'" render "$song" o.wav --seconds nan
[ -e o.wav ] && fail "a failed render left o.wav"

# A device given as OUT (a copy of /dev/null's node, where nodes can be made) stays a device.
if mknod null c 1 3 2>/dev/null; then
  expect 1 '^vornelux-tool: bad.vxs: ' render bad.vxs null
  [ -c null ] || fail "a refused song removed the device given as OUT"
fi

expect 0 '^vornelux-tool: o.wav: 0.50 s rendered \(22050 frames\), peak -?[0-9.]+ dBFS; stopped after --seconds$' \
  render "$song" o.wav --seconds=0.5
[ "$(stat -c %s o.wav)" -eq $((44 + 22050 * 4)) ] || fail "o.wav does not hold 22050 frames"
[ "$failed" -eq 0 ] && echo "render and import: every fault one line, outputs kept"
exit "$failed"
