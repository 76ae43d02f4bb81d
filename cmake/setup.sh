#!/usr/bin/env bash
# Shared by ./run and ./test: installs the Debian packages the project needs (as root), or
# says which apt-get line to run; then configures a build folder.
set -euo pipefail

VX_PACKAGES=(cmake ninja-build g++ clang libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev libxmp-dev xvfb xauth xdotool)

vx_missing_packages() {
  local missing=()
  for p in "${VX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

vx_install_packages() {
  local missing
  missing=$(vx_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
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
