#!/usr/bin/env bash
# The Mach-O loader's shims are what make the macOS module run here: with
# any one of them left out, the case table no longer passes (the load fails,
# or results come out wrong).
# Usage: missing_shim_test.sh SLICE FLOATSIZE MODULE CASES [RUNNER...] QUORFEL-CASES
#   SLICE: x86_64 or arm64; RUNNER: e.g. qemu-aarch64 -L /usr/aarch64-linux-gnu
set -uo pipefail
slice=$1 floatsize=$2 module=$3 cases=$4
shift 4

# What this C library lacks or does differently from libSystem.
shims=(dyld_stub_binder)
if [ "$slice" = x86_64 ]; then
  shims+=(__stack_chk_guard)
else
  # Apple's arm64 calls pass variadic arguments on the stack.
  [ "$floatsize" = 64 ] && class_new=class_new64 || class_new=class_new
  shims+=("$class_new")
fi

passed=0 failed=0
for s in "${shims[@]}"; do
  if out=$(QUORFEL_MACHO_WITHOUT=$s "$@" "$module" "$cases" 2>&1); then
    echo "FAIL without $s: the case table still passes: $(tail -n 1 <<<"$out")"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
