#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, apart from the main (gcc) build.
# Usage: fuzz/build.sh   (output in $LOMTRAK_FUZZ_BUILD_DIR, default build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${LOMTRAK_FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$out"

cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Wall -Wextra -I"$root")

# target name, then the sources it needs, relative to the project root
build() {
    local name=$1
    shift
    local sources=("$root/fuzz/$name.cpp")
    for s in "$@"; do sources+=("$root/$s"); done
    # Rebuild only when a source is newer than the target.
    if [ -x "$out/$name" ]; then
        local stale=0
        for s in "${sources[@]}" "$root"/core/*.h "$root"/tests/*.h; do
            [ "$s" -nt "$out/$name" ] && stale=1 && break
        done
        [ $stale -eq 0 ] && return 0
    fi
    echo "Building $name"
    "$cxx" "${flags[@]}" "${sources[@]}" -o "$out/$name"
}

# The load and the save reach most of the core; all of it is simpler than a list that goes stale.
core_sources=()
for s in "$root"/core/*.cpp; do core_sources+=("core/$(basename "$s")"); done
build ini_fuzz "${core_sources[@]}" tests/ini_document.cpp
build recovery_fuzz core/crc32.cpp core/recovery_record.cpp core/entry_table.cpp \
    core/atomic_file.cpp core/file_stamp.cpp
build format_fuzz core/date_time_format.cpp core/cp1250.cpp core/strftime_format.cpp \
    core/format_settings.cpp core/format_tool.cpp
