#!/usr/bin/env bash
# quorfel-run --patch on cut and damaged copies of a patch: each run must end
# with status 0, 1 with a box that couldn't create or a connection refused, or 2 and one error line
# naming the file and a line, and never with a signal.  The damage is the same on every run (fixed seed).
# Usage: patch_garbage_test.sh QUORFEL_RUN PATCH
set -uo pipefail
run=$1 patch=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"
size=$(wc -c <"$patch")
RANDOM=2026

check() { # file description
  "$run" --patch "$1" >/dev/null 2>"$tmp/err"
  local status=$?
  if [ $status -eq 2 ]; then
    if [ "$(wc -l <"$tmp/err")" -ne 1 ] || ! grep -qE "^quorfel-run: $1:[0-9]+: " "$tmp/err"; then
      fail "$2: status 2 with [$(head -c 300 "$tmp/err")]"
    fi
  elif [ $status -eq 1 ]; then
    grep -qE " \.\.\. couldn't create$|^quorfel-run: $1:[0-9]+: cannot connect " "$tmp/err" ||
      fail "$2: status 1 with no box that couldn't create and no connection refused"
  elif [ $status -ne 0 ]; then
    fail "$2: status $status"
  fi
}

for ((i = 0; i < 60; i++)); do
  n=$(( size * i / 60 + RANDOM % 7 ))
  head -c "$n" "$patch" >"$tmp/cut.pd"
  check "$tmp/cut.pd" "cut at byte $n"
done

bytes=('\x00' ';' ',' '\\' '#' 'N' 'X' ' ' '\n' '9' '-' '.' '$' '\xff' '\x1b')
for ((i = 0; i < 120; i++)); do
  cp "$patch" "$tmp/damaged.pd"
  what=""
  for ((e = 0; e < 1 + RANDOM % 6; e++)); do
    at=$(( (RANDOM * 32768 + RANDOM) % size ))
    byte=${bytes[RANDOM % ${#bytes[@]}]}
    keep=$(( RANDOM % 3 ))  # 0: replace a byte, 1: insert one, 2: delete a run
    { head -c "$at" "$tmp/damaged.pd"
      [ $keep -lt 2 ] && printf "$byte"
      tail -c +$(( at + 1 + (keep == 0) + (keep == 2) * (RANDOM % 40) )) "$tmp/damaged.pd"
    } >"$tmp/next.pd"
    mv "$tmp/next.pd" "$tmp/damaged.pd"
    what+=" $keep@$at"
  done
  check "$tmp/damaged.pd" "damage$what"
done
finish "damaged patches: ok"
