#!/usr/bin/env bash
# Shared by ./run and ./test: installs the Debian packages the project needs (as root), or
# says which apt-get line to run; then configures a build folder.
set -euo pipefail

VX_PACKAGES=(cmake ninja-build g++ clang libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev libxmp-dev xvfb xauth xdotool)

# The web page's build and its browser tests (./run --web, ./test).
VX_WEB_PACKAGES=(emscripten node-acorn chromium)

vx_missing_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# vx_install_packages [--lean] [PACKAGES...]: the project's packages, or those given;
# --lean leaves out what they only recommend (a browser recommends a desktop's worth).
vx_install_packages() {
  local missing lean=()
  if [ "${1:-}" = "--lean" ]; then
    lean=(--no-install-recommends)
    shift
  fi
  if [ $# -gt 0 ]; then
    missing=$(vx_missing_packages "$@")
  else
    missing=$(vx_missing_packages "${VX_PACKAGES[@]}")
  fi
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${lean[@]}" $missing >/dev/null
}

# vx_configure DIR [cmake options...]
vx_configure() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  else
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
}

# Debian's emscripten runs its JavaScript steps with the node on PATH, which finds Debian's
# node modules (acorn) only through NODE_PATH when it is not Debian's own node; and its
# Python steps need Debian's python3, which another python3 on PATH (pyenv) may hide.
vx_web_environment() {
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  export EMSDK_PYTHON=/usr/bin/python3
}

# Builds the web page into out/web/ (the native build in build/ packs the demo issue).
vx_build_web() {
  vx_install_packages --lean "${VX_WEB_PACKAGES[@]}"
  if ! command -v npm >/dev/null; then vx_install_packages --lean npm; fi
  vx_web_environment
  cmake --build build --target demo_issue_files >/dev/null
  if [ ! -f build-web/build.ninja ]; then
    emcmake cmake -S host/web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVX_DEMO_ISSUE_DIR="$PWD/build/demo_issue" >/dev/null
  fi
  cmake --build build-web -- -j"$(nproc)" >build-web/build.log 2>&1 || { tail -40 build-web/build.log >&2; return 1; }
  rm -rf out/web
  mkdir -p out/web
  cp build-web/site/* out/web/
}

# The browser tests' tools (puppeteer-core), as tests/web/package-lock.json pins them.
vx_install_web_test_tools() {
  local stamp=tests/web/node_modules/.vx-lock
  if [ ! -f "$stamp" ] || ! cmp -s tests/web/package-lock.json "$stamp"; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || return 1
    cp tests/web/package-lock.json "$stamp"
  fi
}
