#!/bin/bash
# Instructions a byte of a headless command: `program -q -t 27512` of a 64 KB image into an
# erased part, then `read -q -t 27512` of it back, each once under callgrind (virtual time,
# the whole process, every thread). The count is the same on every run, so two builds compare
# on a loaded machine as well as on an idle one.
#
#   scripts/bench-instructions.sh [EPROM]      # default build/eprom
set -euo pipefail

eprom=$(realpath "${1:-build/eprom}")
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/eprom-instructions-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(1).randbytes(0x10000))' \
  >image.bin

instructions() {  # COMMAND ARGS...: the instructions the whole process ran
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$eprom" "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

program=$(instructions program -q -t 27512 --socket socket.bin image.bin)
read=$(instructions read -q -t 27512 --socket socket.bin back.bin)
cmp -s image.bin back.bin || { echo "the part read back differs from the image" >&2; exit 1; }
for pass in program read; do
  count=${!pass}
  printf '%-8s %12d instructions  %6d a byte\n' "$pass" "$count" $((count / 0x10000))
done
