// Digit writers shared by the integer and the floating conversions:
// word-at-a-time stores of 32-bit and 64-bit values, decimal (through a
// two-digit table) and hex, and the digits of the other powers of two.
#ifndef QUORFEL_DIGITS_H
#define QUORFEL_DIGITS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t powers_of_ten[20] = {1u, 10u, 100u, 1000u, 10000u, 100000u,
    1000000u, 10000000u, 100000000u, 1000000000u, 10000000000u, 100000000000u,
    1000000000000u, 10000000000000u, 100000000000000u, 1000000000000000u,
    10000000000000000u, 100000000000000000u, 1000000000000000000u,
    10000000000000000000u};

// For each position i of the highest set bit of a 32-bit value u, the number
// of digits d of 2^i in the high half and, where 10^d is below 2^(i+1),
// 2^32 - 10^d in the low half: adding u carries into the high half exactly
// when u has d + 1 digits.
struct digit_count_table
{
    uint64_t of[32];
    constexpr digit_count_table() : of()
    {
        for (unsigned i = 0; i < 32; ++i) {
            unsigned d = 1;
            while (powers_of_ten[d] <= (uint64_t)1 << i)
                ++d;
            of[i] = (uint64_t)d << 32;
            if (powers_of_ten[d] < (uint64_t)2 << i)
                of[i] += ((uint64_t)1 << 32) - powers_of_ten[d];
        }
    }
};

constexpr digit_count_table digit_counts{};

// The number of decimal digits of u, from its highest bit and one addition
// (31 ^ clz is that bit's position, as one instruction finds it).
QUORFEL_ALWAYS_INLINE unsigned decimal_length(uint32_t u)
{
    uint32_t v = u | 1; // zero has one digit
    unsigned n = (unsigned)((v + digit_counts.of[31 ^ __builtin_clz(v)]) >> 32);
    QUORFEL_ASSUME(n >= 1 && n <= 10);
    return n;
}

inline unsigned decimal_length64(uint64_t u)
{
    if (u < 4294967296u)
        return decimal_length((uint32_t)u);
    if (u < 10000000000u)
        return 10;
    return 10 + decimal_length((uint32_t)(u / 10000000000u));
}

// The bits a digit of a power-of-two base holds: 1, 3 or 4.
QUORFEL_ALWAYS_INLINE unsigned base_shift(unsigned base) { return (unsigned)__builtin_ctz(base); }

// The number of base-2^shift digits of a value of `bits` bits (one for zero).
QUORFEL_ALWAYS_INLINE unsigned power_of_two_digits(unsigned bits, unsigned shift)
{
    return (bits + shift - 1) / shift;
}

// The bits of u, one for zero.
QUORFEL_ALWAYS_INLINE unsigned bit_length(uint64_t u) { return (unsigned)(64 - __builtin_clzll(u | 1)); }

inline char *write_power_of_two(char *end, uint64_t u, unsigned shift, bool upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    unsigned mask = (1u << shift) - 1;
    do {
        *--end = digits[u & mask];
        u >>= shift;
    } while (u != 0);
    return end;
}

// Writes the first `count` of the n base-2^shift digits of m·2^e at `at`,
// from the most significant, so that a number of any size costs no more
// than the digits that can show.
inline void write_power_of_two_from_top(char *at, size_t count, uint64_t n, uint64_t m, unsigned e,
                                        unsigned shift, bool upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    unsigned mask = (1u << shift) - 1;
    for (size_t i = 0; i < count; ++i) {
        uint64_t lowest = (n - 1 - i) * shift; // the digit's lowest bit
        uint64_t v;
        if (lowest >= e)
            v = lowest - e < 64 ? m >> (lowest - e) : 0;
        else
            v = e - lowest < shift ? m << (e - lowest) : 0; // the zeros below m show as zeros
        at[i] = digits[v & mask];
    }
}

// The writers below store the digits as one word, the first in its lowest
// byte, without a branch per digit; up to seven bytes after them change.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the word-at-a-time digit writers expect a little-endian machine"
#endif

// Writes the n (1 to 8) last hex digits of u at `at`.
QUORFEL_ALWAYS_INLINE void store_hex(char *at, uint32_t u, unsigned n, bool upper)
{
    uint64_t x = u; // spread the nibbles, one per byte, the lowest first
    x = (x | x << 16) & 0x0000ffff0000ffffu;
    x = (x | x << 8) & 0x00ff00ff00ff00ffu;
    x = (x | x << 4) & 0x0f0f0f0f0f0f0f0fu;
    x = __builtin_bswap64(x);
    uint64_t letters = (x + 0x0606060606060606u) >> 4 & 0x0101010101010101u;
    x += 0x3030303030303030u + letters * (upper ? 'A' - '0' - 10 : 'a' - '0' - 10);
    x >>= 64 - 8 * n;
    memcpy(at, &x, 8);
}

// Writes the n (1 to 16) last hex digits of u at `at`: the digits above
// the low 32 bits, then those eight.
QUORFEL_ALWAYS_INLINE void store_hex64(char *at, uint64_t u, unsigned n, bool upper)
{
    if (n > 8) {
        store_hex(at, (uint32_t)(u >> 32), n - 8, upper);
        store_hex(at + n - 8, (uint32_t)u, 8, upper);
    } else {
        store_hex(at, (uint32_t)u, n, upper);
    }
}

// The eight decimal digits of u < 10^8 as one word, the first in its
// lowest byte, as store_decimal works them out (see there).  store_decimal
// keeps those lines in its own body: through this function GCC 12 inlines
// its callers otherwise, and the floating cases run 1 to 34 instructions
// more (scripts/bench --counts: fixed_1e308 3277 -> 3311, fixed_1e38 501
// -> 508).
QUORFEL_ALWAYS_INLINE uint64_t eight_digits(uint32_t u)
{
    uint64_t x = ((uint64_t)u << 32) + (u / 10000) * (1 - (10000ull << 32));
    uint64_t high = (x * 10486 >> 20) & 0x0000007f0000007fu;
    x = (x << 16) + high * (1 - (100ull << 16));
    high = (x * 103 >> 10) & 0x000f000f000f000fu;
    return (x << 8) + high * (1 - (10ull << 8)) + 0x3030303030303030u;
}

// The n (3 or 4) decimal digits of u, from two pairs, the first in the
// lowest byte.
QUORFEL_ALWAYS_INLINE uint32_t four_digits(uint32_t u, unsigned n)
{
    uint16_t high, low;
    memcpy(&high, digit_pairs + u / 100 * 2, 2);
    memcpy(&low, digit_pairs + u % 100 * 2, 2);
    return (high | (uint32_t)low << 16) >> (32 - 8 * n);
}

// Writes the n (1 to 10) decimal digits of u at `at`: up to two from a pair, four from two pairs,
// eight by halving all lanes at once, and the first two of ten by a pair.
// Zero digits of zero store two bytes, which the bytes after may take.
QUORFEL_ALWAYS_INLINE void store_decimal(char *at, uint32_t u, unsigned n)
{
    if (n <= 2) {
        // One pair; of a single digit, the pair's second byte and the next.
        memcpy(at, digit_pairs + u * 2 + 2 - n, 2);
        return;
    }
    if (n <= 4) {
        uint32_t x = four_digits(u, n);
        memcpy(at, &x, 4);
        return;
    }
    if (n > 8) {
        memcpy(at, digit_pairs + u / 100000000 * 2 + 10 - n, 2);
        u %= 100000000;
        at += n - 8;
        n = 8;
    }
    // Each step splits every lane v into q = v / d below and v - q·d above
    // it: (v << w) + q·(1 - d·2^w) is that pair, with one multiply. The
    // multiply-shift pairs divide exactly below 10000 and 100.
    uint64_t x = ((uint64_t)u << 32) + (u / 10000) * (1 - (10000ull << 32));
    uint64_t high = (x * 10486 >> 20) & 0x0000007f0000007fu;
    x = (x << 16) + high * (1 - (100ull << 16));
    high = (x * 103 >> 10) & 0x000f000f000f000fu;
    x = (x << 8) + high * (1 - (10ull << 8)) + 0x3030303030303030u;
    x >>= 64 - 8 * n;
    memcpy(at, &x, 8);
}

// Writes the n (0 to 10) decimal digits of u at `at` as store_decimal does,
// and a zero byte after them, for a result that may end there.  Every store
// goes to `at` or a constant offset from it, so that its address is known
// before the digits' count is.  The host reads the result at once, and the
// processor sends those loads ahead of any store whose address it does not
// know yet; when that store then writes a byte one of them read, it starts
// again from that load.  A result ending with a zero stored at `at + n`
// pays that on every message: through the stand-in host's bare hash,
// counter file.%d took 12.0 ns so beside to_chars' 8.0 (GCC 12), and takes
// 6.7 beside 6.9 now.
QUORFEL_ALWAYS_INLINE void store_decimal_ended(char *at, uint32_t u, unsigned n)
{
    if (n <= 2) {
        // Of a single digit, the pair's second byte; of none, no byte.
        uint16_t pair;
        memcpy(&pair, digit_pairs + u * 2, 2);
        uint32_t x = (uint32_t)pair >> (16 - 8 * n);
        memcpy(at, &x, 4);
        return;
    }
    if (n <= 4) {
        uint64_t x = four_digits(u, n); // and four zeros after
        memcpy(at, &x, 8);
        return;
    }
    if (n <= 8) {
        const uint32_t zero = 0;
        uint64_t x = eight_digits(u) >> (64 - 8 * n);
        memcpy(at, &x, 8);
        memcpy(at + 8, &zero, 4); // the zero after eight digits
        return;
    }
    // The first one or two digits from a pair, the eight after them in the
    // rest of the first word and in the second.
    uint32_t top = u / 100000000;
    uint64_t rest = eight_digits(u - top * 100000000);
    unsigned shift = 8 * (n - 8);
    uint16_t pair;
    memcpy(&pair, digit_pairs + top * 2, 2);
    uint64_t first = rest << shift | (uint64_t)pair >> (16 - shift);
    uint32_t second = (uint32_t)(rest >> (64 - shift));
    memcpy(at, &first, 8);
    memcpy(at + 8, &second, 4);
}

// Writes u as exactly n digits, zeros in front (1 <= n <= 28, u < 10^n), in
// pieces that store_decimal takes; up to seven bytes after them change.
// Up to nine digits, the usual texts, go down in one piece, on the path
// laid out straight.
QUORFEL_ALWAYS_INLINE void store_decimal64(char *at, uint64_t u, unsigned n)
{
    if (QUORFEL_RARELY(n > 9)) {
        if (n > 20) {
            // A 64-bit value has at most 20 digits; the zeros before them
            // go down as one word.
            memcpy(at, "00000000", 8);
            at += n - 20;
            n = 20;
        }
        if (n > 16) {
            uint32_t high = (uint32_t)(u / 10000000000000000u);
            store_decimal(at, high, n - 16);
            at += n - 16;
            u -= high * 10000000000000000u;
            n = 16;
        }
        uint32_t high = (uint32_t)(u / 100000000u);
        store_decimal(at, high, n - 8);
        at += n - 8;
        u -= (uint64_t)high * 100000000u;
        n = 8;
    }
    store_decimal(at, (uint32_t)u, n);
}

// Room for the digits of any integer within 64 bits: 64 binary ones.
constexpr size_t digits_size = 64;

} // namespace detail
} // namespace quorfel

#endif
