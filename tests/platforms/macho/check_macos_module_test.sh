#!/usr/bin/env bash
# Each check of scripts/check-macos-module refuses a module built wrong in
# that one way: the macOS build's own link, varied, or its file patched.
# Usage: check_macos_module_test.sh BUILD_DIR (a build with cmake/macos-universal.cmake)
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "$1" && pwd)
check=$root/scripts/check-macos-module
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

module=$(ninja -C "$build" -t query quorfel | awk '/input: phony/ { getline; print $1; exit }')
good=$build/$module
link=$(ninja -C "$build" -t commands "$module" | tail -1 | sed 's/^: && //; s/ && :$//')
compile=${link%% -bundle *}

# Links the module again into $tmp/NAME, with sed's edit of the link line.
relink() {
  local cmd
  cmd=$(sed "s| -o $module | -o $tmp/$1 |; $2" <<<"$link")
  (cd "$build" && eval "$cmd") >"$tmp/$1.log" 2>&1 || { echo "cannot link $1: $(head -3 "$tmp/$1.log")"; return 1; }
}

# A .tbd stub of a library exporting NAMES, in folder DIR.
stub() {
  local dir=$1 file=$2 install=$3
  shift 3
  mkdir -p "$dir"
  printf -- "--- !tapi-tbd\ntbd-version: 4\ntargets: [ x86_64-macos, arm64-macos ]\ninstall-name: '%s'\nexports:\n  - targets: [ x86_64-macos, arm64-macos ]\n    symbols: [ %s ]\n...\n" \
    "$install" "$(IFS=,; echo "$*")" >"$dir/$file"
}

# Writes a little-endian 32-bit word into a file at an offset.
poke() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) $(($3 >> 24 & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

# The file offset of a slice in the universal file.
slice() {
  llvm-objdump-14 --macho --universal-headers "$good" |
    awk -v cpu="CPU_TYPE_$1" '$1 == "cputype" { on = $2 == cpu } on && $1 == "offset" { print $2; exit }'
}

# The offset in the x86_64 slice of its first load command CMD.
command_at() {
  local at=$(($(slice X86_64) + 32)) n i
  n=$(od -An -tu4 -j $(($(slice X86_64) + 16)) -N4 "$good" | tr -d ' ')
  for ((i = 0; i < n; i++)); do
    [ "$(od -An -tu4 -j "$at" -N4 "$good" | tr -d ' ')" = "$1" ] && { echo $((at - $(slice X86_64))); return; }
    at=$((at + $(od -An -tu4 -j $((at + 4)) -N4 "$good" | tr -d ' ')))
  done
}

patched() {
  cp "$good" "$tmp/$1"
  poke "$tmp/$1" "$2" "$3"
}

make_wrong() {
  case $1 in
  one-slice)
    llvm-lipo-14 "$good" -thin x86_64 -output "$tmp/x86_64" &&
      llvm-lipo-14 -create "$tmp/x86_64" -output "$tmp/$1" ;;
  dylib) relink "$1" "s| -bundle | -dynamiclib |g" ;;
  chained) patched "$1" $(($(slice X86_64) + $(command_at $((0x80000022))))) $((0x80000034)) ;;
  extra-export)
    echo 'int quorfel_extra = 1;' >"$tmp/extra.c"
    (cd "$build" && eval "$compile -c $tmp/extra.c -o $tmp/extra.o") &&
      relink "$1" "s|\$| $tmp/extra.o -Wl,-exported_symbol,_quorfel_extra|" ;;
  host-variable)
    echo 'extern struct { const char *n; } s_symbol; const void *quorfel_type = &s_symbol;' >"$tmp/variable.c"
    (cd "$build" && eval "$compile -c $tmp/variable.c -o $tmp/variable.o") &&
      relink "$1" "s|\$| $tmp/variable.o -Wl,-u,_quorfel_type -Wl,-U,_s_symbol|" ;;
  host-linked)
    stub "$tmp/pd" libpd.tbd /usr/local/lib/libpd.dylib _gensym _class_new _class_new64 _class_doaddfloat \
      _class_addsymbol _pd_new _outlet_new _outlet_symbol
    relink "$1" "s| -Wl,-U,_[a-z_0-9]*||g; s|\$| -L$tmp/pd -lpd|" ;;
  c++-runtime)
    stub "$tmp/cxx" libc++.tbd /usr/lib/libc++.1.dylib ___cxa_guard_acquire
    relink "$1" "s|\$| -L$tmp/cxx -lc++|" ;;
  runtime-helper)
    mkdir -p "$tmp/rt"
    sed 's/dyld_stub_binder/dyld_stub_binder, ___muldc3/' "$root/cmake/macos/libSystem.tbd" >"$tmp/rt/libSystem.tbd"
    relink "$1" "s|-L$root/cmake/macos|-L$tmp/rt|; s|\$| -Wl,-u,___muldc3|" ;;
  formatted-print)
    mkdir -p "$tmp/print"
    sed 's/dyld_stub_binder/dyld_stub_binder, _snprintf/' "$root/cmake/macos/libSystem.tbd" >"$tmp/print/libSystem.tbd"
    relink "$1" "s|-L$root/cmake/macos|-L$tmp/print|; s|\$| -Wl,-u,_snprintf|" ;;
  too-new) relink "$1" "s|-mmacosx-version-min=10.13|-mmacosx-version-min=12.0|" ;;
  unsigned) relink "$1" "s|\$| -Wl,-no_adhoc_codesign|" ;;
  tampered) patched "$1" $(($(slice ARM64) + 4096)) $((0xd503201f)) ;; # a nop in the code
  esac
}

# What each wrong file must be refused for.
declare -A fault=(
  [one-slice]="slices: x86_64, not x86_64 and arm64"
  [dylib]="x86_64 slice is DYLIB, not BUNDLE"
  [chained]="x86_64 slice uses chained fixups"
  [extra-export]="x86_64 slice exports: _quorfel_setup _quorfel_extra"
  [host-variable]="x86_64 slice leaves for lookup at load: class_addsymbol class_doaddfloat class_new gensym outlet_new outlet_symbol pd_new s_symbol, not the host's names"
  [host-linked]="x86_64 slice leaves for lookup at load: nothing"
  [c++-runtime]="x86_64 slice needs /usr/lib/libc++.1.dylib /usr/lib/libSystem.B.dylib"
  [runtime-helper]="x86_64 slice calls runtime helpers: ___muldc3"
  [formatted-print]="x86_64 slice takes from the C library: _snprintf"
  [too-new]="x86_64 slice needs macOS 12.0, newer than 10.13"
  [unsigned]="arm64 slice is not signed"
  [tampered]="arm64 page 1 does not match its signed hash")
order=(one-slice dylib chained extra-export host-variable host-linked c++-runtime runtime-helper formatted-print too-new unsigned tampered)

passed=0 failed=0
good_says=$("$check" "$good") || { echo "the good module fails: $good_says"; failed=1; }
for w in "${order[@]}"; do
  if ! why=$(make_wrong "$w"); then
    echo "FAIL $w: $why"
    failed=$((failed + 1))
    continue
  fi
  says=$("$check" "$tmp/$w")
  status=$?
  if [ $status -eq 1 ] && [[ $says == *"${fault[$w]}"* ]]; then
    passed=$((passed + 1))
  else
    echo "FAIL $w: wanted '${fault[$w]}', got (status $status) '$says'"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
