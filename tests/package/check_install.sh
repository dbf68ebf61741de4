#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks that exactly the files a package holds
# (expected_files.sh) are installed: the quick check of the install rules, run with the tests.
#   tests/package/check_install.sh BUILD_DIR
set -euo pipefail
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
actual="$(cd "$prefix" && find . -type f -o -type l | sed 's#^\./##' | sort)"
expected="$("$(dirname "$0")/expected_files.sh")"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: installed files differ from the expected ones:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
# The installed program finds its shared folder relative to itself.
grep -q '^Lomtrak ' <<<"$("$prefix/bin/lomtrak" --version)"
# The program itself links neither the web engine, nor the network, nor printing: its modules,
# loaded on first use, do. (ldd's whole output is read first: grep -q would close the pipe
# early, and pipefail would count ldd's broken pipe as a failure.)
program_libs="$(ldd "$prefix/bin/lomtrak")"
for module_and_lib in lomtrak_browser:libQt6WebEngineWidgets lomtrak_cameras:libQt6Network \
                      lomtrak_print:libQt6PrintSupport; do
  module="${module_and_lib%%:*}"
  lib="${module_and_lib#*:}"
  if grep -q "$lib" <<<"$program_libs"; then
    echo "FAIL: bin/lomtrak links $lib" >&2
    exit 1
  fi
  module_libs="$(ldd "$prefix/lib/lomtrak/$module.so")"
  grep -q "$lib" <<<"$module_libs" ||
    { echo "FAIL: $module does not link $lib" >&2; exit 1; }
done
echo "OK"
