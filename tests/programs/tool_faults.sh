#!/usr/bin/env bash
# vornelux-tool as a user runs it: every fault ends with one line on standard error that names
# the file, the documented exit code and nothing on standard output, never an abort; an output
# is never removed or truncated by a failed run, and a failed pack leaves the old issue whole;
# a render ends with its summary.
# tool_faults.sh VORNELUX-TOOL DEMO-FOLDER
set -uo pipefail
tool=$(realpath "$1")
demo=$(realpath "$2")
song=$demo/songs/song1.vxs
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

# pack and unpack.
"$tool" pack "$demo" issue >/dev/null || fail "the demo does not pack"
cp -r "$demo" loop && rm -rf loop/articles && ln -s articles loop/articles
expect 1 'loop/articles' pack loop packed
cp -r issue blocked && rm blocked/DATA.003 && mkdir blocked/DATA.003 && echo old >blocked/DATA.001
expect 1 'blocked/DATA.003' pack "$demo" blocked
[ "$(cat blocked/DATA.001)" = old ] || fail "a failed pack replaced DATA.001"
cp -r issue unreadable && rm unreadable/DATA.001 && mkdir unreadable/DATA.001
expect 1 'unreadable/DATA.001' unpack unreadable exported

# render and import.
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
[ "$failed" -eq 0 ] && echo "every fault one line with its exit code, outputs kept"
exit "$failed"
