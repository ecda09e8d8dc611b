#!/usr/bin/env bash
# Builds the whole-program fuzz target with clang's libFuzzer (with ASan and UBSan) and runs it
# for a bounded time on the committed seed corpus. A crash, a sanitizer report, a write outside
# the screen's memory or a program that stops coming back to a key wait fails the run; the
# input that did it is left in fuzz-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
scripts/ensure-deps.sh clang libclang-rt-dev
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEPROM_FUZZ=ON \
  -DEPROM_TESTS=OFF -DEPROM_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target eprom_fuzz
out=$PWD/fuzz-out
rm -rf "$out" && mkdir -p "$out/corpus"
cp fuzz/corpus/* "$out/corpus/"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/eprom_fuzz" -max_total_time="$seconds" -max_len=512 -timeout=60 -rss_limit_mb=4096 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" 2>&1 | tail -n 25
echo "fuzz: ${seconds}s without a fault"
