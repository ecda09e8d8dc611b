#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (with ASan and UBSan) and runs them from their
# committed seed corpora and regression cases, each for a bounded time or number of inputs.
#
#   scripts/fuzz.sh [-t SECONDS] [-j WORKERS] [--cap SECONDS] [--merge] [--no-sanitizers]
#                   [TARGET[=SECONDS|=RUNSruns]]...
#
# TARGET is a folder of fuzz/ (program, options, key_script, chip, printer, socket, dos_names,
# ...) or "all" (the default); SECONDS is per target (default 60), WORKERS the processes that
# fuzz each target side by side (default 1). RUNSruns (options=200000runs) runs that many
# inputs among the workers, however long they take, up to --cap SECONDS (default 900): the
# same search on a slow machine as on a fast one. --merge adds the inputs that found new
# coverage to fuzz/TARGET/corpus, to be committed. --no-sanitizers builds without ASan and
# UBSan, to measure the targets' own speed; it finds only crashes and failed checks.
#
# A crash, a sanitizer report, a leak, a time-out or running out of memory fails the run; the
# input that did it is copied to fuzz/TARGET/regressions/, which the test suite replays, so
# that it stays a test once the fault is mended. Logs and the grown corpora are in fuzz-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=60
cap=900
workers=1
merge=false
sanitize=ON
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t | --seconds) seconds=$2; shift 2 ;;
    --cap) cap=$2; shift 2 ;;
    -j | --jobs) workers=$2; shift 2 ;;
    --merge) merge=true; shift ;;
    --no-sanitizers) sanitize=OFF; shift ;;
    -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
all=()
for dir in fuzz/*/; do
  name=$(basename "$dir")
  [ -f "fuzz/$name/${name}_fuzz.cpp" ] && all+=("$name")
done
[ ${#targets[@]} -eq 0 ] && targets=(all)
expanded=()
for t in "${targets[@]}"; do
  if [ "$t" = all ]; then expanded+=("${all[@]}"); else expanded+=("$t"); fi
done
for t in "${expanded[@]}"; do
  name=${t%%=*}
  if [ ! -f "fuzz/$name/${name}_fuzz.cpp" ]; then
    echo "fuzz.sh: no target \"$name\"; there are: ${all[*]}" >&2
    exit 2
  fi
done

scripts/ensure-deps.sh clang libclang-rt-dev
build=build-fuzz
[ "$sanitize" = OFF ] && build=build-fuzz-plain
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEPROM_FUZZ=ON \
  -DEPROM_FUZZ_SANITIZE="$sanitize" -DEPROM_TESTS=OFF -DEPROM_BENCH=OFF -DEPROM_WERROR=ON >/dev/null
binaries=()
for t in "${expanded[@]}"; do binaries+=("fuzz_${t%%=*}"); done
cmake --build "$build" -j "$(nproc)" --target "${binaries[@]}" >/dev/null

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Inputs longer than this tell a target nothing new; the whole program takes one key a byte.
max_len() {
  case "$1" in
    program) echo 512 ;;
    *) echo 2048 ;;
  esac
}

failed=()
total_runs=0
for t in "${expanded[@]}"; do
  name=${t%%=*}
  time=$seconds
  [ "$t" != "$name" ] && time=${t#*=}
  wanted=0
  if [[ $time == *runs ]]; then
    wanted=${time%runs}
    time=$cap
  fi
  out=$root/fuzz-out/$name
  [ "$sanitize" = OFF ] && out=$root/fuzz-out/plain-$name
  rm -rf "$out" && mkdir -p "$out/corpus"
  cp "fuzz/$name/corpus/"* "$out/corpus/"
  [ -d "fuzz/$name/regressions" ] && cp "fuzz/$name/regressions/"* "$out/corpus/" 2>/dev/null || true
  flags=(-max_total_time="$time" -max_len="$(max_len "$name")" -timeout=30 -rss_limit_mb=2048
         -artifact_prefix="$out/" -print_final_stats=1)
  [ -f "fuzz/$name/$name.dict" ] && flags+=(-dict="$root/fuzz/$name/$name.dict")
  # Each worker runs its share of the inputs.
  [ "$wanted" -gt 0 ] && flags+=(-runs=$(((wanted + workers - 1) / workers)))
  began=$SECONDS
  # The targets work in a scratch directory of their own; every path they are given is absolute.
  (
    cd "$out"
    if [ "$workers" -gt 1 ]; then
      "$root/$build/fuzz_$name" "${flags[@]}" -jobs="$workers" -workers="$workers" \
        "$out/corpus" >"$out/jobs.log" 2>&1 || true
    else
      "$root/$build/fuzz_$name" "${flags[@]}" "$out/corpus" >"$out/fuzz-0.log" 2>&1 || true
    fi
  )
  # With workers libFuzzer copies every job's log into jobs.log as the job ends (a target that
  # works in a scratch directory leaves its fuzz-N.log files there).
  log=$out/fuzz-0.log
  [ "$workers" -gt 1 ] && log=$out/jobs.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" |
         awk '{ s += $1 } END { print s + 0 }')
  coverage=$(sed -n 's/^#[0-9].* cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p' "$log" |
             sort -n -k2 | tail -n 1)
  [ -n "$coverage" ] || coverage="- -"
  total_runs=$((total_runs + runs))
  faults=()
  for artifact in "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*; do
    [ -e "$artifact" ] || continue
    mkdir -p "fuzz/$name/regressions"
    cp "$artifact" "fuzz/$name/regressions/"
    faults+=("fuzz/$name/regressions/$(basename "$artifact")")
  done
  took=$((SECONDS - began))
  printf 'fuzz %s: %s s, %s worker(s), %s runs (%s a second a worker), cov %s ft %s\n' "$name" \
    "$took" "$workers" "$runs" "$((runs / (took > 0 ? took : 1) / workers))" "${coverage% *}" \
    "${coverage#* }"
  if [ "$wanted" -gt 0 ] && [ "$runs" -lt "$wanted" ]; then
    echo "fuzz $name: $runs of the $wanted runs asked for within the cap of $cap s" >&2
  fi
  if [ ${#faults[@]} -gt 0 ]; then
    grep -h -B2 -A25 -E '^==[0-9]+==ERROR|fuzz property failed|no key wait' "$log" | head -n 60 >&2 || true
    echo "fuzz $name: FAULT; the input is kept as a regression case: ${faults[*]}" >&2
    failed+=("$name")
  elif [ "$runs" -eq 0 ]; then
    tail -n 30 "$log" >&2
    echo "fuzz $name: it did not run" >&2
    failed+=("$name")
  elif $merge; then
    "$root/$build/fuzz_$name" -merge=1 -max_len="$(max_len "$name")" "$root/fuzz/$name/corpus" \
      "$out/corpus" >"$out/merge.log" 2>&1
    echo "fuzz $name: $(ls "fuzz/$name/corpus" | wc -l) inputs in fuzz/$name/corpus"
  fi
done
echo "fuzz: ${total_runs} runs in all"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found in: ${failed[*]}" >&2
  exit 1
fi
