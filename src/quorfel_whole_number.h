// The %f text of a whole number below 2^128, which every large float and
// double up to 2^128 is: its digits come from two 64-bit words, eight at a
// time, without the limbs (quorfel_big_decimal.h), and it has no fraction,
// so nothing rounds and every decimal is a zero.  Laid out as every source
// of digits is (quorfel_float_layout.h).
#ifndef QUORFEL_WHOLE_NUMBER_H
#define QUORFEL_WHOLE_NUMBER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_clipped_text.h"
#include "quorfel_digits.h"
#include "quorfel_double.h"
#include "quorfel_float_layout.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// Whether m * 2^e (m > 0) is a whole number below 2^128; if so, it is made
// m * 2^e with e >= 0.
inline bool whole_below_2_128(uint64_t &m, int &e)
{
    if (e < 0) {
        if (e <= -64 || trailing_zero_bits(m) < (unsigned)-e)
            return false;
        m >>= -e;
        e = 0;
    }
    return top_bit_exponent(m, e) < 128;
}

// The longest text: 39 digits, and the seven bytes that a digit writer may
// change after them.
constexpr size_t whole_digits_size = 39 + 7;

// Writes the digits of m * 2^e (m > 0, e >= 0, below 2^128) at `at` and
// returns how many there are; up to seven bytes after them change.
inline unsigned store_whole_decimal(char *at, uint64_t m, int e)
{
    uint64_t high = e == 0 ? 0 : e < 64 ? m >> (64 - e) : m << (e - 64);
    uint64_t low = e < 64 ? m << e : 0;
    // While the value needs more than 64 bits, its last eight digits come
    // off by a long division in 32-bit steps: a remainder below 10^8 and 32
    // more bits fit 64.  Below 2^128 there are 39 digits at most, of which
    // the first 15 fit 64 bits: three rounds.
    constexpr uint64_t chunk = 100000000;
    uint32_t last[3];
    int rounds = 0;
    for (; high != 0; ++rounds) {
        uint64_t x = high % chunk << 32 | low >> 32;
        high /= chunk;
        uint64_t y = x % chunk << 32 | (uint32_t)low;
        low = x / chunk << 32 | y / chunk;
        last[rounds] = (uint32_t)(y % chunk);
    }
    unsigned n = decimal_length64(low);
    store_decimal64(at, low, n);
    for (int i = rounds - 1; i >= 0; --i, n += 8)
        store_decimal(at + n, last[i], 8);
    return n;
}

// The digits as a source for %f's layout, which asks for all of the whole
// part and then for decimals: positions length - 1 down to 0 hold the
// digits, those below 0 zeros.
struct whole_digits
{
    using position = int64_t;

    clipped_text &t;
    const char *text;
    unsigned length;

    int exponent() const { return (int)length - 1; }

    void put(int64_t, int64_t low, int64_t, bool show)
    {
        t.put(text, length);
        if (show)
            t.put('.');
        t.fill('0', (uint64_t)-low);
    }
};

// The text of %f and %F after the sign for a whole number m * 2^e below
// 2^128 (m > 0, e >= 0).
inline void whole_fixed(clipped_text &t, uint64_t m, int e, bool hash, uint64_t precision)
{
    char text[whole_digits_size];
    whole_digits d{t, text, store_whole_decimal(text, m, e)};
    fixed_layout(d, precision, hash);
}

// The room the quick text of a whole number needs: its digits and the
// bytes their writer may change after them, or the digits, the point and a
// word store of zeros.
constexpr size_t whole_text_room = 48;
static_assert(whole_digits_size <= whole_text_room && 39 + 1 + 8 <= whole_text_room, "room for the quick text");

// The most decimals the quick text takes: three word stores of zeros.
constexpr uint64_t most_whole_decimals = 24;

// Writes n zeros (n <= most_whole_decimals) at z, in word stores that end
// within the larger of 8 and n bytes from z.
QUORFEL_ALWAYS_INLINE void put_zeros(char *z, unsigned n)
{
    memcpy(z, "00000000", 8);
    if (n > 8) {
        if (n > 16)
            memcpy(z + 8, "00000000", 8);
        memcpy(z + n - 8, "00000000", 8);
    }
}

// The digits already in place, ending at `end`, as a source for %f's
// layout on the quick way, which puts the point and the zeros after them.
struct placed_whole_digits
{
    using position = int;

    char *end;
    unsigned length;

    QUORFEL_ALWAYS_INLINE int exponent() const { return (int)length - 1; }

    QUORFEL_ALWAYS_INLINE void put(int, int low, int, bool show)
    {
        if (show) {
            *end++ = '.';
            put_zeros(end, (unsigned)-low);
            end += -low;
        }
    }
};

// The same text written in place at `at`, which has whole_text_room
// bytes, and its length, for a value m * 2^e (m > 0) of any kind, when it
// is a whole number below 2^128 whose text fits that room and precision is
// at most most_whole_decimals; else 0.
inline size_t whole_fixed_within(char *at, uint64_t m, int e, bool hash, uint64_t precision)
{
    if (!whole_below_2_128(m, e))
        return 0;
    unsigned length = store_whole_decimal(at, m, e);
    if (length + (shows_point(precision, hash) ? 1 + precision : 0) > whole_text_room)
        return 0;
    placed_whole_digits d{at + length, length};
    fixed_layout(d, precision, hash);
    return (size_t)(d.end - at);
}

} // namespace detail
} // namespace quorfel

#endif
