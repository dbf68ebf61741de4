#!/usr/bin/env bash
# Builds the Debian package from a clean tree: a fresh build directory, the program only
# (no tests, no benchmarks), then `cpack -G DEB`.
#   scripts/package.sh [OUTDIR]    the .deb lands in OUTDIR (default: dist/)
# Prints the path of the package on its last line.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)"

"$root/scripts/install-deps.sh"

build="$(mktemp -d "${TMPDIR:-/tmp}/lomtrak-package.XXXXXX")"
trap 'rm -rf "$build"' EXIT

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DLOMTRAK_BUILD_TESTS=OFF -DLOMTRAK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target lomtrak -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)

deb="$(ls "$build"/package/*.deb)"
cp -f "$deb" "$out/"
echo "$out/$(basename "$deb")"
