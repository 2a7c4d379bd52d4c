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

// The digits of a number beyond 64 bits come in pieces of eight, base 10^8.
constexpr uint64_t piece_base = 100000000;

// 2^k for k from 0 to 127 in five base-10^8 pieces, the lowest first.
struct powers_of_two_in_eights
{
    uint32_t piece[128][5];
};

constexpr powers_of_two_in_eights make_powers_of_two_in_eights()
{
    powers_of_two_in_eights t{};
    t.piece[0][0] = 1;
    for (int k = 1; k < 128; ++k) {
        uint32_t carry = 0;
        for (int i = 0; i < 5; ++i) {
            uint32_t twice = t.piece[k - 1][i] * 2 + carry;
            carry = twice >= piece_base;
            t.piece[k][i] = twice - (carry ? (uint32_t)piece_base : 0);
        }
    }
    return t;
}

constexpr powers_of_two_in_eights two_in_eights = make_powers_of_two_in_eights();

// The eight digits of u (below 10^8) as a word, the first in its lowest
// byte.
QUORFEL_ALWAYS_INLINE uint64_t eight_digit_word(uint32_t u)
{
    char text[8];
    store_decimal(text, u, 8);
    uint64_t word;
    memcpy(&word, text, 8);
    return word;
}

// Writes the last n (1 to 15) of the sixteen digits high * 10^8 + low at
// `at`, as two words shifted past the zeros in front, so that no branch
// depends on n; sixteen bytes change.
QUORFEL_ALWAYS_INLINE void store_last_of_sixteen(char *at, uint32_t high, uint32_t low, unsigned n)
{
    uint64_t high_word = eight_digit_word(high), low_word = eight_digit_word(low);
    unsigned dropped = 16 - n;
    // All ones where the first word keeps digits, chosen by masks, which
    // GCC makes no branch of.
    uint64_t keeps = (uint64_t)0 - (dropped < 8);
    uint64_t first = (high_word & keeps) | (low_word & ~keeps), second = low_word & keeps;
    unsigned shift = 8 * (dropped % 8);
    first = first >> shift | second << 1 << (63 - shift);
    second >>= shift;
    memcpy(at, &first, 8);
    memcpy(at + 8, &second, 8);
}

// Writes the digits of m * 2^e (m > 0, e >= 0, below 2^128) at `at` and
// returns how many there are; up to seven bytes after them change.
//
// Beyond 64 bits, with m odd, the value is the sum of m's low 26 bits times
// 2^e and its high bits times 2^(e + 26), taken piece by piece: each
// product of a piece below 10^8 and 27 bits or fewer, and their sum with
// the carry, fits 64 bits, so that the only steps in series are the carries
// from one piece to the next, one multiplication each (dividing the value
// as two words by 10^8 took three a piece: %f of floats from 1e30 on, 38
// ns a message against 30 by GCC).  The value is at least 2^64, above
// 10^19, and below 2^128, under 10^39: its first digits, up to 15, are
// those above the three lowest pieces, or below 10^24, where there are
// none, the third piece's.
inline unsigned store_whole_decimal(char *at, uint64_t m, int e)
{
    if (bit_length(m) + (unsigned)e <= 64) {
        uint64_t v = m << e;
        unsigned n = decimal_length64(v);
        store_decimal64(at, v, n);
        return n;
    }
    unsigned zeros = trailing_zero_bits(m);
    m >>= zeros;
    e += (int)zeros;
    uint64_t low = m & ((1u << 26) - 1), high = m >> 26;
    // With no high bits, their power is never read past the table: m * 2^e
    // below 2^128 with m at least 2^26 makes e + 26 at most 127.
    const uint32_t *low_power = two_in_eights.piece[e], *high_power = two_in_eights.piece[high != 0 ? e + 26 : e];
    uint32_t piece[3];
    uint64_t carry = 0;
    for (int i = 0; i < 3; ++i) {
        uint64_t sum = carry + low * low_power[i] + high * high_power[i];
        piece[i] = (uint32_t)(sum % piece_base);
        carry = sum / piece_base;
    }
    // The digits above those pieces, below 10^15: the terms wrap, their
    // sum does not.
    uint64_t above = carry + low * low_power[3] + high * high_power[3] +
                     (low * low_power[4] + high * high_power[4]) * piece_base;
    if (above == 0) {
        unsigned n = decimal_length(piece[2]);
        store_decimal(at, piece[2], n);
        store_decimal(at + n, piece[1], 8);
        store_decimal(at + n + 8, piece[0], 8);
        return n + 16;
    }
    // How many digits lie above, which varies from one value to the next
    // across the range of a float, decides no branch: counted from the
    // bits (log10(2) is about 1233 / 4096) and a power of ten, and written
    // as the last of sixteen (branches on the count cost %f of floats from
    // 1e30 on a mispredicted jump every other message, 35 ns against 28).
    unsigned n = (unsigned)(bit_length(above) * 1233 >> 12);
    n += above >= powers_of_ten[n];
    store_last_of_sixteen(at, (uint32_t)(above / piece_base), (uint32_t)(above % piece_base), n);
    store_decimal(at + n, piece[2], 8);
    store_decimal(at + n + 8, piece[1], 8);
    store_decimal(at + n + 16, piece[0], 8);
    return n + 24;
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
