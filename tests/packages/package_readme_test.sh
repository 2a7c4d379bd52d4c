#!/usr/bin/env bash
# The users' README made for each system's archive, and for an archive of
# several systems, holds what those systems' users need and nothing of the
# others (readme_systems_check.sh), with the table of folders where hosts
# look that README.md has.
# Usage: package_readme_test.sh SOURCE_DIR
set -uo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
version=$(sed -n 's/^project(quorfel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
. "$(dirname "$0")/../test_helper.sh"
for builds in "Linux:amd64:32;Linux:arm64:32;Linux:armv7:32;Linux:amd64:64" \
  "Windows:i386:32;Windows:amd64:32;Windows:amd64:64" "Darwin:fat:32;Darwin:fat:64" \
  "Linux:amd64:32;Darwin:fat:32" "Windows:amd64:32;Linux:arm64:64;Darwin:fat:64"; do
  systems=$(tr ';' '\n' <<<"$builds" | cut -d: -f1 | sort -u | paste -sd ' ')
  readme=$tmp/${systems// /-}.md
  cmake -DQUORFEL_VERSION="$version" -DQUORFEL_SOURCE_DIR="$src" -DQUORFEL_README="$readme" \
    -DQUORFEL_BUILDS="$builds" -P "$src/cmake/QuorfelUserReadme.cmake" || { fail "no users' README for $builds"; continue; }
  # shellcheck disable=SC2086
  bash "$src/tests/packages/readme_systems_check.sh" "$readme" $systems || fail "the users' README for $builds"
done
# The table of folders where hosts look is the one README.md shows.
folders() { awk '/^\| system \| for you alone \|/ { inside = 1 } inside && !/^\|/ { exit } inside' "$1"; }
[ "$(folders "$tmp/Darwin-Linux-Windows.md")" = "$(folders "$src/README.md")" ] || {
  fail "the users' README's folders differ from README.md's:"
  diff <(folders "$src/README.md") <(folders "$tmp/Darwin-Linux-Windows.md")
}
finish "package READMEs: each for its own systems"
