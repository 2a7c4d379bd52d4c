// A double's fields, read from its bits, for every conversion that looks
// inside a number: the floating texts and a number's exact integer part.
#ifndef QUORFEL_DOUBLE_H
#define QUORFEL_DOUBLE_H

#include <stdint.h>
#include <string.h>

#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

QUORFEL_ALWAYS_INLINE uint64_t bits_of(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

QUORFEL_ALWAYS_INLINE bool sign_bit_of(double value) { return bits_of(value) >> 63 != 0; }

// Whether a value that is not finite is NaN rather than an infinity.
QUORFEL_ALWAYS_INLINE bool is_nan_bits(uint64_t bits) { return (bits & 0xfffffffffffffu) != 0; }

// A finite double's magnitude as m * 2^e (m below 2^53); returns false for
// NaN and the infinities.
QUORFEL_ALWAYS_INLINE bool split(double value, uint64_t &m, int &e)
{
    uint64_t bits = bits_of(value);
    unsigned biased = (unsigned)(bits >> 52) & 0x7ff;
    if (biased == 0x7ff)
        return false;
    m = bits & 0xfffffffffffffu;
    e = -1074;
    if (biased != 0) {
        m |= (uint64_t)1 << 52;
        e = (int)biased - 1075;
    }
    return true;
}

// The same with m normalised, its top bit at 63 (m = 0 for zero), as the
// exact conversion's product wants it: a normal double's by a constant
// shift, a subnormal's by its leading zeros.  From the bits, so that a
// bound worked out from them at compile time takes the same steps.
QUORFEL_ALWAYS_INLINE constexpr bool split_normalised_bits(uint64_t bits, uint64_t &m, int &e)
{
    unsigned biased = (unsigned)(bits >> 52) & 0x7ff;
    if (biased == 0x7ff)
        return false;
    m = bits << 11 | (uint64_t)1 << 63;
    e = (int)biased - 1075 - 11;
    if (QUORFEL_RARELY(biased == 0)) {
        m = bits << 12 >> 12; // the sign bit cleared
        e = -1074;
        if (m != 0) {
            unsigned zeros = (unsigned)__builtin_clzll(m);
            m <<= zeros;
            e -= (int)zeros;
        }
    }
    return true;
}

QUORFEL_ALWAYS_INLINE bool split_normalised(double value, uint64_t &m, int &e)
{
    return split_normalised_bits(bits_of(value), m, e);
}

// floor(log10(2^b)) for |b| below 1650: 78913 / 2^18 is just above
// log10(2), and 500 * 2^18 makes every product positive before the shift,
// which then floors.
QUORFEL_ALWAYS_INLINE constexpr int floor_log10_pow2(int b)
{
    return (int)((unsigned)(b * 78913 + 500 * (1 << 18)) >> 18) - 500;
}

// The zero bits below the lowest set bit of m (m > 0).  Where words are 32
// bits the compiler would call a helper of its own library for a 64-bit
// count, and the 32-bit ARM module links without that library.
QUORFEL_ALWAYS_INLINE unsigned trailing_zero_bits(uint64_t m)
{
#if UINTPTR_MAX > 0xffffffffu
    return (unsigned)__builtin_ctzll(m);
#else
    uint32_t low = (uint32_t)m;
    return low != 0 ? (unsigned)__builtin_ctz(low) : 32 + (unsigned)__builtin_ctz((uint32_t)(m >> 32));
#endif
}

// The binary exponent of the first bit of m * 2^e (m > 0): 2^top <= value < 2^(top + 1).
QUORFEL_ALWAYS_INLINE int top_bit_exponent(uint64_t m, int e) { return 63 - __builtin_clzll(m) + e; }

// The decimal exponent of the first digit of m * 2^e (m > 0), or one less.
QUORFEL_ALWAYS_INLINE int decimal_exponent_estimate(uint64_t m, int e) { return floor_log10_pow2(top_bit_exponent(m, e)); }

} // namespace detail
} // namespace quorfel

#endif
