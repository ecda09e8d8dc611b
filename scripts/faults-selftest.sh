#!/usr/bin/env bash
# The fault harness must fail where a program loses what it should write. It is run against
# two broken programs, made here as wrappers of the real one: one that writes nothing and
# exits 0, one that leaves a stray file behind after every good run. Each must fail the
# harness, for its own fault; this script fails otherwise.
#   scripts/faults-selftest.sh [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
eprom=$(realpath "${1:-build/eprom}")
dir=$(mktemp -d /tmp/eprom-faults-selftest-XXXXXX)
trap 'rm -rf "$dir"' EXIT

# The command table's listing still comes from the real program: the harness is to find the
# fault in the runs, not in the listing.
cat >"$dir/writes-nothing" <<WRAPPER
#!/bin/sh
[ "\$1" = help ] && exec "$eprom" "\$@"
exit 0
WRAPPER
cat >"$dir/leaves-a-file" <<WRAPPER
#!/bin/sh
[ "\$1" = help ] && exec "$eprom" "\$@"
"$eprom" "\$@"
status=\$?
# A good run: done (0), or the menu at the end of its key script (3).
case \$status in 0 | 3) : >".eprom~stray\$\$" ;; esac
exit \$status
WRAPPER
chmod +x "$dir/writes-nothing" "$dir/leaves-a-file"

failed=0
for case in "writes-nothing:left .* as it was" "leaves-a-file:files that are no output|LEFT BEHIND"; do
  name=${case%%:*} expected=${case#*:}
  status=0
  scripts/faults.sh --quick "$dir/$name" >"$dir/$name.log" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    echo "faults-selftest: the harness passed a program that $name:" >&2
    sed 's/^/    /' "$dir/$name.log" >&2
    failed=1
  elif ! grep -Eq "$expected" "$dir/$name.log"; then
    echo "faults-selftest: the harness failed on $name, but not for its fault ($expected):" >&2
    sed 's/^/    /' "$dir/$name.log" >&2
    failed=1
  else
    echo "faults-selftest: $name fails the harness (status $status):"
    grep -E "$expected" "$dir/$name.log" | head -3 | sed 's/^/    /'
  fi
done
exit "$failed"
