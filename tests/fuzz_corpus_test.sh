#!/usr/bin/env bash
# The fuzzer's seeds in fuzz/corpus/ are the ones the case table makes: a row
# added to tests/cases.tsv without scripts/fuzz-corpus leaves the fuzzer
# starting without it.
# Usage: fuzz_corpus_test.sh MAKE_CORPUS CASES.tsv CORPUS_DIR
set -euo pipefail
make_corpus=$1 cases=$2 corpus=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$make_corpus" "$cases" "$tmp"
missing=$(comm -23 <(ls "$tmp" | sort) <(ls "$corpus" | grep '^case-' | sort) | wc -l)
stale=$(comm -13 <(ls "$tmp" | sort) <(ls "$corpus" | grep '^case-' | sort) | wc -l)
if ((missing || stale)); then
  echo "FAIL: fuzz/corpus lacks $missing seeds of the table and keeps $stale it no longer makes;" \
    "run scripts/fuzz-corpus and commit the result"
  exit 1
fi
echo "fuzz/corpus: $(ls "$tmp" | wc -l) seeds, as the table makes them"
