#!/usr/bin/env bash
# Installs the Debian packages Lomtrak needs to build, test and run.
# Idempotent: does nothing when every package and the Czech locale are already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev
  libgl-dev libxkbcommon-dev
  # Zkontrolovat kamery: WebP and other pictures at run time; the tests' HTTP server (its CMake
  # package needs the WebSockets one).
  qt6-image-formats-plugins qt6-httpserver-dev qt6-websockets-dev
  # The camera decoder's SHA-256 of each picture (OpenSSL's libcrypto).
  libssl-dev
  # The camera history's database (Qt SQL's SQLite driver, a plug-in loaded at run time).
  libqt6sql6-sqlite
  libgtest-dev libgmock-dev libbenchmark-dev libinih-dev
  clang libclang-rt-dev
  xvfb xauth locales
  # The fonts of a bare build machine and those of a usual desktop, so the tests see both kinds
  # of fixed font: Liberation Mono, and Noto Sans Mono, which Qt misreports as proportional.
  fonts-dejavu-core fonts-liberation2 fonts-noto-core fonts-noto-mono
  # What the desktop reads (desktop entry, AppStream metainfo) and the Debian package build.
  desktop-file-utils appstream dpkg-dev file shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale of the people who use Lomtrak; the tests run a second time under it.
if ! locale -a 2>/dev/null | grep -qix 'cs_CZ\.utf-\?8'; then
  echo "Generating the locale cs_CZ.UTF-8"
  "${sudo_cmd[@]}" sed -i 's/^# *\(cs_CZ\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'cs_CZ.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'cs_CZ.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
