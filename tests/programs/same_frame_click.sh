#!/usr/bin/env bash
# A click whose press and release come in the same frame opens a contents link of the demo
# issue, as a click held for six frames does; without a click the contents page stays.
# same_frame_click.sh VORNELUX
set -euo pipefail
reader=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# shot NAME SCRIPT-LINES: the screen at frame 700 after the script lines.
shot() {
  printf '%s\n500 mouse 200 158\n%s700 snapshot %s.png\n' '# over the first link line' "$2" "$1" >"$1.script"
  "$reader" --demo --headless --script "$1.script" --max-frames 700 >/dev/null 2>&1 || [ $? -eq 124 ]
}
shot held $'600 button left down\n606 button left up\n'
shot same $'600 button left down\n600 button left up\n'
shot none ''

cmp -s held.png none.png && { echo "FAIL: a held click opened nothing" >&2; exit 1; }
cmp -s same.png held.png || { echo "FAIL: a click within one frame did not open the link" >&2; exit 1; }
echo "the same-frame click opened the link"
