#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: both programs, stripped, and their manual pages,
# which render without a warning and name every option, window key and exit code that the
# programs' --help gives; so does the README.
# install.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
man1="$prefix/share/man/man1"
for f in bin/vornelux bin/vornelux-tool share/man/man1/vornelux.1 share/man/man1/vornelux-tool.1; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
for program in vornelux vornelux-tool; do
  if readelf -S "$prefix/bin/$program" | grep -qE '\.(symtab|debug_info)'; then fail "$program is not stripped"; fi
done

# A page as plain text, on lines long enough that no word is broken; without groff, the
# page's source with its escaped hyphens.
render() {
  if command -v groff >/dev/null; then
    groff -man -Tascii -ww -rLL=400n -rHY=0 -P-c -P-b -P-u "$1"
  else
    sed 's/\\-/-/g' "$1"
  fi
}
for page in vornelux vornelux-tool; do
  warnings=$(render "$man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  if command -v man >/dev/null; then man -l "$man1/$page.1" >/dev/null 2>&1 || fail "man -l $page.1"; fi
done

# Each option, window key and exit code of a program's --help (run without a display) is in
# its page, and the reader's also in the README.
check() {
  local program=$1 documents=("${@:2}") help names name document
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --help) || fail "$program --help"
  names=$(
    grep -oE -- '--[a-z][a-z-]*|(Alt|Ctrl)\+[A-Za-z0-9]+' <<<"$help"
    sed -n '/^Exit codes:/,$p' <<<"$help" | grep -oE '^  [0-9]+' | sed 's/^ *//'
  )
  for document in "${documents[@]}"; do
    local text
    if [[ $document == *.1 ]]; then text=$(render "$document" 2>/dev/null); else text=$(cat "$document"); fi
    for name in $(sort -u <<<"$names"); do
      grep -qwF -- "$name" <<<"$text" || fail "$(basename "$document") lacks $name"
    done
  done
}
check vornelux "$man1/vornelux.1" "$source_dir/README.md"
check vornelux-tool "$man1/vornelux-tool.1"
exit $failed
