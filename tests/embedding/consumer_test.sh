#!/usr/bin/env bash
# Another CMake project takes quorfel in by add_subdirectory or FetchContent
# (HOW), builds quorfel::static and links it into its host program, in C and
# in C++, which runs.  With HEADER "own", the project names its own m_pd.h
# through PD_SOURCES_PATH: one that renames a host function, so that the
# programs link only if both they and the library were compiled from it.
# usage: consumer_test.sh HOW SOURCE_DIR FLOATSIZE [own]
set -uo pipefail
how=$1 src=$2 floatsize=$3 header=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" "$tmp.log"' EXIT
options=(-DQUORFEL_GET="$how" -DQUORFEL_SOURCE_DIR="$src" -DPD_FLOATSIZE="$floatsize")
if [ "$header" = own ]; then
  mkdir "$tmp/installed"
  printf '#define gensym installed_gensym\n#include "%s/include/m_pd.h"\n' "$src" >"$tmp/installed/m_pd.h"
  options+=(-DPD_SOURCES_PATH="$tmp/installed")
  how+=" with its own m_pd.h"
fi
if ! cmake -S "$src/tests/embedding" -B "$tmp/build" -G Ninja "${options[@]}" >"$tmp.log" 2>&1 ||
  ! cmake --build "$tmp/build" >>"$tmp.log" 2>&1; then
  cat "$tmp.log"
  echo "FAIL: the project that takes quorfel in by $how does not build"
  exit 1
fi
linked=$(ninja -C "$tmp/build" -t targets all | sed -n 's/.*: \([A-Z_]*LINKER__[a-z_-]*\)_[A-Za-z]*$/\1/p' |
  LC_ALL=C sort -u | paste -sd ' ')
[ "$linked" = "CXX_EXECUTABLE_LINKER__cpp_host C_EXECUTABLE_LINKER__c_host C_STATIC_LIBRARY_LINKER__quorfel-static" ] ||
  { echo "FAIL: taken in by $how, the build links: $linked"; exit 1; }
for host in c_host cpp_host; do
  got=$("$tmp/build/$host" '%s.wav' -s kick 7 | paste -sd ' ')
  [ "$got" = "kick.wav 7.wav" ] || { echo "FAIL: taken in by $how, $host's box sent: $got"; exit 1; }
done
if [ "$header" = own ]; then
  # Read whole before searching: grep -q would stop early and, under
  # pipefail, nm's broken pipe would fail the test whatever it found.
  symbols=$(nm "$tmp/build/c_host")
  grep -qw installed_gensym <<<"$symbols" || { echo "FAIL: c_host was not compiled from its own m_pd.h"; exit 1; }
fi
echo "taken in by $how: quorfel::static links into a C program and a C++ one"
