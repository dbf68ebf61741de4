#!/usr/bin/env bash
# Prints, sorted, the files that an installation holds below its prefix: those of files.txt
# and the Data folder's files of cmake/data-files.txt, the one list of them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
{
  cat "$here/files.txt"
  grep -v -e '^#' -e '^$' "$here/../../cmake/data-files.txt" | sed 's#^#share/lomtrak/Data/#'
} | sort
