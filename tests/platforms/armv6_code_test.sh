#!/bin/bash
# The 32-bit ARM module runs on every 32-bit ARM Linux board only if all of
# it is ARMv6 code with VFPv2 in ARM state: the ARM1176 core of the first
# Raspberry Pi and the Zero stops at the first ARMv7, Thumb-2, VFPv3 or NEON
# instruction, and its loader checks none of this, so the host crashes.
# Checks the build attributes, the function symbols and the disassembly.
# usage: armv6_code_test.sh READELF OBJDUMP MODULE
readelf=$1
objdump=$2
module=$3
. "$(dirname "$0")/../test_helper.sh"
set -o pipefail

attributes=$("$readelf" -A "$module") || fail "readelf -A failed"
attribute() { sed -n "s/^ *$1: *//p" <<<"$attributes"; }
# Up to ARMv6KZ, the Raspberry Pi 1's own level.
arch=$(attribute Tag_CPU_arch)
[[ $arch =~ ^v(4T?|5TE?J?|6|6KZ|6K)$ ]] || fail "Tag_CPU_arch: ${arch:-none}, wanted v6 or earlier"
thumb=$(attribute Tag_THUMB_ISA_use)
[[ $thumb != *Thumb-2* ]] || fail "Tag_THUMB_ISA_use: $thumb"
fp=$(attribute Tag_FP_arch)
[[ -z $fp || $fp =~ ^VFPv[12]$ ]] || fail "Tag_FP_arch: $fp, wanted VFPv2"
simd=$(attribute Tag_Advanced_SIMD_arch)
[ -z "$simd" ] || fail "Tag_Advanced_SIMD_arch: $simd"

# A Thumb function's address is odd.
thumb_functions=$("$readelf" -sW "$module" | awk '$4 == "FUNC" && $2 ~ /[13579bdf]$/ { print $8 }' | sort -u)
[ -z "$thumb_functions" ] ||
    fail "$(wc -l <<<"$thumb_functions") Thumb functions: $(head -n 3 <<<"$thumb_functions" | paste -sd ' ') ..."

# Mnemonics as objdump writes them, a condition code and a width after some;
# VFPv3 has 32 double registers and immediate operands, VFPv2 neither.
disassembly=$("$objdump" -d --no-show-raw-insn "$module") || fail "objdump -d failed"
condition='(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?'
beyond_v6=$(awk -F'\t' 'NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ { print $2 "\t" $3 }' <<<"$disassembly" |
    grep -E "^((movw|movt|ubfx|sbfx|bfi|bfc|rbit|mls|udiv|sdiv|addw|subw|ldrex[bhd]|strex[bhd]|clrex|dmb|dsb|isb|pldw)$condition(\.[wn])?|cbn?z|it[te]{0,3}|tb[bh]|[a-z0-9.]+\.[wn])	|^v[a-z0-9.]+	.*\bd(1[6-9]|2[0-9]|3[01])\b|^vmov[a-z]*\.f(32|64)	[sd][0-9]+, #" |
    awk -F'\t' '{ print $1 }' | sort | uniq -c | sort -rn)
[ -z "$beyond_v6" ] || fail "$(awk '{ n += $1 } END { print n }' <<<"$beyond_v6") instructions beyond ARMv6 and VFPv2," \
    "most often: $(head -n 8 <<<"$beyond_v6" | awk '{ printf "%s%s %s", sep, $2, $1; sep = ", " }')"

finish
echo "module is ARMv6 code ($arch) with ${fp:-no floating point} in ARM state, no Thumb-2, VFPv3 or NEON"
