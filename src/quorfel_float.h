// The decimal text of a double for the e, f and g conversions, worked out
// exactly in integers: the same bytes as the C library's in its default
// rounding (to nearest, ties of the exact binary value to even), without its
// set-up for a whole formatted print.  It takes only what it can do exactly
// with 64-bit quotients and a 128-bit product, and declines the rest, which
// then goes to the careful conversion (quorfel_float_careful.h).  The %a
// texts that its room holds come from quorfel_hex_float.h.
#ifndef QUORFEL_FLOAT_H
#define QUORFEL_FLOAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_digits.h"
#include "quorfel_double.h"
#include "quorfel_float_layout.h"
#include "quorfel_hex_float.h"
#include "quorfel_inline.h"
#include "quorfel_whole_number.h"

namespace quorfel {
namespace detail {

// The text is at most 30 bytes (22 digits of %g and the point, or a
// mantissa and exponent); with the word stores and loads that go past it,
// nothing beyond 46 bytes from its start is touched.  A whole number's %f
// (quorfel_whole_number.h) is taken where it fits all 48.
constexpr size_t exact_float_size = 48;
static_assert(hex_piece_size <= exact_float_size, "room for %a's text in place");

struct wide
{
    uint64_t high, low;
};

// The product of two 64-bit values from 32-bit halves, for machines without
// a 128-bit type (the 32-bit builds).
inline wide multiply_by_halves(uint64_t a, uint64_t b)
{
    uint64_t a_low = (uint32_t)a, a_high = a >> 32, b_low = (uint32_t)b, b_high = b >> 32;
    uint64_t low_low = a_low * b_low, low_high = a_low * b_high;
    uint64_t high_low = a_high * b_low, high_high = a_high * b_high;
    uint64_t middle = (low_low >> 32) + (uint32_t)low_high + (uint32_t)high_low;
    return wide{high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
                middle << 32 | (uint32_t)low_low};
}

inline wide multiply(uint64_t a, uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 uint128;
    uint128 p = (uint128)a * b;
    return wide{(uint64_t)(p >> 64), (uint64_t)p};
#else
    return multiply_by_halves(a, b);
#endif
}

// A non-negative value as its whole part and what the fraction says about
// rounding: whether it is at least a half, and whether it is anything but
// 0 or exactly a half.
struct scaled
{
    uint64_t whole;
    bool half;
    bool sticky;
};

// m * 2^e * 10^t (t <= 19), or false when its whole part needs more than
// 64 bits.
inline bool scale_up(uint64_t m, int e, unsigned t, scaled &x)
{
    wide p = multiply(m, powers_of_ten[t]);
    if (e >= 0) {
        if (p.high != 0 || e >= 64 || (e > 0 && p.low >> (64 - e) != 0))
            return false;
        x = scaled{p.low << e, false, false};
        return true;
    }
    unsigned s = (unsigned)-e;
    // m * 10^19 is below 2^117: shifted that far it is below a half.
    if (s >= 128) {
        x = scaled{0, false, true};
        return true;
    }
    // The whole part, and the s bits below it moved to the top of `top`
    // and `rest`, whose first bit is the half.
    uint64_t whole, top, rest = 0;
    if (s < 64) {
        // With up to three decimals, a double's product has no high word.
        whole = p.low >> s;
        if (p.high != 0) {
            if (p.high >> s != 0)
                return false;
            whole |= p.high << (64 - s);
        }
        top = p.low << (64 - s);
    } else if (s == 64) {
        whole = p.high;
        top = p.low;
    } else {
        whole = p.high >> (s - 64);
        top = p.high << (128 - s) | p.low >> (s - 64);
        rest = p.low << (128 - s);
    }
    x = scaled{whole, (top >> 63) != 0, (top << 1 | rest) != 0};
    return true;
}

// m * 2^e / 10^u (1 <= u <= 19) by one 64-bit division, or false when the
// dividend or the divisor needs more than 64 bits.
inline bool scale_down(uint64_t m, int e, unsigned u, scaled &x)
{
    uint64_t n = m, d = powers_of_ten[u];
    if (e >= 0) {
        if (e >= 64 || (e > 0 && m >> (64 - e) != 0))
            return false;
        n = m << e;
    } else {
        unsigned s = (unsigned)-e;
        if (s >= 64 || d >> (64 - s) != 0)
            return false;
        d <<= s;
    }
    uint64_t q = n / d, r = n - q * d;
    // The remainder against the half of d, without doubling it past 64 bits.
    bool half = r >= d - r;
    x = scaled{q, half, half ? r != d - r : r != 0};
    return true;
}

// Rounds to nearest, ties to even; false if the result needs 65 bits (n
// is then its low 64).
inline bool round_nearest(const scaled &x, uint64_t &n)
{
    bool up = x.half && (x.sticky || (x.whole & 1) != 0);
    n = x.whole + (up ? 1 : 0);
    return !(up && x.whole == UINT64_MAX);
}

// The same value with one decimal digit fewer in its whole part.
inline scaled drop_digit(const scaled &x)
{
    unsigned digit = (unsigned)(x.whole % 10);
    return scaled{x.whole / 10, digit >= 5, digit % 5 != 0 || x.half || x.sticky};
}

// The p + 1 significant digits of m * 2^e (m > 0) rounded, the decimal
// exponent of the first, and whether rounding carried into it; false when
// outside what scale_up and scale_down do.  The usual values with up to
// nine digits are within both ranges checked here: from 2^-36 on, t is at
// most 19; with up to seventeen, from 2^-9 on.
template <bool usual>
QUORFEL_ALWAYS_INLINE bool significant_digits(uint64_t m, int e, unsigned p, uint64_t &digits, int &exponent,
                                              bool &carried)
{
    int top = top_bit_exponent(m, e);
    // Past these the power of ten has no 64-bit form, or the value none.
    if (!usual && (top < -70 || top > 63))
        return false;
    // The exponent is this or one more; a whole part of p + 2 digits tells.
    int k = floor_log10_pow2(top);
    int t = (int)p - k;
    scaled x;
    if ((!usual && (t > 19 || t < -19)) || !(t >= 0 ? scale_up(m, e, (unsigned)t, x) : scale_down(m, e, (unsigned)-t, x)))
        return false;
    if (x.whole >= powers_of_ten[p + 1]) {
        x = drop_digit(x);
        ++k;
    }
    round_nearest(x, digits); // below 10^19: cannot overflow
    // Rounding up to 10^(p + 1) carries into the exponent.
    carried = digits == powers_of_ten[p + 1];
    if (carried) {
        digits = powers_of_ten[p];
        ++k;
    }
    exponent = k;
    return true;
}

// The 64-bit digits as a source for the layout (quorfel_float_layout.h):
// the digits of `n` (zeros in front where it has fewer), the first
// at position `first`.  They are rounded where the layout's text ends, or
// further on for %g, which trims them: the layout asks for no position
// below the last.
// The usual paths of e and g up to nine digits hold them in 32 bits.
template <class Digits>
struct digits_in
{
    // The 64-bit digits' positions are a few dozen; in int the compiler
    // folds what the layout works out from them.
    using position = int;

    char *at; // where the text goes on
    Digits n;
    int first, last; // the positions of the first digit and the last
    bool carry;

    QUORFEL_ALWAYS_INLINE int exponent() const { return first; }
    QUORFEL_ALWAYS_INLINE bool carried() const { return carry; }

    // Most digits end in something other than zero.  Each zero that ends
    // n takes a factor of two, so there are no more of them than binary
    // zeros end it: the most that can be is tried first.
    QUORFEL_ALWAYS_INLINE int last_nonzero() const
    {
        // Whether n % 10 == 0, in a form of which GCC works out less than
        // the whole remainder.
        if (!QUORFEL_RARELY(n / 10 * 10 == n))
            return last;
        if (n == 0)
            return first;
        constexpr unsigned most = sizeof n > 4 ? 19 : 9; // as many as a power in Digits has
        unsigned zeros = trailing_zero_bits(n);
        zeros = zeros < most ? zeros : most;
        while (n % (Digits)powers_of_ten[zeros] != 0)
            --zeros;
        return last + (int)zeros;
    }

    // All the digits held from `high` on go down in one piece, and the
    // decimals then move one byte on, in three words, which costs less
    // than dividing by a power of ten; the text ends at `shown_low`, and
    // up to 24 bytes after the point change.
    QUORFEL_ALWAYS_INLINE void put(int high, int shown_low, int point, bool show)
    {
        unsigned length = (unsigned)(high - last + 1);
        store_decimal64(at, n, length);
        char *end = at + (high - shown_low + 1);
        if (show) {
            // At most 21 decimals, in three words.
            char *fraction = at + length - (unsigned)(point - last);
            uint64_t first_word, second_word, third_word;
            memcpy(&first_word, fraction, 8);
            memcpy(&second_word, fraction + 8, 8);
            memcpy(&third_word, fraction + 16, 8);
            *fraction++ = '.';
            memcpy(fraction, &first_word, 8);
            memcpy(fraction + 8, &second_word, 8);
            memcpy(fraction + 16, &third_word, 8);
            ++end;
        }
        at = end;
    }

    QUORFEL_ALWAYS_INLINE void put_exponent(int exponent, char letter)
    {
        at = detail::put_exponent(at, exponent, letter);
    }
};

// The values that most texts show: from 2^-36 up to below 2^52, as
// m * 2^e with -64 < e < 0.  A normal double has that form from 2^-11 on;
// a smaller one may once the zero bits that end m are dropped: every value
// a single-precision host passes on ends in 29 of them.  Each conversion
// has a usual path for them (its template instance with `usual`), on which
// the compiler knows this of scale_up, scale_down and the digits' length,
// so that the path needs neither the code nor the registers of the other
// values.  What the first instance, `usual` alone, does not take goes to
// the `trimmed` one, which drops those zero bits, and what that does not
// take to the whole conversion: the first keeps all it knows of m.
QUORFEL_ALWAYS_INLINE bool usual_exponent(int e) { return (unsigned)(e + 63) <= 62u; } // -64 < e < 0

// The usual path of e and g for longer precisions, whose digits take 64
// bits (`wide`), takes the usual values from 2^-9 on, so that seventeen
// digits go to the units with a power of ten that has a 64-bit form.
QUORFEL_ALWAYS_INLINE bool wide_usual_exponent(int e) { return (unsigned)(e + 61) <= 60u; } // -62 < e < 0

// Whether the path that runs takes m * 2^e (see above); the trimmed one
// drops its zero bits first.
template <bool usual, bool trimmed, bool wide = false>
QUORFEL_ALWAYS_INLINE bool takes(uint64_t &m, int &e)
{
    if (!usual)
        return true;
    if (wide)
        return wide_usual_exponent(e);
    if (!trimmed)
        return usual_exponent(e); // m is not 0 there
    // The first path has seen that the value may be trimmed (may_trim).
    // Below 2^-36, ten to the power that brings nine digits to the units
    // has no 64-bit form.
    if (top_bit_exponent(m, e) < -36)
        return false;
    unsigned zeros = trailing_zero_bits(m);
    m >>= zeros;
    e += (int)zeros;
    return usual_exponent(e);
}

// Whether a value that the first usual path does not take may be one that
// the trimmed path does: not 0, and with a negative e, which there means
// below 2^-11.
QUORFEL_ALWAYS_INLINE bool may_trim(uint64_t m, int e) { return m != 0 && e < 0; }

// The text of %f and %F; see exact_float.  Its usual path takes the
// values whose digits fit 32 bits.
template <bool usual, bool trimmed = false>
QUORFEL_NOINLINE size_t fixed_text(char *at, double value, bool hash, uint64_t precision)
{
    uint64_t m;
    int e;
    // 10^precision must have a 64-bit form.
    if (precision > 19 || !split(value, m, e))
        return 0;
    bool taken = takes<usual, trimmed>(m, e);
    if (QUORFEL_RARELY(!taken))
        return !trimmed && may_trim(m, e) ? fixed_text<true, true>(at, value, hash, precision)
                                          : fixed_text<false>(at, value, hash, precision);
    int p = (int)precision;
    uint64_t n = 0;
    scaled x;
    if (m != 0 && !(scale_up(m, e, (unsigned)p, x) && round_nearest(x, n)))
        return usual ? 0 : whole_fixed_within(at, exact_float_size, m, e, hash, precision);
    if (usual && QUORFEL_RARELY(n >= 1000000000u))
        return fixed_text<false>(at, value, hash, precision);
    digits_in<uint64_t> d{at, n, (int)decimal_length64(n) - 1 - p, -p, false};
    fixed_layout(d, (uint64_t)p, hash);
    return (size_t)(d.at - at);
}

// The p + 1 significant digits of m * 2^e (0 for zero) as a source, the
// decimal exponent of the first and whether rounding carried into it;
// false where significant_digits declines.  For %e and %g.
template <bool usual, class Digits>
QUORFEL_ALWAYS_INLINE bool round_significant(char *at, uint64_t m, int e, unsigned p, digits_in<Digits> &d)
{
    d = digits_in<Digits>{at, 0, 0, -(int)p, false};
    if (m == 0)
        return true;
    uint64_t n;
    if (!significant_digits<usual>(m, e, p, n, d.first, d.carry))
        return false;
    d.n = (Digits)n;
    d.last = d.first - (int)p;
    return true;
}

// The digits of the usual paths of e and g up to nine, and of the others.
template <bool narrow>
struct significant_type
{
    using type = uint64_t;
};

template <>
struct significant_type<true>
{
    using type = uint32_t;
};

template <bool narrow>
using significant_digits_in = digits_in<typename significant_type<narrow>::type>;

// The largest precisions of the usual paths of e and g: nine digits, which
// fit 32 bits, or with 64-bit digits (`wide`) seventeen; the whole
// conversion takes one more: p + 2 digits must fit in 64 bits.
constexpr uint64_t most_exponential_precision(bool usual, bool wide) { return usual ? (wide ? 16 : 8) : 17; }
constexpr uint64_t most_general_precision(bool usual, bool wide) { return usual ? (wide ? 17 : 9) : 18; }

// The text of %e and %E; see exact_float.
template <bool usual, bool trimmed = false, bool wide = false>
QUORFEL_NOINLINE size_t exponential_text(char *at, double value, char conv, bool hash, uint64_t precision)
{
    uint64_t m;
    int e;
    // A whole part of p + 2 digits must fit in 64 bits.
    if (QUORFEL_RARELY(precision > most_exponential_precision(usual, wide)))
        return usual ? exponential_text<false>(at, value, conv, hash, precision) : 0;
    if (!split(value, m, e))
        return 0;
    bool taken = takes<usual, trimmed, wide>(m, e);
    if (QUORFEL_RARELY(!taken))
        return !trimmed && !wide && may_trim(m, e)
                   ? exponential_text<true, true>(at, value, conv, hash, precision)
                   : exponential_text<false>(at, value, conv, hash, precision);
    significant_digits_in<usual && !wide> d;
    if (!round_significant<usual>(at, m, e, (unsigned)precision, d))
        return 0;
    // Where decimals follow the first digit, the layout then knows the
    // point shows, '#' or not.
    if (precision != 0)
        exponential_layout(d, precision, hash, conv);
    else
        exponential_layout(d, 0, hash, conv);
    return (size_t)(d.at - at);
}

// The text of %g and %G; see exact_float.
template <bool usual, bool trimmed = false, bool wide = false>
QUORFEL_NOINLINE size_t general_text(char *at, double value, char conv, bool hash, uint64_t precision)
{
    uint64_t m;
    int e;
    // p + 2 significant digits must fit in 64 bits.
    if (QUORFEL_RARELY(precision > most_general_precision(usual, wide)))
        return usual ? general_text<false>(at, value, conv, hash, precision) : 0;
    if (!split(value, m, e))
        return 0;
    bool taken = takes<usual, trimmed, wide>(m, e);
    if (QUORFEL_RARELY(!taken))
        return !trimmed && !wide && may_trim(m, e)
                   ? general_text<true, true>(at, value, conv, hash, precision)
                   : general_text<false>(at, value, conv, hash, precision);
    uint64_t significant = general_significant(precision);
    significant_digits_in<usual && !wide> d;
    if (!round_significant<usual>(at, m, e, (unsigned)significant - 1, d))
        return 0;
    // With '#' known, the layout keeps neither the flag nor what it decides.
    if (hash)
        general_layout(d, significant, true, conv);
    else
        general_layout(d, significant, false, conv);
    return (size_t)(d.at - at);
}

// Writes the text of one floating conversion of `value` at `at`, which has
// room for exact_float_size bytes, without its sign or padding, and returns
// it with the sign and, for %a, its 0x.  Declines (a length of 0) what it
// cannot do exactly, which the careful conversion then does.  `sign` is
// '+', ' ' or 0 for a value that is not negative; without a precision, e, f
// and g take 6 and %a as many digits as the value has.  The case of the
// exponent's letter is looked up in the conversions, out of the caller's
// way.
QUORFEL_ALWAYS_INLINE float_text exact_float(char *at, double value, char conv, char sign, bool hash,
                                             bool has_precision, uint64_t precision)
{
    char lower = (char)(conv | 0x20);
    uint64_t p = has_precision ? precision : 6;
    size_t length = 0;
    // Each form's path for its precision is chosen here, so that the
    // longer precisions cost no entry into the usual path.
    if (lower == 'f') {
        length = fixed_text<true>(at, value, hash, p);
    } else if (lower == 'e') {
        length = QUORFEL_RARELY(p > most_exponential_precision(true, false))
                     ? exponential_text<true, false, true>(at, value, conv, hash, p)
                     : exponential_text<true>(at, value, conv, hash, p);
    } else if (lower == 'g') {
        length = QUORFEL_RARELY(p > most_general_precision(true, false))
                     ? general_text<true, false, true>(at, value, conv, hash, p)
                     : general_text<true>(at, value, conv, hash, p);
    } else if (QUORFEL_RARELY(lower == 'a')) {
        float_text text = hex_text(at, exact_float_size, value, conv, hash, has_precision, precision);
        text.sign = sign_byte(bits_of(value), sign);
        return text;
    }
    // Worked out here rather than in the conversions, which then keep
    // neither the sign nor the value's bits across their work.
    return float_text{length, sign_byte(bits_of(value), sign), 0, 0};
}

} // namespace detail
} // namespace quorfel

#endif // QUORFEL_FLOAT_H
