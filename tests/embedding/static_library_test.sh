#!/usr/bin/env bash
# libquorfel.a as a host that links its objects in takes it: its only global
# names are quorfel_setup and names inside namespace quorfel (everything
# shares one namespace once linked into one program), and a program in C
# links it with the C compiler alone, no C++ runtime, and runs it.
# usage: static_library_test.sh CC NM ARCHIVE SOURCE_DIR FLOATSIZE
set -uo pipefail
cc=$1 nm=$2 archive=$3 src=$4 floatsize=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"

# Mangled names inside namespace quorfel, whatever they are (functions,
# variables, a function's static data, guards and tables).
globals=$("$nm" -g --defined-only "$archive" | awk 'NF == 3 { print $3 }')
grep -qx quorfel_setup <<<"$globals" || fail "quorfel_setup is not defined"
others=$(grep -vx quorfel_setup <<<"$globals" | grep -vE '^_Z(Z|GVZ|T[VITSHW])?N[KVRO]*7quorfel')
[ -z "$others" ] || fail "global names outside namespace quorfel: $(echo $others)"

if "$cc" -std=c99 -Wall -Werror -DPD_FLOATSIZE="$floatsize" -I"$src/include" \
  "$src/tests/embedding/c_host.c" "$archive" -o "$tmp/c_host" 2>"$tmp/link.log"; then
  got=$("$tmp/c_host" 'file.%d' 1 2 3 -s kick 2.5 | paste -sd ' ')
  [ "$got" = "file.1 file.2 file.3 file.kick file.2" ] || fail "the C host's box sent: $got"
else
  fail "a C program does not link libquorfel.a with $cc alone: $(head -5 "$tmp/link.log")"
fi

finish
echo "libquorfel.a: global names quorfel_setup and quorfel::..., linked by $cc alone"
