#!/usr/bin/env bash
# Makes sure the Debian packages the build (and, with --tests, the tests) need
# are installed: installs what is missing when run as root, otherwise prints
# the exact command and fails.
set -euo pipefail

packages=(
  # the build and the player
  g++ cmake make pkg-config
  libpng-dev zlib1g-dev
  libsdl2-dev
  # the command lines, their manual pages
  libcli11-dev help2man
  # the authoring tools
  libstb-dev libtomlplusplus-dev libimagequant-dev libgif-dev
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # the window's end-to-end tests
    xvfb xauth xdotool x11-apps
    # the short fuzz runs
    clang libclang-rt-14-dev
    # reading the manual pages, completing in bash
    man-db bash-completion
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
  echo "missing Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
