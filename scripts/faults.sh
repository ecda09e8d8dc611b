#!/usr/bin/env bash
# Fails, one at a time, every call of the system calls that put data on disk, in every job of
# the program that writes a file, and checks what each run left:
#   - an output that did not get its new data means a non-zero status and a message;
#   - a file that held data before holds it whole, or holds the new data whole (a file appended
#     to keeps what it held, and a trace, which is written as the run goes, may be cut short
#     only with a message);
#   - the next run, with nothing failing, does its job and leaves no file behind that a clean
#     run does not leave.
# The failures come from strace's fault injection: `-e inject=CALL:error=ERRNO:when=K` makes
# the K-th call fail with ERRNO and no other. A call that a job makes thousands of times (the
# listing writes a character at a time) is failed at its first calls, at calls spread over the
# rest and at its last ones.
#
#   scripts/faults.sh [BINARY [JOB...]]   # default build/eprom and every job; prints a table,
#                                         # fails on any loss
set -euo pipefail
cd "$(dirname "$0")/.."
eprom=$(realpath "${1:-build/eprom}")
shift || true
command -v strace >/dev/null || { echo "faults.sh: strace is missing (scripts/ensure-deps.sh)" >&2; exit 1; }
[ -x "$eprom" ] || { echo "faults.sh: no program at $eprom (make build)" >&2; exit 1; }

work=$(mktemp -d /tmp/eprom-faults-XXXXXX)
trap 'rm -rf "$work"' EXIT

calls=(openat write fsync rename linkat ftruncate close)
# The system calls each name stands for: the program writes data with pwrite as well as write,
# and renames with renameat. strace counts the calls of each one apart, so each is failed in
# turn on its own.
declare -A syscalls=(
  [openat]=openat [write]="write pwrite64 writev" [fsync]="fsync fdatasync"
  [rename]="rename renameat renameat2" [linkat]=linkat [ftruncate]=ftruncate [close]=close
)
errnos=(ENOSPC EIO EDQUOT)
most_runs=36  # K for each errno: every call up to this many, a spread of them beyond

# The jobs: the files each starts with, its command line (run in its directory), the file
# whose data it writes and how it writes it (whole: replaced at once; append: added to the
# end; stream: written as the run goes).
jobs=(read convert program menu-save log map trace listing chart)
[ $# -eq 0 ] || jobs=("$@")
declare -A command output kind
command[read]="read -t 2764 --socket part.bin out.bin"
output[read]=out.bin kind[read]=whole
command[convert]="convert part.bin out.hex"
output[convert]=out.hex kind[convert]=whole
command[program]="program -t 2764 --socket part.bin image.bin -q"
output[program]=part.bin kind[program]=whole
# The script ends at the save's outcome: the main menu again, or the save's error message.
command[menu-save]="--socket part.bin --keys save.keys --screen screen.txt"
output[menu-save]=out.bin kind[menu-save]=whole
command[log]="blank -t 2764 --socket erased.bin --log log.jsonl"
output[log]=log.jsonl kind[log]=append
command[map]="read -t 2764 --socket part.bin --map maps out.bin"
output[map]=maps/001-read.png kind[map]=whole
command[trace]="blank -t 2764 --socket erased.bin --trace trace.txt"
output[trace]=trace.txt kind[trace]=stream
command[listing]="list -t 2764 --socket part.bin --printer paper.txt"
output[listing]=paper.txt kind[listing]=append
command[chart]="report log.jsonl --chart chart.png"
output[chart]=chart.png kind[chart]=whole

# What each job's directory holds before it runs.
setup() {
  local job=$1 dir=$2
  mkdir -p "$dir"
  head -c 8192 /dev/urandom >"$dir/old-data"
  head -c 8192 /dev/urandom >"$dir/part.bin"
  head -c 8192 /dev/zero | tr '\0' '\377' >"$dir/erased.bin"
  case $job in
    read | menu-save) cp "$dir/old-data" "$dir/out.bin" ;;
    convert) cp "$dir/old-data" "$dir/out.hex" ;;
    program)
      cp "$dir/part.bin" "$dir/image.bin"
      cp "$dir/erased.bin" "$dir/part.bin"
      ;;
    log) echo '{"sequence":1,"an":"older record"}' >"$dir/log.jsonl" ;;
    map)
      mkdir "$dir/maps"
      cp "$dir/old-data" "$dir/maps/001-read.png"
      ;;
    trace) printf 'OUT 317 06\nIN 318 FF\n' >"$dir/trace.txt" ;;
    listing) printf 'an older listing\r\n' >"$dir/paper.txt" ;;
    chart)
      printf '%s\n' '{"sequence":1,"key":"p","operation":"Copy MEMORY to EPROM","type":"2764","outcome":"ok","pulses":{"bytes":[8192,0,0,0,0,0,0,0,0,0,0,0,0,0,1],"failed":0,"most":[{"address":16,"pulses":15}]},"pass":"programming"}' >"$dir/log.jsonl"
      cp "$dir/old-data" "$dir/chart.png"
      ;;
  esac
  printf 's1m jout.bin<Enter>' >"$dir/save.keys"
  rm -f "$dir/old-data"
}

# Runs a job in DIR, with strace's arguments (none: no fault); the status goes to DIR.status,
# the output and messages to DIR.out.
#
# strace counts the K-th call in each thread apart: where the log and the maps are written by a
# thread of their own, the main thread's K-th write fails too, and that may be the very message
# about the lost output, on standard error, which no full disk would have failed. Such a
# message was told, and goes to DIR.out as the program wrote it.
run_job() {
  local job=$1 dir=$2
  shift 2
  local status=0
  # shellcheck disable=SC2086
  (cd "$dir" && if [ $# -gt 0 ]; then
    strace -f -qq --seccomp-bpf -s 1000 -o "$dir.strace" "$@" -- "$eprom" ${command[$job]}
  else
    "$eprom" ${command[$job]}
  fi) </dev/null >"$dir.out" 2>&1 || status=$?
  if [ $# -gt 0 ]; then
    sed -n 's/^[0-9]* *write(2, "\(eprom: .*\)\\n", [0-9]*) = -1 .*(INJECTED)$/\1/p' \
      "$dir.strace" >>"$dir.out"
    rm -f "$dir.strace"
  fi
  echo "$status" >"$dir.status"
}

# The names a directory holds, hidden ones too.
names() { (cd "$1" && find . | LC_ALL=C sort); }

# How many calls of the system call the job makes when nothing fails.
count_calls() {
  local job=$1 syscall=$2 dir="$work/$1-count"
  rm -rf "$dir"
  setup "$job" "$dir"
  # shellcheck disable=SC2086
  (cd "$dir" && strace -f -qq --seccomp-bpf -o "$dir.calls" -e trace="$syscall" -- \
    "$eprom" ${command[$job]}) </dev/null >/dev/null 2>&1 || true
  grep -c '(' "$dir.calls" || true
}

# The K to fail, given the number of calls.
which_calls() {
  local n=$1
  if [ "$n" -le "$most_runs" ]; then
    seq 1 "$n"
  else
    local early=$((most_runs / 2)) spread=$((most_runs / 3)) late=$((most_runs / 6))
    {
      seq 1 "$early"
      for ((i = 1; i <= spread; i++)); do echo $((early + (n - early - late) * i / (spread + 1))); done
      seq $((n - late + 1)) "$n"
    } | sort -nu
  fi
}

# What the log holds beyond OLD: nothing (old), one whole record (new), part of one, or OLD
# itself no longer whole (damaged).
log_tail() {
  local old=$1 now=$2 size tail
  size=$(stat -c %s "$old")
  cmp -s -n "$size" "$old" "$now" || { echo damaged; return; }
  [ "$(stat -c %s "$now")" -gt "$size" ] || { echo old; return; }
  tail=$(tail -c +$((size + 1)) "$now"; echo x)
  tail=${tail%x}
  if [ "${tail%$'\n'}" = "${tail%%$'\n'*}" ] && [ "${tail: -1}" = $'\n' ] &&
    [[ $tail == '{"sequence":1,'*$'}\n' ]]; then
    echo new
  else
    echo partial
  fi
}

# What the file holds now: old, new, partial (cut short, for append and stream) or damaged.
file_state() {
  local job=$1 dir=$2 before=$3 reference=$4 file="$2/${output[$1]}"
  [ -e "$file" ] || { [ -e "$before" ] && echo missing || echo old; return; }
  case ${kind[$job]} in
    whole)
      if cmp -s "$file" "$reference"; then echo new
      elif [ -e "$before" ] && cmp -s "$file" "$before"; then echo old
      else echo damaged; fi
      ;;
    append)
      if [ "$job" = log ]; then log_tail "$before" "$file"; return; fi
      if cmp -s "$file" "$reference"; then echo new
      elif cmp -s "$file" "$before"; then echo old
      elif cmp -s -n "$(stat -c %s "$before")" "$file" "$before"; then echo partial
      else echo damaged; fi
      ;;
    stream)
      if cmp -s "$file" "$reference"; then echo new
      elif cmp -s "$file" "$before"; then echo old
      else echo partial; fi
      ;;
  esac
}

# Did the run say something went wrong, with a status that says so? The menu says it on its
# screen, with the status of every run its script takes to its end (3).
told() {
  local job=$1 dir=$2 status=$3
  [ "$status" != 0 ] && grep -q '^eprom: \|error while loading shared libraries' "$dir.out" && return 0
  [ "$job" = menu-save ] && [ -e "$dir/screen.txt" ] && grep -q 'Write error' "$dir/screen.txt"
}

# A message about a lost output names the file, or the file of the job that failed first
# (the socket the part could not be read from); the menu's own message is the DOS one.
names_the_file() {
  local job=$1 dir=$2 word
  [ "$job" = menu-save ] && grep -q 'Write error' "$dir/screen.txt" 2>/dev/null && return 0
  for word in ${command[$job]} "${output[$job]}"; do
    case $word in *.* | */*) grep -qF "$word" "$dir.out" && return 0 ;; esac
  done
  return 1
}

# Every call of one job, each failed in turn with each errno: a line of the table in
# $work/JOB.table, the runs that went wrong in $work/JOB.failures.
fail_calls_of() {
  local job=$1 ref="$work/$1-reference" before="$work/$1-before/${output[$1]}"
  setup "$job" "$ref"
  cp -a "$ref" "$work/$job-before"
  run_job "$job" "$ref"
  local ref_status ref_names
  ref_status=$(cat "$ref.status")
  [ "$ref_status" = 0 ] || [ "$job" = menu-save ] ||
    { echo "faults.sh: $job fails without a fault: $(cat "$ref.out")" >>"$work/$job.failures"; return; }
  ref_names=$(names "$ref")
  local call syscall n k err dir status state outcome runs summary
  local -A tally
  for call in "${calls[@]}"; do
    tally=()
    runs=0
    summary=""
    for syscall in ${syscalls[$call]}; do
      n=$(count_calls "$job" "$syscall")
      [ "$n" -gt 0 ] || continue
      [ "$n" -gt "$most_runs" ] && summary+=" ($syscall: $(which_calls "$n" | wc -l) of $n calls)"
      for k in $(which_calls "$n"); do
        for err in "${errnos[@]}"; do
          dir="$work/$job-run"
          rm -rf "$dir"
          cp -a "$work/$job-before" "$dir"
          run_job "$job" "$dir" -e trace="$syscall" -e inject="$syscall:error=$err:when=$k"
          status=$(cat "$dir.status")
          state=$(file_state "$job" "$dir" "$before" "$ref/${output[$job]}")
          if [ "$status" = "$ref_status" ] && [ "$state" = new ] && ! told "$job" "$dir" "$status"; then
            outcome="written"
          elif told "$job" "$dir" "$status"; then
            case $state in
              old) outcome="failed, told, old data whole" ;;
              new) outcome="told, new data whole" ;;
              partial) outcome="told, cut short" ;;
              *) outcome="DAMAGED ($state)" ;;
            esac
            if grep -q 'error while loading shared libraries' "$dir.out"; then
              outcome="did not start, told"
            elif [ "$state" != new ] && ! names_the_file "$job" "$dir"; then
              outcome="UNNAMED ($state): told without naming ${output[$job]}"
            fi
          else
            outcome="SILENT LOSS (status $status, file $state)"
          fi
          # The next run, with nothing failing, must do the job and leave nothing behind.
          cp "$dir.out" "$dir.fault.out"
          run_job "$job" "$dir"
          if [ "$(cat "$dir.status")" != "$ref_status" ]; then
            outcome="$outcome; NEXT RUN FAILED"
          elif [ "$(names "$dir")" != "$ref_names" ]; then
            outcome="$outcome; LEFT BEHIND: $(diff <(names "$dir") <(echo "$ref_names") | grep '^<' | tr '\n' ' ')"
          fi
          case $outcome in
            *DAMAGED* | *SILENT* | *UNNAMED* | *FAILED* | *LEFT*)
              {
                echo "faults.sh: $job, $syscall call $k failing with $err: $outcome"
                sed 's/^/    /' "$dir.fault.out"
              } >>"$work/$job.failures"
              ;;
          esac
          tally[$outcome]=$((${tally[$outcome]:-0} + 1))
          runs=$((runs + 1))
        done
      done
    done
    local said=""
    for outcome in "${!tally[@]}"; do said+="${said:+, }${tally[$outcome]} $outcome"; done
    printf '%-10s %-10s %5d  %s\n' "$job" "$call" "$runs" "${said:-no such call}$summary" >>"$work/$job.table"
  done
}

# The jobs run side by side, each in directories of its own.
for job in "${jobs[@]}"; do
  : >"$work/$job.table"
  : >"$work/$job.failures"
  fail_calls_of "$job" &
done
wait
printf '%-10s %-10s %5s  %s\n' job call runs 'what the runs did'
failures=0
for job in "${jobs[@]}"; do
  cat "$work/$job.table"
  if [ -s "$work/$job.failures" ]; then
    cat "$work/$job.failures" >&2
    failures=$((failures + $(grep -c '^faults.sh' "$work/$job.failures")))
  fi
done
if [ "$failures" -gt 0 ]; then
  echo "faults.sh: $failures runs lost or damaged data, or left files behind" >&2
  exit 1
fi
echo "faults.sh: no run lost data without a word"
