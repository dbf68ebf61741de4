#!/usr/bin/env bash
# Builds the libFuzzer targets with clang: a CMake build of their own (LOMTRAK_FUZZ) that
# instruments the core and the tests' reference model for the fuzzer, without the windows,
# the tests and the benchmarks.
# Usage: fuzz/build.sh   (output in $LOMTRAK_FUZZ_BUILD_DIR, default build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${LOMTRAK_FUZZ_BUILD_DIR:-$root/build-fuzz}

mkdir -p "$out"
log="$out/build.log"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
echo "Building the fuzz targets in $out"
if ! { cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" -DLOMTRAK_FUZZ=ON \
         -DLOMTRAK_BUILD_UI=OFF -DLOMTRAK_BUILD_TESTS=OFF -DLOMTRAK_BUILD_BENCH=OFF \
         "${launcher[@]}" &&
       cmake --build "$out" --target ini_fuzz format_fuzz -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
