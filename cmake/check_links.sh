#!/bin/bash
# Run by the build after the libraries: fails when a layer's or room's library calls a function
# (or uses an object) that only a library its line in cmake/layers.txt does not name defines.
# The include check sees what a source names; this sees what its code needs, an inline function
# of an allowed header that calls into a room the caller may not use included. A static archive
# is never linked on its own, so the linker would not tell: each archive's undefined symbols are
# looked up in the archives it may use, as linking it alone against them would.
#   check_links.sh NM LAYERS STAMP UNIT=ARCHIVE...
# A symbol no archive of the program defines (the C and C++ libraries, ncurses, ...) is not the
# table's business.
set -euo pipefail
nm_tool=$1 layers=$2 stamp=$3
shift 3

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
for pair in "$@"; do
  unit=${pair%%=*} archive=${pair#*=}
  # -P: one "name type ..." line a symbol; archive members head their lines with "file[obj]:".
  "$nm_tool" -P -g "$archive" | awk -v unit="$unit" 'NF >= 2 && $1 !~ /:$/ { print unit, $1, $2 }'
done >"$listing"

faults=$(awk '
  FNR == NR {
    if ($0 ~ /^[a-z_\/]+:/) {
      layer = $1; sub(/:$/, "", layer)
      for (i = 2; i <= NF; i++) allowed[layer, $i] = 1
    }
    next
  }
  $3 == "U" { needs[$1, $2] = 1; next }
  $3 ~ /^[TDBRWVuiGS]$/ { defines[$1, $2] = 1; definers[$2] = definers[$2] " " $1 }
  END {
    for (key in needs) {
      split(key, part, SUBSEP)
      unit = part[1]; symbol = part[2]
      if ((unit, symbol) in defines || !(symbol in definers)) continue
      n = split(definers[symbol], from, " ")
      found = 0
      for (i = 1; i <= n; i++) if ((unit, from[i]) in allowed) found = 1
      if (!found) print unit " needs " symbol " from" definers[symbol]
    }
  }' "$layers" "$listing" | sort)

if [[ -n $faults ]]; then
  echo "Libraries that need what cmake/layers.txt does not let them use:" >&2
  if command -v c++filt >/dev/null; then c++filt <<<"$faults"; else echo "$faults"; fi |
    sed 's/^/  /' >&2
  exit 1
fi
touch "$stamp"
