#!/usr/bin/env bash
# quorfel-run --patch on each fixture in a folder: NAME.pd must give exactly
# the exit status, standard output and standard error in NAME.expected, or
# in NAME.expected-FLOATSIZE where the host's precision shows.
# Usage: patch_run_test.sh QUORFEL_RUN FIXTURE_DIR FLOATSIZE
set -uo pipefail
run=$1 dir=$2 floatsize=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"
cd "$dir"
for patch in *.pd; do
  expected=${patch%.pd}.expected
  [ -f "$expected" ] || expected+=-$floatsize
  "$run" --patch "$patch" >"$tmp/out" 2>"$tmp/err"
  status=$?
  { echo "status $status"; echo "stdout:"; cat "$tmp/out"; echo "stderr:"; cat "$tmp/err"; } >"$tmp/got"
  if ! diff -u "$expected" "$tmp/got"; then
    fail "$patch"
  fi
done
"$run" --patch "$tmp/missing.pd" >"$tmp/out" 2>"$tmp/err"
status=$?
if [ $status -ne 2 ] || [ "$(cat "$tmp/err")" != "quorfel-run: $tmp/missing.pd: cannot open: No such file or directory" ]; then
  fail "a missing patch gave status $status and [$(cat "$tmp/err")]"
fi
finish "patches: ok"
