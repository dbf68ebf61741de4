#!/usr/bin/env bash
# Builds and runs each fuzz target for SECONDS (default 30), one after the other.
# Usage: fuzz/run.sh [SECONDS]     e.g. fuzz/run.sh 600 for a long run
# New inputs go to the build folder's corpus, seeded from fuzz/corpus/<target>; a crashing
# input is kept in the build folder's artifacts and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
out=${LOMTRAK_FUZZ_BUILD_DIR:-$root/build-fuzz}
export LOMTRAK_FUZZ_BUILD_DIR=$out
"$root/fuzz/build.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
for target in ini format recovery; do
    corpus=$out/corpus/$target
    artifacts=$out/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    log=$out/$target.log
    echo "Fuzzing ${target}_fuzz for ${seconds} s"
    # -timeout: an input that takes 10 s is a hang, which is a finding like a crash.
    if "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | sed 's/^/  /'
    else
        status=1
        echo "  ${target}_fuzz found a fault; input in $artifacts, output follows"
        tail -n 60 "$log"
    fi
done
exit $status
