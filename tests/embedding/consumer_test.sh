#!/usr/bin/env bash
# Another CMake project takes quorfel in by add_subdirectory or FetchContent
# (HOW), builds quorfel::static and links it into its C program, which runs.
# usage: consumer_test.sh HOW SOURCE_DIR FLOATSIZE
set -uo pipefail
how=$1 src=$2 floatsize=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! cmake -S "$src/tests/embedding" -B "$tmp" -G Ninja -DQUORFEL_GET="$how" -DQUORFEL_SOURCE_DIR="$src" \
  -DPD_FLOATSIZE="$floatsize" >"$tmp.log" 2>&1 || ! cmake --build "$tmp" >>"$tmp.log" 2>&1; then
  cat "$tmp.log"
  rm -f "$tmp.log"
  echo "FAIL: the project that takes quorfel in by $how does not build"
  exit 1
fi
rm -f "$tmp.log"
linked=$(ninja -C "$tmp" -t targets all | sed -n 's/.*: \([A-Z_]*LINKER__[a-z_]*\)_[A-Za-z]*$/\1/p' | sort -u | paste -sd ' ')
[ "$linked" = "C_EXECUTABLE_LINKER__c_host C_STATIC_LIBRARY_LINKER__quorfel_static" ] ||
  { echo "FAIL: taken in by $how, the build links: $linked"; exit 1; }
got=$("$tmp/c_host" '%s.wav' -s kick 7 | paste -sd ' ')
[ "$got" = "kick.wav 7.wav" ] || { echo "FAIL: taken in by $how, the box sent: $got"; exit 1; }
echo "taken in by $how: quorfel::static links into a C program"
