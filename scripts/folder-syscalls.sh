#!/bin/bash
# What a big folder costs the whole program: the system calls (strace -c) and the time of one
# run that saves the buffer from the menu (j), and of one that opens the browser (d), in an
# empty folder and in folders of 10,000 files (names that fit 8+3, and half of them long).
#
#   scripts/folder-syscalls.sh [BUILD_DIR] [SCRATCH_PARENT]
#
# The folders are made under SCRATCH_PARENT (default: TMPDIR or /tmp) and removed afterwards.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
parent=${2:-${TMPDIR:-/tmp}}
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 2; }
work=$(mktemp -d "$parent/eprom-folders-XXXXXX")
trap 'rm -rf "$work"' EXIT

make_folder() {  # DIR COUNT LONG
  mkdir -p "$1"
  (cd "$1" && python3 - "$2" "$3" <<'EOF'
import os, sys
count, long_names = int(sys.argv[1]), sys.argv[2] == "1"
for i in range(count):
    name = f"firmware-dump-{i:05d}.bin" if long_names and i % 2 else f"R{i:05d}.BIN"
    os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644))
EOF
  )
}

printf 'jIMAGE.BIN<Enter>jIMAGE.BIN<Enter>q' >"$work/save.keys"
printf 'd<Esc>q' >"$work/browse.keys"

printf '%-8s %-14s %10s %10s %10s %10s %10s\n' run folder newfstatat getdents64 openat all seconds
for folder in "0 0" "10000 0" "10000 1"; do
  read -r count long <<<"$folder"
  dir="$work/f$count-$long"
  make_folder "$dir" "$count" "$long"
  for run in save browse; do
    (cd "$dir" && strace -f -c -o "$work/trace" "$build/eprom" --keys "$work/$run.keys")
    start=$(date +%s.%N)
    (cd "$dir" && "$build/eprom" --keys "$work/$run.keys")
    end=$(date +%s.%N)
    calls() { awk -v n="$1" '$NF == n { print $4 }' "$work/trace"; }
    total=$(awk '$NF == "total" { print $4 }' "$work/trace")
    label="$count"; [ "$long" = 1 ] && label="$count+long"
    printf '%-8s %-14s %10s %10s %10s %10s %10.3f\n' "$run" "$label" "$(calls newfstatat)" \
      "$(calls getdents64)" "$(calls openat)" "$total" "$(echo "$end - $start" | bc)"
  done
done
echo "(a save run saves twice: the first makes IMAGE.BIN, the second replaces it)"
