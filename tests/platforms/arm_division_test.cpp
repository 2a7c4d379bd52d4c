// The module's own division for 32-bit ARM (src/quorfel_arm_division.cpp):
// called by name on every host, so that the native suite checks it, and on
// 32-bit ARM also reached as the compiler reaches it, through C's / and %,
// linked without the compiler's library, so that every division is a call
// to the module's run-time ABI entry points.  Each quotient and remainder
// must satisfy n = q·d + r with r smaller than d in magnitude and of n's
// sign, which only the truncating quotient does; for dividends and divisors
// of every length and the extremes.
// usage: quorfel-arm-division-test
#include "quorfel_arm_division.h"

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

namespace {

int failures;
long checked;

// Kept from the optimiser, so that every division is a call.
template <typename T>
T opaque(T x)
{
    __asm__ volatile("" : "+r"(x));
    return x;
}

template <typename U, typename S>
U magnitude(S x)
{
    return x < 0 ? (U)0 - (U)x : (U)x;
}

template <typename U, typename S>
bool right(U n, U d, U q, U r, S sn, S sd, S sq, S sr, bool has_signed)
{
    bool ok = (U)(q * d + r) == n && r < d;
    if (has_signed)
        ok = ok && (U)((U)sq * (U)sd + (U)sr) == (U)sn && magnitude<U>(sr) < magnitude<U>(sd)
            && (sr == 0 || (sr < 0) == (sn < 0));
    return ok;
}

template <typename U, typename S>
void report(const char *how, U n, U d, U q, U r, S sq, S sr)
{
    if (++failures <= 10)
        printf("FAIL: %s, %zu-bit %" PRIu64 " / %" PRIu64 ": unsigned %" PRIu64 " rest %" PRIu64
               ", signed %" PRId64 " rest %" PRId64 "\n",
            how, sizeof(U) * 8, (uint64_t)n, (uint64_t)d, (uint64_t)q, (uint64_t)r, (int64_t)sq, (int64_t)sr);
}

template <typename U, typename S>
void check(U n_bits, U d_bits)
{
    if (d_bits == 0)
        return;
    U n = opaque(n_bits), d = opaque(d_bits);
    S sn = (S)n, sd = (S)d;
    U r;
    U q = quorfel::arm_division::divide(n, d, r);
    S sr;
    S sq = quorfel::arm_division::divide(sn, sd, sr);
    ++checked;
    if (!right(n, d, q, r, sn, sd, sq, sr, true))
        report("by name", n, d, q, r, sq, sr);
#if defined(__ARM_EABI__) && !defined(__aarch64__)
    // The most negative value over -1 has no quotient in C.
    bool has_signed = !(sd == -1 && n_bits == (U)1 << (sizeof(U) * 8 - 1));
    q = n / d;
    r = n % d;
    sq = sr = 0;
    if (has_signed) {
        sq = sn / sd;
        sr = sn % sd;
    }
    ++checked;
    if (!right(n, d, q, r, sn, sd, sq, sr, has_signed))
        report("through / and %", n, d, q, r, sq, sr);
#endif
}

void check_both(uint64_t n, uint64_t d)
{
    check<uint64_t, int64_t>(n, d);
    check<uint32_t, int32_t>((uint32_t)n, (uint32_t)d);
    check<uint32_t, int32_t>((uint32_t)(n >> 32), (uint32_t)(d >> 32));
}

} // namespace

int main()
{
    static const uint64_t edges[] = {0, 1, 2, 3, 7, 9, 10, 11, 100, 1000000000, 10000000000000000000ull,
        0x7fffffff, 0x80000000, 0xffffffff, 0x100000000, 0x100000001, 0x7fffffffffffffff,
        0x8000000000000000, 0xffffffffffffffff};
    const int count = sizeof edges / sizeof *edges;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            check_both(edges[i], edges[j]);
            check_both(-edges[i], edges[j]);
            check_both(edges[i], -edges[j]);
        }
    // Random numbers cut to random lengths, so that every difference in
    // length between dividend and divisor comes up.
    uint64_t x = 88172645463325252ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 200000; ++i) {
        uint64_t n = next() >> (next() % 64), d = next() >> (next() % 64);
        check_both(n, d);
        check_both(-n, d);
    }
    printf("%ld divisions checked, %d wrong\n", checked, failures);
    return failures != 0;
}
