#!/usr/bin/env bash
# Makes the README's report chart with the program itself: a batch of eight simulated 27256s
# programmed from one image, one command each, into one log. The batch is weak at the same
# cells (0x1200-0x12FF need more pulses in most parts), a few parts are slower throughout, and
# one has a cell at 0x6A00 that never programs.
#   scripts/report-chart.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
eprom="$(pwd)/${1:-build}/eprom"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

LC_ALL=C awk 'BEGIN { srand(20); for (i = 0; i < 32768; i++) printf "%c", int(rand() * 256) }' \
  >"$work/image.bin"
parts=(
  "27256,slow=0x1200-0x12FF:0x300"
  "27256,slow=0x1200-0x12FF:0x600,slow=0x4A10:0x1400"
  "27256,pulse=0x200,slow=0x1200-0x12FF:0x800"
  "27256"
  "27256,slow=0x1200-0x12FF:0x400,dead=0x6A00"
  "27256,pulse=0x180,slow=0x1240-0x125F:0x2000"
  "27256,slow=0x1200-0x12FF:0x500,slow=0x4A10:0x900"
)
for i in "${!parts[@]}"; do
  "$eprom" program -t 27256 --socket "$work/part$i.bin" --chip "${parts[$i]}" \
    "$work/image.bin" --log "$work/batch.log" -q 2>/dev/null || true
done
"$eprom" report "$work/batch.log" --chart docs/report-chart.png
