#!/usr/bin/env bash
# The FetchContent example of docs/embedding.md, as written, is a project's
# CMakeLists.txt: it takes quorfel from a clone of this repository (a
# file:// address, so no network) at the commit it names, builds, and its
# program, here the C host of tests/embedding, runs.  Exit status 77 (a
# skip) where the sources are no git repository of their own, or a shallow
# one without that commit.
# usage: fetchcontent_docs_test.sh SOURCE_DIR FLOATSIZE
set -uo pipefail
src=$1 floatsize=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/app"
awk '/^```/ { if (inside) { if (block ~ /FetchContent_Declare/) { printf "%s", block; exit } inside = 0 }
              else if ($0 == "```cmake") { inside = 1; block = "" } next }
     inside { block = block $0 "\n" }' "$src/docs/embedding.md" >"$tmp/app/CMakeLists.txt"
[ -s "$tmp/app/CMakeLists.txt" ] || { echo "FAIL: docs/embedding.md has no cmake block with FetchContent_Declare"; exit 1; }
commit=$(sed -n 's/.*GIT_TAG \([0-9a-f]\{40\}\).*/\1/p' "$tmp/app/CMakeLists.txt")
[ -n "$commit" ] || { echo "FAIL: the FetchContent example names no commit (GIT_TAG and 40 hex digits)"; exit 1; }
program=$(sed -n 's/^add_executable(\([A-Za-z_]*\) \([A-Za-z_]*\.c\))$/\1 \2/p' "$tmp/app/CMakeLists.txt")
[ -n "$program" ] || { echo "FAIL: the FetchContent example makes no program from one C file"; exit 1; }
read -r name source <<<"$program"
cp "$src/tests/embedding/c_host.c" "$tmp/app/$source"

# A copy of the sources inside another checkout (scripts/mutate's) is no
# repository of its own, though git finds the one around it.
top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)
if [ -z "$top" ] || [ "$(cd "$top" && pwd -P)" != "$(cd "$src" && pwd -P)" ]; then
  echo "skipped: $src is no git repository of its own"; exit 77
fi
if ! git -C "$src" cat-file -e "$commit^{commit}" 2>/dev/null; then
  if [ "$(git -C "$src" rev-parse --is-shallow-repository)" = true ]; then
    echo "skipped: this shallow clone lacks $commit"; exit 77
  fi
  echo "FAIL: the FetchContent example names $commit, which this repository has not"; exit 1
fi
git clone -q --bare "$src" "$tmp/quorfel.git" || { echo "FAIL: cannot clone $src"; exit 1; }
if ! cmake -S "$tmp/app" -B "$tmp/build" -G Ninja -DQUORFEL_GIT="file://$tmp/quorfel.git" \
  -DPD_FLOATSIZE="$floatsize" >"$tmp/log" 2>&1 || ! cmake --build "$tmp/build" >>"$tmp/log" 2>&1; then
  cat "$tmp/log"
  echo "FAIL: the FetchContent example does not build at $commit"
  exit 1
fi
got=$("$tmp/build/$name" 'file.%d' 7 -s kick | paste -sd ' ')
[ "$got" = "file.7 file.kick" ] || { echo "FAIL: the FetchContent example's program sent: $got"; exit 1; }
echo "the FetchContent example builds quorfel at ${commit:0:12} from a clone, and its program runs"
