#!/usr/bin/env bash
# Builds the program, its tests and benchmarks the ways users build it, Release and Debug, with
# g++ and with clang++, warnings as errors, and runs the suite on each build.
#   scripts/compiler-builds.sh [COMPILER:TYPE ...]   (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-deps.sh clang
# The tests wait on processes and terminals much of their time: twice as many as processors.
test_jobs=$((2 * $(nproc) > 16 ? 16 : 2 * $(nproc)))
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(g++:Release g++:Debug clang++:Release clang++:Debug)
for build in "${builds[@]}"; do
  compiler=${build%%:*}
  type=${build#*:}
  dir="build-${compiler%++}-${type,,}"
  echo "== $compiler $type in $dir" >&2
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
    -DEPROM_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  (cd "$dir" && ctest --output-on-failure -j "$test_jobs")
done
