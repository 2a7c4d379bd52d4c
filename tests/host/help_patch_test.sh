#!/usr/bin/env bash
# Runs the help patch in the stand-in host: it must print exactly what
# help_patch.expected holds, every result printed must be one the patch's
# comments state, and its META subpatch must carry the package's fields.
# Usage: help_patch_test.sh QUORFEL_RUN HELP_PATCH EXPECTED VERSION
set -uo pipefail
run=$1 help=$2 expected=$3 version=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"

"$run" --patch "$help" >"$tmp/out" 2>"$tmp/err"
status=$?
{ echo "status $status"; echo "stdout:"; cat "$tmp/out"; echo "stderr:"; cat "$tmp/err"; } >"$tmp/got"
diff -u "$expected" "$tmp/got" || fail "the help patch's output differs"

# The words of the top canvas's comments, with trailing punctuation and the
# escaped commas dropped.
awk '/^#N canvas/ { depth++ } depth == 1 && /^#X text / { print } /^#X restore/ { depth-- }' "$help" |
  sed -e 's/^#X text [-0-9]* [-0-9]* //' -e 's/, f [0-9]*;$//' -e 's/;$//' -e 's/\\,//g' >"$tmp/comments"
tr ' ' '\n' <"$tmp/comments" | sed 's/[.,:]$//' | grep -v '^$' | sort -u >"$tmp/words"
while IFS= read -r line; do
  value=${line#*: symbol }
  if [ -z "$value" ]; then
    grep -q 'the empty symbol' "$tmp/comments" || fail "the comments never say a box sends the empty symbol"
  elif ! grep -qxF -- "$value" "$tmp/words"; then
    fail "printed '$value', which no comment states"
  fi
done <"$tmp/out"
while IFS= read -r line; do
  case $line in
    *"no method for"*) grep -q 'no method' "$tmp/comments" || fail "stderr [$line] is not stated" ;;
    *) fail "unexpected on stderr: [$line]" ;;
  esac
done <"$tmp/err"

awk '/^#N canvas .* META 0;$/ { inside = 1; next } /^#X restore .* pd META;$/ { inside = 0 }
     inside && /^#X text / { sub(/^#X text [-0-9]* [-0-9]* /, ""); sub(/;$/, ""); print }' "$help" >"$tmp/meta"
for field in DESCRIPTION KEYWORDS LICENSE VERSION AUTHOR INLET_0 OUTLET_0; do
  n=$(grep -c "^$field " "$tmp/meta")
  [ "$n" -eq 1 ] || fail "META holds $field $n times"
done
grep -qx "VERSION $version" "$tmp/meta" || fail "META VERSION is not $version"
grep -qx "LICENSE BSD-3-Clause" "$tmp/meta" || fail "META LICENSE is not BSD-3-Clause"
finish "help patch: ok"
