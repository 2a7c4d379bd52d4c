#!/bin/bash
# The module file exports only its setup function and needs nothing at run
# time but the host and the C library's memory and string functions: no C++
# runtime, no allocator, no formatted print, and of the host only its
# functions that scripts/host-functions lists (no host variable).
# usage: module_symbols_test.sh NM READELF MODULE FLOATSIZE
nm=$1
readelf=$2
module=$3
floatsize=$4
. "$(dirname "$0")/../test_helper.sh"
set -o pipefail

# Symbol names without their version suffixes (free@GLIBC_2.2.5 -> free).
symbols() {
    "$nm" -D "$1" "$module" | awk '{ sub(/@.*/, "", $NF); print $NF }'
}

defined=$(symbols --defined-only) || fail "nm --defined-only failed"
[ "$defined" == "quorfel_setup" ] || fail "defined symbols: [$defined], wanted only quorfel_setup"

undefined=$(symbols --undefined-only) || fail "nm --undefined-only failed"
# __cxa_finalize is the C library's: the start files of every shared object
# refer to it.
forbidden=$(grep -E '^(_Zn|_Zd|__cxa_|__gxx_personality|_Unwind_|malloc$|calloc$|realloc$|free$)' <<<"$undefined" |
    grep -vx '__cxa_finalize')
[ -z "$forbidden" ] || fail "needs from the runtime: $(echo $forbidden)"

# What comes from the C library carries its version (memcpy@GLIBC_2.14): the
# memory and string functions, the stack guard where the compiler adds it,
# and the start files' __cxa_finalize.
c_library=$("$nm" -D --undefined-only "$module" | awk '$NF ~ /@/ { sub(/@.*/, "", $NF); print $NF }') ||
    fail "nm --undefined-only failed"
refused=$(grep -vxE 'memcpy|memmove|memset|memcmp|strlen|strnlen|strchr|strchrnul|__stack_chk_fail|__stack_chk_guard|__cxa_finalize' \
    <<<"$c_library")
[ -z "$refused" ] || fail "takes from the C library more than memory and string functions: $(echo $refused)"

# The host's names are the ones the C library does not version; the start
# files leave a few of their own unresolved (__cxa_finalize, the C
# library's, unversioned where the module calls nothing else of it).
host_functions=$("$(dirname "$0")/../../scripts/host-functions" "$floatsize") || fail "no host functions"
host_names=$("$nm" -D --undefined-only "$module" | awk '$NF !~ /@/ { print $NF }' |
    grep -vxE '__gmon_start__|_ITM_(de)?registerTMCloneTable|__cxa_finalize')
not_host_functions=$(grep -vxF "$host_functions" <<<"$host_names")
[ -z "$not_host_functions" ] || fail "takes from the host what is not one of its functions: $(echo $not_host_functions)"

needed=$("$readelf" -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
others=$(grep -vx 'libc.so.6' <<<"$needed")
[ -z "$others" ] || fail "needs libraries besides libc.so.6: $(echo $others)"

finish
echo "module exports quorfel_setup and needs only libc and the host's functions"
