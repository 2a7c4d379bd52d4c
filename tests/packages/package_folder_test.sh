#!/usr/bin/env bash
# scripts/package writes only into a folder of its own: one holding anything
# else stops it with status 2 and is left as it was, while a new folder, or
# one holding only its earlier output, receives the archives.
# Builds one platform alone (into scripts/package's build trees).
# Usage: package_folder_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
platform=$("$root/scripts/package" --platforms | head -n 1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"
package() { PACKAGE_DIR=$1 "$root/scripts/package" "$platform" >"$tmp/log" 2>&1; }
# Every file under a folder with its checksum.
contents() { (cd "$1" && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }

mkdir -p "$tmp/downloads/photos"
echo notes >"$tmp/downloads/notes.txt"
echo photo >"$tmp/downloads/photos/a.jpg"
echo hidden >"$tmp/downloads/.config"
before=$(contents "$tmp/downloads")
package "$tmp/downloads"
status=$?
[ $status -eq 2 ] || fail "a folder of other files: status $status, not 2"
grep -q "holds files it did not write" "$tmp/log" && grep -qx "  notes.txt" "$tmp/log" ||
  fail "a folder of other files: no clear message:"$'\n'"$(cat "$tmp/log")"
[ "$(contents "$tmp/downloads")" = "$before" ] || fail "a folder of other files was changed"

package "$tmp/new/dist" || fail "a new folder: status $?:"$'\n'"$(tail -n 5 "$tmp/log")"
first=$(ls -1 "$tmp/new/dist")
[ -n "$first" ] || fail "a new folder received nothing"
package "$tmp/new/dist" || fail "a folder of its own earlier output: status $?"
[ "$(ls -1 "$tmp/new/dist")" = "$first" ] || fail "a second run left"$'\n'"$(ls -1 "$tmp/new/dist")"

echo mine >"$tmp/new/dist/mine.txt"
before=$(contents "$tmp/new/dist")
package "$tmp/new/dist"
status=$?
[ $status -eq 2 ] || fail "its own output beside another file: status $status, not 2"
[ "$(contents "$tmp/new/dist")" = "$before" ] || fail "its own output beside another file was changed"

finish "package folder: ok"
