#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are present.
# As root they are installed with apt-get; otherwise the missing ones are named. Further
# packages a script needs (the fuzz target's clang) can be named as arguments; --i386 adds the
# 32-bit x86 compilers and libraries of the i386 build (make i386), as multiarch packages.
set -euo pipefail

i386=false
extra=()
for arg in "$@"; do
  if [ "$arg" = --i386 ]; then i386=true; else extra+=("$arg"); fi
done
packages=(g++ cmake make ccache file libncurses-dev zlib1g-dev libgtest-dev libgmock-dev
  libbenchmark-dev libpng-dev nlohmann-json3-dev libexpat1-dev nettle-dev tmux srecord binutils
  strace dpkg-dev ${extra[@]+"${extra[@]}"})
if $i386; then
  packages+=(g++-multilib libncurses-dev:i386 zlib1g-dev:i386 libgtest-dev:i386
    libgmock-dev:i386 libbenchmark-dev:i386 libpng-dev:i386 libexpat1-dev:i386 nettle-dev:i386)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if $i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  if $i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "First add the architecture: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  fi
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
