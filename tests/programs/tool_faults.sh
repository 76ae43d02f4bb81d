#!/usr/bin/env bash
# vornelux-tool as a user runs it: a fault of the file system ends pack and unpack with one
# line on standard error that names the path, and exit code 1, never an abort.
# tool_faults.sh VORNELUX-TOOL DEMO-FOLDER
set -euo pipefail
tool=$(realpath "$1")
demo=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0

# expect NAME PATH COMMAND...: exit code 1 and one line on stderr that names PATH.
expect() {
  local name=$1 path=$2 code=0
  shift 2
  "$tool" "$@" >/dev/null 2>err || code=$?
  if [ "$code" -ne 1 ] || [ "$(wc -l <err)" -ne 1 ] || ! grep -qF "$path" err; then
    echo "FAIL: $name: exit code $code, stderr:" >&2
    cat err >&2
    failed=1
  fi
}

"$tool" pack "$demo" issue >/dev/null

cp -r "$demo" loop && rm -rf loop/articles && ln -s articles loop/articles
expect "articles folder that cannot be read" loop/articles pack loop out

cp -r issue blocked && rm blocked/DATA.003 && mkdir blocked/DATA.003 && echo old >blocked/DATA.001
expect "a folder where DATA.003 goes" blocked/DATA.003 pack "$demo" blocked
[ "$(cat blocked/DATA.001)" = old ] || { echo "FAIL: a failed pack replaced DATA.001" >&2; failed=1; }

cp -r issue folder && rm folder/DATA.001 && mkdir folder/DATA.001
expect "a folder where DATA.001 is read" folder/DATA.001 unpack folder out

[ "$failed" -eq 0 ] && echo "every fault ended with one line and exit code 1"
exit "$failed"
