#!/usr/bin/env bash
# Builds Lomtrak and starts it in a working folder with the sample list.
#   ./run.sh            build into build/ and run from build/workdir
# The sample list build/workdir/Data/vkl.ini is copied only once, so your edits survive;
# the help pages are refreshed on every run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"
workdir="$build/workdir"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target lomtrak -j"$(nproc)"

# The Data files the program ships (cmake/data-files.txt): the help pages anew, a list only
# when it is not there yet.
mkdir -p "$workdir/Data"
while read -r name; do
  case "$name" in
    '' | '#'*) ;;
    *.ini) [ -e "$workdir/Data/$name" ] || cp "$root/Data/$name" "$workdir/Data/$name" ;;
    *) cp -f "$root/Data/$name" "$workdir/Data/$name" ;;
  esac
done <"$root/cmake/data-files.txt"

cd "$workdir"
exec "$build/app/lomtrak" "$@"
