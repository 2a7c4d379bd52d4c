#!/usr/bin/env bash
# Unpacks what scripts/package made and checks the archives' names, that each
# holds one quorfel/ folder with the right files, that each module is built
# for its system, CPU and float size, and the .dek.txt and .dek.sha256 beside.
# Usage: package_test.sh DIST_DIR [PLATFORM...]   (default: all five)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
dist=$(cd "$1" && pwd)
shift
platforms=("$@")
[ $# -gt 0 ] || platforms=(linux-amd64 linux-arm64 linux-armv7 windows-i386 windows-amd64)
"$root/scripts/install-packages" unzip binutils coreutils >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(quorfel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
description=$(grep -m1 '^#X text [-0-9]* [-0-9]* DESCRIPTION ' "$root/quorfel-help.pd" |
  sed -e 's/^#X text [-0-9]* [-0-9]* DESCRIPTION //' -e 's/;$//' -e 's/\\,/,/g')

# ELF: the class and machine readelf reports; PE: the machine field.
binary_form() { # file -> "elf64 AArch64", "pe 8664", ...
  if [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    readelf -h "$1" | awk -F': *' '/^ *Class:/ { c = tolower($2) } /^ *Machine:/ { m = $2 }
      END { print c, m }'
  else
    local pe
    pe=$(od -An -j60 -N4 -tu4 "$1" | tr -d ' ')
    echo "pe $(od -An -j$((pe + 4)) -N2 -tx2 "$1" | tr -d ' ')"
  fi
}
declare -A form=(
  [linux-amd64]="elf64 Advanced Micro Devices X86-64" [linux-arm64]="elf64 AArch64"
  [linux-armv7]="elf32 ARM" [windows-i386]="pe 014c" [windows-amd64]="pe 8664")

expected_files=()
for fs in 32 64; do
  name="quorfel[v$version]"
  for p in "${platforms[@]}"; do
    os=${p%%-*}
    name+="(${os^}-${p#*-}-$fs)"
  done
  expected_files+=("$name.dek")
done
expected_files+=("quorfel[v$version](Sources).dek")

want=$(for f in "${expected_files[@]}"; do printf '%s\n' "$f" "$f.txt" "$f.sha256"; done | LC_ALL=C sort)
got=$(cd "$dist" && ls -1 | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "$dist holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"

unpacked=0
for dek in "${expected_files[@]}"; do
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
  for f in quorfel-help.pd README.md LICENSE; do
    cmp -s "$root/$f" "$out/quorfel/$f" || fail "$dek: quorfel/$f differs from $f"
  done

  if [[ $dek == *"(Sources).dek" ]]; then
    [ -f "$out/quorfel/src/quorfel.cpp" ] && [ -f "$out/quorfel/CMakeLists.txt" ] ||
      fail "$dek lacks the sources"
    if git -C "$root" rev-parse >/dev/null 2>&1; then
      [ "$(cd "$out/quorfel" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" = \
        "$(git -C "$root" ls-files | LC_ALL=C sort)" ] || fail "$dek does not hold exactly the tracked files"
    fi
    continue
  fi

  fs=${dek%).dek}
  fs=${fs##*-}
  modules=()
  for p in "${platforms[@]}"; do
    ext=so
    [[ $p == windows-* ]] && ext=dll
    modules+=("quorfel.$p-$fs.$ext")
  done
  want=$(printf '%s\n' LICENSE README.md quorfel-help.pd "${modules[@]}" | LC_ALL=C sort)
  got=$(cd "$out/quorfel" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$got" = "$want" ] || fail "$dek: quorfel/ holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
  for p in "${platforms[@]}"; do
    m=$(compgen -G "$out/quorfel/quorfel.$p-$fs.*") || continue
    [ "$(binary_form "$m")" = "${form[$p]}" ] || fail "$dek: ${m##*/} is $(binary_form "$m"), not ${form[$p]}"
    # The double-precision host's module registers through class_new64 and,
    # on Windows, imports from pd64.dll.
    if LC_ALL=C grep -qaF class_new64 "$m"; then has64=64; else has64=32; fi
    [ "$has64" = "$fs" ] || fail "$dek: ${m##*/} is not built for $fs-bit floats"
    if [[ $p == windows-* ]]; then
      dll=pd.dll
      [ "$fs" = 64 ] && dll=pd64.dll
      LC_ALL=C grep -qaiF "$dll" "$m" || fail "$dek: ${m##*/} does not import from $dll"
    fi
  done
done
[ $failures -eq 0 ] && echo "packages (${platforms[*]}): ok"
exit $((failures > 0))
