#!/usr/bin/env bash
# Installs the Debian packages Lomtrak needs to build, test and run.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-webengine-dev
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev libinih-dev
  clang libclang-rt-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  desktop-file-utils appstream dpkg-dev file shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
