#!/usr/bin/env bash
# The users' README in an installed or unpacked quorfel/ folder lists in its
# table of files exactly the module files the folder holds, none of another
# archive or build.
# Usage: readme_files_check.sh FOLDER
set -uo pipefail
folder=$1
listed=$(awk '/^\| files \| for \|$/ { inside = 1; next } inside && !/^\|/ { exit } inside' "$folder/README.md" |
  grep -o '`quorfel\.[^`]*`' | tr -d '`' | LC_ALL=C sort)
held=$(cd "$folder" && find . -maxdepth 1 -type f -name 'quorfel.*' | sed 's|^\./||' | LC_ALL=C sort)
if [ "$listed" != "$held" ]; then
  echo "FAIL: $folder/README.md lists the files"
  echo "${listed:-(none)}" | sed 's/^/  /'
  echo "where the folder holds"
  echo "${held:-(none)}" | sed 's/^/  /'
  exit 1
fi
