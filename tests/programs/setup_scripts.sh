#!/usr/bin/env bash
# ./run and ./test tell the truth about failures, on a copy of each with the real
# cmake/setup.sh and stand-ins for the build tools:
# - ./run stops at a failed build with the compiler's message and a non-zero exit, without
#   starting the reader built before; its build is quiet when its output is not a terminal and
#   shows its progress on one.
# - ./test ends with its summary line even when ctest prints none, and leaves no log in the
#   repository's root.
# setup_scripts.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A copy of the repository's scripts: packages count as installed, configuring does nothing.
repo=$work/repo
mkdir -p "$repo/cmake" "$repo/build/host" "$work/bin"
cp "$source_dir/run" "$source_dir/test" "$repo/"
{
  cat "$source_dir/cmake/setup.sh"
  echo 'vx_install_packages() { :; }'
  echo 'vx_configure() { mkdir -p "$1"; }'
  echo 'vx_build_web() { return 1; }'
} >"$repo/cmake/setup.sh"
printf '#!/bin/sh\necho "the reader built before started"\n' >"$repo/build/host/vornelux"
chmod +x "$repo/build/host/vornelux"
# The build tool: its progress lines, then the compiler's message when BUILD_FAILS is set.
cat >"$work/bin/cmake" <<'TOOL'
#!/bin/sh
echo "[1/2] Building CXX object host/main.cpp.o"
if [ -n "${BUILD_FAILS:-}" ]; then
  echo "host/main.cpp:3:1: error: 'boom' was not declared"
  exit 1
fi
echo "[2/2] Linking CXX executable host/vornelux"
TOOL
# A ctest that dies before its summary.
printf '#!/bin/sh\necho "Test project"\nexit 8\n' >"$work/bin/ctest"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ninja"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"

# ./run, not on a terminal.
status=0
BUILD_FAILS=1 "$repo/run" --demo >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "./run exits 0 after a failed build"
grep -q "error: 'boom' was not declared" "$work/err" || fail "./run does not show the compiler's message"
! grep -q "started" "$work/out" || fail "./run starts the reader built before after a failed build"
"$repo/run" --demo >"$work/out" 2>"$work/err" || fail "./run fails after a good build: $(cat "$work/err")"
[ "$(cat "$work/out")" = "the reader built before started" ] || fail "./run is not quiet off a terminal: $(cat "$work/out")"

# ./run on a terminal: the build's progress shows.
if command -v script >/dev/null; then
  script -qec "$repo/run --demo" /dev/null >"$work/tty" 2>&1 || fail "./run fails on a terminal"
  grep -q '\[2/2\] Linking' "$work/tty" || fail "./run shows no build progress on a terminal"
fi

# ./test: a summary whatever ctest does, its logs under build*/.
status=0
"$repo/test" >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "./test exits 0 when ctest gave no summary"
last=$(tail -1 "$work/out")
[[ "$last" =~ ^[0-9]+\ passed,\ [0-9]+\ failed$ ]] || fail "./test ends without its summary: '$last'"
grep -q "(no summary)" "$work/out" || fail "./test does not count a run without a summary"
logs=$(cd "$repo" && ls -- *.log 2>/dev/null || true)
[ -z "$logs" ] || fail "./test leaves logs in the repository's root: $logs"
echo "./run and ./test report failures"
