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
"$prefix/bin/lomtrak" --version | grep -q '^Lomtrak '
# The program itself does not link the web engine: its browser module, loaded on first use, does.
if ldd "$prefix/bin/lomtrak" | grep -q WebEngine; then
  echo "FAIL: bin/lomtrak links Qt WebEngine" >&2
  exit 1
fi
ldd "$prefix/lib/lomtrak/lomtrak_browser.so" | grep -q libQt6WebEngineWidgets ||
  { echo "FAIL: the browser module does not link Qt WebEngine" >&2; exit 1; }
echo "OK"
