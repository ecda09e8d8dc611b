#!/bin/bash
# What the menu writes to an 80x25 terminal (tmux, TERM=tmux-256color) during one real-time
# pass over a 27512: from the key that starts it to the main menu drawn again.
#
#   scripts/terminal-bytes.sh [--binary PATH] [program|read]...
#
# Prints one line a pass: its name, the bytes written, and the seconds it took. The program
# pass writes the empty buffer (0x00 everywhere) from address 0; the read pass reads it back.
set -euo pipefail

binary="$(dirname "$0")/../build/eprom"
if [ "${1:-}" = "--binary" ]; then
  binary=$2
  shift 2
fi
passes=("$@")
[ ${#passes[@]} -gt 0 ] || passes=(program read)
binary=$(realpath "$binary")
command -v tmux >/dev/null || { echo "terminal-bytes: needs tmux" >&2; exit 2; }

dir=$(mktemp -d)
socket="$dir/tmux"
t() { tmux -S "$socket" "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# Waits (up to $2 seconds) until the pane shows $1.
wait_for() {
  local tries=$(($2 * 10))
  for ((i = 0; i < tries; i++)); do
    if t capture-pane -p | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "terminal-bytes: \"$1\" did not show" >&2
  t capture-pane -p >&2
  exit 1
}

t -f /dev/null new-session -d -x 80 -y 25 -e TERM=tmux-256color \
  "cd '$dir' && '$binary' --realtime --socket part.bin; sleep 60"
wait_for "Enter selection" 10
t send-keys s
wait_for "Enter EPROM type" 10
t send-keys 7
wait_for "Type:27512" 10

for pass in "${passes[@]}"; do
  case "$pass" in
    program) keys=(p Enter) ;;
    read) keys=(m) ;;
    *) echo "terminal-bytes: no pass \"$pass\" (program or read)" >&2; exit 2 ;;
  esac
  out="$dir/$pass.out"
  : > "$out"
  t pipe-pane -o "cat >> '$out'"
  start=$(date +%s.%N)
  t send-keys "${keys[@]}"
  wait_for "into socket" 10
  t send-keys x
  sleep 0.2
  # The pass is under way once the install prompt has gone; it ends at the main menu.
  for ((i = 0; i < 6000; i++)); do
    screen=$(t capture-pane -p)
    if ! grep -qF "into socket" <<<"$screen" && grep -qF "Enter selection" <<<"$screen"; then break; fi
    sleep 0.05
  done
  sleep 0.5  # the last refresh reaches the pipe
  t pipe-pane
  end=$(date +%s.%N)
  printf '%s %d bytes %.1f s\n' "$pass" "$(stat -c %s "$out")" "$(echo "$end - $start" | bc)"
done
t send-keys q
