// The module's own 32-bit ARM division helpers (src/quorfel_arm_division.cpp),
// reached as the compiler reaches them: through C's / and %, linked without
// the compiler's library.  Each quotient and remainder must satisfy
// n = q·d + r with r smaller than d in magnitude and of n's sign, which
// only the truncating quotient does; for dividends and divisors of every
// length and the extremes.
// usage: quorfel-arm-division-test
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
void check(U n_bits, U d_bits)
{
    if (d_bits == 0)
        return;
    U n = opaque(n_bits), d = opaque(d_bits);
    U q = n / d, r = n % d;
    bool ok = (U)(q * d + r) == n && r < d;
    S sn = (S)opaque(n_bits), sd = (S)opaque(d_bits), sq = 0, sr = 0;
    // The most negative value over -1 has no quotient.
    if (!(sd == -1 && n_bits == (U)1 << (sizeof(U) * 8 - 1))) {
        sq = sn / sd;
        sr = sn % sd;
        ok = ok && (U)((U)sq * (U)sd + (U)sr) == n_bits && magnitude<U>(sr) < magnitude<U>(sd)
            && (sr == 0 || (sr < 0) == (sn < 0));
    }
    ++checked;
    if (!ok && ++failures <= 10)
        printf("FAIL: %zu-bit %" PRIu64 " / %" PRIu64 ": unsigned %" PRIu64 " rest %" PRIu64
               ", signed %" PRId64 " rest %" PRId64 "\n",
            sizeof(U) * 8, (uint64_t)n, (uint64_t)d, (uint64_t)q, (uint64_t)r, (int64_t)sq, (int64_t)sr);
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
