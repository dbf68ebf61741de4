#!/usr/bin/env bash
# Runs every benchmark of bench/ from a build that has them (-DLOMTRAK_BUILD_BENCH=ON) and
# prints their verdict lines; exits 1 when a verdict says MISSED or NOT met, or when a
# benchmark is missing, fails or gives no verdict at all. Builds nothing: timings are read
# from what the build holds.
#
#   bench/run_all.sh <build dir> [benchmark ...]
#
# Every bench/<name>_bench.cpp is a benchmark, run as <build dir>/bench/<name>_bench; naming
# some runs only those. Each full output is kept in a folder named at the end. Run it on a
# quiet machine: the ratios compare work done in the same run, but a busy processor still
# moves them.
set -u

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <build dir> [benchmark ...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -gt 0 ]; then
  benchmarks=("$@")
else
  benchmarks=()
  for file in "$source_dir"/bench/*_bench.cpp; do
    benchmarks+=("$(basename "$file" .cpp)")
  done
fi

# The windows' benchmarks need a platform; without a display they draw off screen.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/lomtrak-bench-XXXXXX")
# A verdict line ends in its verdict: "... (target <= 2.0): met", "MISSED" or "NOT met".
verdict='(: met|: MISSED|: NOT met)$'
failed=0

for name in "${benchmarks[@]}"; do
  program="$build/bench/$name"
  echo "== $name"
  if [ ! -x "$program" ]; then
    echo "   not built: $program"
    failed=1
    continue
  fi
  log="$logs/$name.txt"
  # From the source folder, as the README's commands run them; the start-up probes read the
  # sample list below it.
  (cd "$source_dir" && "$program") >"$log.raw" 2>&1
  status=$?
  # Google Benchmark colours its table when it writes to a terminal or thinks it may.
  sed 's/\x1b\[[0-9;]*m//g' "$log.raw" >"$log" && rm -f "$log.raw"
  if ! grep -E "$verdict" "$log"; then
    echo "   no verdict line"
    failed=1
  fi
  if grep -qE '(: MISSED|: NOT met)$' "$log"; then
    failed=1
  fi
  if [ "$status" -ne 0 ]; then
    echo "   exited with $status"
    failed=1
  fi
done

echo "== full outputs in $logs"
if [ "$failed" -ne 0 ]; then
  echo "== some verdict is MISSED or NOT met, or a benchmark did not run"
  exit 1
fi
echo "== every target met"
