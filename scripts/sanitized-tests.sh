#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole suite; a sanitizer report makes its test fail, and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-deps.sh
build=build-asan
# The tests wait on processes and terminals much of their time: twice as many as processors.
test_jobs=$((2 * $(nproc) > 16 ? 16 : 2 * $(nproc)))
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DEPROM_SANITIZE=ON -DEPROM_BENCH=OFF -DEPROM_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build" && ctest --output-on-failure -j "$test_jobs"
