#!/usr/bin/env bash
# Unpacks what scripts/package made and checks: the archives' names (every
# tag of the platforms built, in one archive or, where that name is too long
# for a file name, one per system), the .dek.txt, .dek.sha256 and the list
# of what was written; that each holds one quorfel/ folder whose modules
# every host of docs/loading.md's table finds as the table says, with its
# own CPU and float size first (tests/packages/loading_check.py), that the Linux
# ones need no newer glibc than 2.17 and the Windows ones import from the
# host library of their precision; the users' README, with the project's
# version, a table of the module files of that archive alone and the steps
# of its systems alone, CHANGELOG, help patch and LICENSE beside them; the
# Sources archive, which unpacked over any binary archive replaces none of
# its files.
# Usage: package_test.sh DIST_DIR [PLATFORM...]   (default: all that
#        scripts/package can build here)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(cd "$1" && pwd)
shift
platforms=("$@")
[ $# -gt 0 ] || mapfile -t platforms < <("$root/scripts/package" --platforms)
"$root/scripts/install-packages" unzip binutils coreutils python3 cmake >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"

version=$(sed -n 's/^project(quorfel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
description=$(grep -m1 '^#X text [-0-9]* [-0-9]* DESCRIPTION ' "$root/quorfel-help.pd" |
  sed -e 's/^#X text [-0-9]* [-0-9]* DESCRIPTION //' -e 's/;$//' -e 's/\\,/,/g')

# The hosts each platform's build is for, as the archive name tags them.
declare -A platform_tags=(
  [darwin-fat]="Darwin-amd64 Darwin-arm64" [linux-amd64]=Linux-amd64 [linux-arm64]=Linux-arm64
  [linux-armv6]="Linux-armv6 Linux-armv7" [windows-i386]=Windows-i386 [windows-amd64]=Windows-amd64)
tags=()
for fs in 32 64; do
  for p in "${platforms[@]}"; do
    for t in ${platform_tags[$p]}; do tags+=("$t-$fs"); done
  done
done
sources="quorfel[v$version](Sources).dek"
one="quorfel[v$version]$(printf '(%s)' "${tags[@]}").dek"

# The archives, each with the tags its name holds: one for every platform,
# or one per system where that name is too long to be a file name.
archives=()
while IFS= read -r f; do archives+=("$f"); done < <(cd "$dist" && ls -1 | grep '\.dek$' | grep -vxF "$sources")
archive_tags() { sed -e 's/^quorfel\[v[^]]*\](//' -e 's/)\.dek$//' -e 's/)(/\n/g' <<<"$1"; }
if [ $((${#one} + 7)) -le 255 ]; then
  [ "${archives[*]}" = "$one" ] || fail "$dist holds ${archives[*]}, not one archive $one"
fi
for a in "${archives[@]}"; do
  systems=$(archive_tags "$a" | cut -d- -f1 | sort -u | wc -l)
  [ "${#archives[@]}" -eq 1 ] || [ "$systems" -eq 1 ] || fail "$a mixes systems, though split"
  for t in $(archive_tags "$a" | sed -n 's/-32$//p'); do
    archive_tags "$a" | grep -qx "$t-64" || fail "$a holds $t-32 without $t-64"
  done
done
[ "$(for a in "${archives[@]}"; do archive_tags "$a"; done | LC_ALL=C sort)" = \
  "$(printf '%s\n' "${tags[@]}" | LC_ALL=C sort)" ] ||
  fail "the archives hold the tags"$'\n'"$(for a in "${archives[@]}"; do archive_tags "$a"; done)"$'\n'"not ${tags[*]}"

want=$(for f in "${archives[@]}" "$sources"; do printf '%s\n' "$f" "$f.txt" "$f.sha256"; done | LC_ALL=C sort)
got=$(cd "$dist" && ls -1 | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "$dist holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
while IFS= read -r f; do [ ${#f} -le 255 ] || fail "$f: a name longer than 255 bytes"; done <<<"$got"
[ "$(cat "$dist/.quorfel-package" 2>/dev/null)" = "$want" ] ||
  fail "$dist/.quorfel-package does not list exactly what was written"
[ "$(grep -m1 '^## ' "$root/CHANGELOG.md")" = "## $version" ] ||
  fail "CHANGELOG.md's newest entry is not $version"


unpacked=0
binaries=()
for dek in "${archives[@]}" "$sources"; do
  [ -f "$dist/$dek" ] || continue
  (cd "$dist" && sha256sum --quiet -c "$dek.sha256") || fail "$dek.sha256 does not match"
  [ "$(cat "$dist/$dek.txt")" = "quorfel"$'\t'"$description" ] ||
    fail "$dek.txt holds [$(cat "$dist/$dek.txt")]"
  # A folder name without the brackets that globs would read as patterns.
  unpacked=$((unpacked + 1))
  out=$tmp/$unpacked
  mkdir -p "$out"
  unzip -q "$dist/$dek" -d "$out" || { fail "$dek does not unzip"; continue; }
  [ "$(ls -A "$out")" = quorfel ] || fail "$dek holds more than a quorfel/ folder: $(ls -A "$out")"

  if [ "$dek" = "$sources" ]; then
    [ -f "$out/quorfel/source/src/quorfel.cpp" ] && [ -f "$out/quorfel/source/CMakeLists.txt" ] ||
      fail "$dek lacks the sources in quorfel/source/"
    [ "$(ls -A "$out/quorfel")" = source ] || fail "$dek holds more than quorfel/source/: $(ls -A "$out/quorfel")"
    if git -C "$root" rev-parse >/dev/null 2>&1; then
      [ "$(cd "$out/quorfel/source" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" = \
        "$(git -C "$root" ls-files | LC_ALL=C sort)" ] || fail "$dek does not hold exactly the tracked files"
    fi
    continue
  fi

  folder=$out/quorfel
  binaries+=("$dek:$out")
  [ "$(head -n 1 "$folder/README.md")" = "# quorfel $version" ] || fail "$dek: README.md is not the users' README of $version"
  bash "$here/readme_files_check.sh" "$folder" || fail "$dek: the users' README lists other files than it holds"
  # shellcheck disable=SC2046
  bash "$here/readme_systems_check.sh" "$folder/README.md" $(archive_tags "$dek" | cut -d- -f1 | sort -u) ||
    fail "$dek: the users' README is not for its systems alone"
  for f in quorfel-help.pd CHANGELOG.md LICENSE; do
    cmp -s "$root/$f" "$folder/$f" || fail "$dek: quorfel/$f differs from $f"
  done
  others=$(cd "$folder" && find . -type f ! -name 'quorfel.*' | sed 's|^\./||' | LC_ALL=C sort | paste -sd ' ')
  [ "$others" = "CHANGELOG.md LICENSE README.md quorfel-help.pd" ] || fail "$dek: quorfel/ holds $others"
  mapfile -t held < <(archive_tags "$dek")
  /usr/bin/python3 "$here/loading_check.py" "$root/docs/loading.md" "$folder" "${held[@]}" ||
    fail "$dek: hosts do not find their own binary first"
  for m in "$folder"/quorfel.*; do
    case $(head -c 4 "$m" | od -An -tx1 | tr -d ' ') in
    7f454c46)
      glibc=$("$root/scripts/check-glibc" "$m") || fail "$dek: $glibc" ;;
    4d5a*)
      # Each precision has its own host library on Windows.
      dll=pd.dll
      LC_ALL=C grep -qaF class_new64 "$m" && dll=pd64.dll
      LC_ALL=C grep -qaiF "$dll" "$m" || fail "$dek: ${m##*/} does not import from $dll" ;;
    esac
  done
done
# The Sources archive unpacked over each binary one, as a user may unzip
# both into one folder: every file of the binary archive stays as it was.
sources_files=$(unzip -Z1 "$dist/$sources" | grep -v '/$' | LC_ALL=C sort)
for entry in "${binaries[@]}"; do
  dek=${entry%%:*} out=${entry#*:}
  shared=$(LC_ALL=C comm -12 <(unzip -Z1 "$dist/$dek" | grep -v '/$' | LC_ALL=C sort) <(echo "$sources_files"))
  [ -z "$shared" ] || fail "$sources would replace files of $dek:"$'\n'"$shared"
  over=$tmp/over
  rm -rf "$over" && cp -a "$out" "$over"
  unzip -q -o "$dist/$sources" -d "$over" || fail "$sources does not unzip over $dek"
  (cd "$out" && find . -type f) | while IFS= read -r f; do
    cmp -s "$out/$f" "$over/$f" || echo "$f"
  done >"$tmp/changed"
  [ ! -s "$tmp/changed" ] || fail "$sources unpacked over $dek changed: $(paste -sd ' ' "$tmp/changed")"
done

finish "packages (${platforms[*]}): ok"
