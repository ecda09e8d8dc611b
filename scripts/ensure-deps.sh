#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are present.
# As root they are installed with apt-get; otherwise the missing ones are named. Further
# packages a script needs (the fuzz target's clang) can be named as arguments.
set -euo pipefail

packages=(g++ cmake make libncurses-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  nlohmann-json3-dev tmux srecord binutils strace dpkg-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
