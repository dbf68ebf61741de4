#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${LOMTRAK_BUILD_DIR:-build}
# The benchmarks are part of the suite here: their libraries must be found.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOMTRAK_BUILD_BENCH=ON
cmake --build "$build_dir" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"

# The same build again under the Czech locale of Lomtrak's users (install-deps.sh generates it):
# the C library's and Qt's regional settings, number formats and collation all change.
(
  for setting in $(compgen -v LC_) LANGUAGE; do unset "$setting"; done
  LANG=cs_CZ.UTF-8 ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer; any finding fails
# its test. Leaks that system libraries of the UI tests report are suppressed by name only.
# Qt WebEngine's own code frees some objects with a mismatched size (seen in the preview tests),
# so that one check is off; -Wall's warning on deleting without a virtual destructor covers ours.
asan_dir=${LOMTRAK_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOMTRAK_SANITIZE=ON \
  -DLOMTRAK_BUILD_BENCH=OFF
cmake --build "$asan_dir" -j"$(nproc)"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:new_delete_type_mismatch=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0 \
  ctest --test-dir "$asan_dir" --output-on-failure -j"$(nproc)"

# Each fuzz target for a short while (fuzz/run.sh 600 for a long run).
./fuzz/run.sh 30
