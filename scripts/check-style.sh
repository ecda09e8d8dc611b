#!/usr/bin/env bash
# Keeps the sources as clang-format lays them out and as clang-tidy (.clang-tidy: faults and
# names) wants them. Needs a configured build directory for the compile commands (default
# build/, as `make build` leaves it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/ensure-deps.sh clang-format clang-tidy
[ -f "$build/compile_commands.json" ] || {
  echo "check-style: no $build/compile_commands.json; run make build first" >&2
  exit 1
}

git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: clean"

# Every source of the program and its bindings; the headers come with them.
mapfile -t sources < <(git ls-files 'src/*.cpp')
# The build's flags are g++'s; those clang does not know (-Wno-error=restrict) are passed over.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
  "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2
  echo "clang-tidy: findings above" >&2
  exit 1
}
echo "clang-tidy: clean"
