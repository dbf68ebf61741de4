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

mkdir -p "$workdir/Data"
for page in "$root"/Data/*.html; do
  [ -e "$page" ] && cp -f "$page" "$workdir/Data/"
done
if [ ! -e "$workdir/Data/vkl.ini" ]; then
  cp "$root/Data/vkl.ini" "$workdir/Data/vkl.ini"
fi

cd "$workdir"
exec "$build/app/lomtrak" "$@"
