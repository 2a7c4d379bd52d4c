#!/usr/bin/env bash
# The users' README of a folder (an archive or an install) speaks to the
# users of its own systems alone: it holds each such system's steps, no
# other system's folders, file names or steps, and what to check when a box
# "couldn't create" comes right after installing.
# Usage: readme_systems_check.sh README SYSTEM...   (Linux, Windows, Darwin)
set -uo pipefail
readme=$1
shift
# What only that system's users need; the first is what they cannot do
# without.
declare -A own=(
  [Linux]='~/.local/lib/pd/extra|/usr/local/lib/pd-externals|.pd_linux|.l_amd64|wrong ELF class|Raspberry'
  [Windows]='%AppData%\Pd|%CommonProgramFiles%|.dll|.m_amd64|Win32|msvcrt'
  [Darwin]='xattr -dr com.apple.quarantine|codesign|~/Library|.pd_darwin|.d_fat|Apple silicon')
. "$(dirname "$0")/../test_helper.sh"

for system in Linux Windows Darwin; do
  IFS='|' read -ra words <<<"${own[$system]}"
  if [[ " $* " == *" $system "* ]]; then
    grep -qF -- "${words[0]}" "$readme" || fail "$readme (for $*): lacks ${words[0]}, which $system users need"
  else
    for w in "${words[@]}"; do
      grep -qF -- "$w" "$readme" && fail "$readme (for $*): speaks of $w, which is for $system"
    done
  fi
done
grep -q '<!--' "$readme" && fail "$readme (for $*): keeps a marker of the template: $(grep -m1 '<!--' "$readme")"
after_install=$(awk '/^## / { if (seen) { print; exit } if ($0 == "## Install") seen = 1 }' "$readme")
[ "$after_install" = '## When the box says "couldn'"'"'t create"' ] ||
  fail "$readme (for $*): the section after Install is '$after_install', not the one on \"couldn't create\""
finish
