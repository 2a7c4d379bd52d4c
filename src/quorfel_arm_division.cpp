// The integer division helpers that the compiler calls on 32-bit ARM, whose
// cores before ARMv7VE have no divide instruction.  The compiler's own
// library on the usual cross toolchains is ARMv7 Thumb-2 code, which an
// ARMv6 core (the first Raspberry Pi, the Zero) cannot run, so the module
// file links without that library and brings these, which the ARM run-time
// ABI lets a program supply.  The division is ordinary code, compiled on
// every host (tests/platforms/arm_division_test.cpp calls it by name); the ABI's entry
// points around it exist only on 32-bit ARM.
#include "quorfel_arm_division.h"

namespace quorfel {
namespace arm_division {
namespace {

int leading_zeros(uint32_t x)
{
    return __builtin_clz(x);
}

int leading_zeros(uint64_t x)
{
    uint32_t high = (uint32_t)(x >> 32);
    return high ? __builtin_clz(high) : 32 + __builtin_clz((uint32_t)x);
}

// Long division, one quotient bit a step, from the divisor shifted under
// the dividend's highest bit.
template <typename U>
U long_division(U n, U d, U &remainder)
{
    U q = 0;
    if (d != 0 && n >= d) {
        int steps = leading_zeros(d) - leading_zeros(n);
        d <<= steps;
        for (; steps >= 0; --steps) {
            q <<= 1;
            if (n >= d) {
                n -= d;
                q |= 1;
            }
            d >>= 1;
        }
    }
    remainder = n;
    return q;
}

// Magnitudes as unsigned numbers, so that the most negative value has one.
template <typename U, typename S>
U magnitude(S x)
{
    return x < 0 ? (U)0 - (U)x : (U)x;
}

template <typename U, typename S>
S with_sign(U x, bool negative)
{
    return (S)(negative ? (U)0 - x : x);
}

} // namespace

uint32_t divide(uint32_t n, uint32_t d, uint32_t &remainder)
{
    return long_division<uint32_t>(n, d, remainder);
}

int32_t divide(int32_t n, int32_t d, int32_t &remainder)
{
    uint32_t r;
    uint32_t q = long_division<uint32_t>(magnitude<uint32_t>(n), magnitude<uint32_t>(d), r);
    remainder = with_sign<uint32_t, int32_t>(r, n < 0);
    return with_sign<uint32_t, int32_t>(q, (n < 0) != (d < 0));
}

// 64-bit numbers that fit in 32 bits, as most do, take the cheaper steps.
uint64_t divide(uint64_t n, uint64_t d, uint64_t &remainder)
{
    if ((n >> 32) == 0) {
        uint32_t r32;
        uint64_t q = (d >> 32) ? 0 : long_division<uint32_t>((uint32_t)n, (uint32_t)d, r32);
        remainder = (d >> 32) ? n : r32;
        return q;
    }
    return long_division<uint64_t>(n, d, remainder);
}

int64_t divide(int64_t n, int64_t d, int64_t &remainder)
{
    uint64_t r;
    uint64_t q = divide(magnitude<uint64_t>(n), magnitude<uint64_t>(d), r);
    remainder = with_sign<uint64_t, int64_t>(r, n < 0);
    return with_sign<uint64_t, int64_t>(q, (n < 0) != (d < 0));
}

} // namespace arm_division
} // namespace quorfel

#if defined(__ARM_EABI__) && !defined(__aarch64__)
#define QUORFEL_RUNTIME extern "C" __attribute__((visibility("hidden"), used))

using quorfel::arm_division::divide;

// Quotient in r0, remainder in r1: a 64-bit result's two halves.
QUORFEL_RUNTIME uint64_t __aeabi_uidivmod(uint32_t n, uint32_t d)
{
    uint32_t r;
    uint32_t q = divide(n, d, r);
    return (uint64_t)r << 32 | q;
}

QUORFEL_RUNTIME uint32_t __aeabi_uidiv(uint32_t n, uint32_t d)
{
    uint32_t r;
    return divide(n, d, r);
}

QUORFEL_RUNTIME uint64_t __aeabi_idivmod(int32_t n, int32_t d)
{
    int32_t r;
    int32_t q = divide(n, d, r);
    return (uint64_t)(uint32_t)r << 32 | (uint32_t)q;
}

QUORFEL_RUNTIME int32_t __aeabi_idiv(int32_t n, int32_t d)
{
    int32_t r;
    return divide(n, d, r);
}

// The 64-bit helpers return the quotient in r0-r1 and the remainder in
// r2-r3, which no C function can; these do the work, and the entry points
// below move the remainder into place.
QUORFEL_RUNTIME uint64_t quorfel_uldivmod(uint64_t n, uint64_t d, uint64_t *remainder)
{
    return divide(n, d, *remainder);
}

QUORFEL_RUNTIME int64_t quorfel_ldivmod(int64_t n, int64_t d, int64_t *remainder)
{
    return divide(n, d, *remainder);
}

// Each passes the address of a stack slot as the fifth argument (the first
// word on the stack), keeps the stack 8-byte aligned, and loads the
// remainder from the slot into r2-r3.
#define QUORFEL_DIVMOD_ENTRY(name, worker) \
    ".globl " #name "\n.hidden " #name "\n.type " #name ", %function\n.align 2\n" #name ":\n" \
    "    push {r4, lr}\n" \
    "    sub sp, sp, #16\n" \
    "    add r4, sp, #8\n" \
    "    str r4, [sp]\n" \
    "    bl " #worker "\n" \
    "    ldr r2, [sp, #8]\n" \
    "    ldr r3, [sp, #12]\n" \
    "    add sp, sp, #16\n" \
    "    pop {r4, pc}\n" \
    ".size " #name ", . - " #name "\n"

__asm__(".text\n.arm\n"
    QUORFEL_DIVMOD_ENTRY(__aeabi_uldivmod, quorfel_uldivmod)
    QUORFEL_DIVMOD_ENTRY(__aeabi_ldivmod, quorfel_ldivmod));

#endif
