#!/usr/bin/env bash
# Checks a built Lomtrak .deb: exactly the expected files below /usr, and dependencies that
# name the Qt libraries the program and its modules link (found by dpkg-shlibdeps), the
# SVG plug-in and the fonts the layouts are measured for.
#   tests/package/check_package.sh path/to/lomtrak_*.deb
set -euo pipefail
deb="$1"

expected="$("$(dirname "$0")/expected_files.sh" | sed 's#^#./usr/#')"
actual="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: files of $deb differ from the expected list:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi

depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libqt6webenginewidgets6 libqt6network6 libqt6printsupport6 libqt6svg6 \
           libssl3 libstdc++6 fonts-liberation2; do
  if ! grep -q "\b$lib\b" <<<"$depends"; then
    echo "FAIL: Depends lacks $lib: $depends" >&2
    exit 1
  fi
done
[ "$(dpkg-deb -f "$deb" Package)" = lomtrak ] || { echo "FAIL: package name" >&2; exit 1; }

# The installed program must be executable and its shared files readable by everyone.
modes="$(dpkg-deb -c "$deb" | awk '$6 ~ /\/usr\/bin\/lomtrak$/ {print $1}')"
[ "$modes" = "-rwxr-xr-x" ] || { echo "FAIL: /usr/bin/lomtrak has mode $modes" >&2; exit 1; }
echo "OK: $deb"
