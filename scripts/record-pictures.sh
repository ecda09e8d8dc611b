#!/usr/bin/env bash
# Makes the README's pictures of the record's map with the program itself: a simulated 2764
# that is weak (cells need more pulse time the further up they lie, some a great deal more,
# and one never programs), and the colour scale (bands of cells that need 1 to 15 pulses).
#   scripts/record-pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
eprom="$(pwd)/${1:-build}/eprom"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Settings that make a cell need exactly n Intelligent pulses: just over the first n-1.
settings() {
  awk -v mode="$1" 'BEGIN {
    split("324 648 1296 2592 5184 10368 20736 20736 20736 20736 20736 20736 20736 20736 20736", w, " ")
    sum[1] = 0; for (i = 1; i <= 15; i++) sum[i + 1] = sum[i] + w[i]
    out = "2764"
    if (mode == "weak") {
      srand(7)
      for (a = 0; a < 8192; a += 64) {
        n = 1 + int(3 * a / 8192)
        if (n > 1) out = out sprintf(",slow=0x%04X-0x%04X:0x%X", a, a + 63, sum[n] + 1)
      }
      for (i = 0; i < 260; i++) {
        n = 4 + int(rand() * 12)
        out = out sprintf(",slow=0x%04X:0x%X", int(rand() * 8192), sum[n] + 1)
      }
      out = out ",dead=0x1A37"
    } else {
      for (row = 0; row < 32; row++)
        for (k = 1; k < 15; k++)
          out = out sprintf(",slow=0x%04X-0x%04X:0x%X", row * 256 + int(k * 256 / 15),
                            row * 256 + int((k + 1) * 256 / 15) - 1, sum[k + 1] + 1)
    }
    print out
  }'
}

printf 'p<Enter><Enter> q' > "$work/keys"
for picture in weak scale; do
  (cd "$work" && "$eprom" --keys keys --chip "$(settings "$picture")" --map "$picture")
done
cp "$work"/weak/*-001-programming.png docs/record-map.png
cp "$work"/scale/*-001-programming.png docs/record-scale.png
