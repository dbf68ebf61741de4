#!/usr/bin/env bash
# Validates the configured desktop entry and AppStream metainfo with the freedesktop tools.
#   validate_desktop_files.sh lomtrak.desktop com.example.lomtrak.metainfo.xml
# Exits 77 (skipped) only when a tool is missing; scripts/install-deps.sh installs both.
set -euo pipefail
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# desktop-file-validate exits 0 on mere hints and warnings: treat any output as a failure.
report="$(desktop-file-validate "$1" 2>&1)" || { echo "$report"; exit 1; }
[ -z "$report" ] || { echo "$report"; exit 1; }
appstreamcli validate --no-net --pedantic "$2"
