// The decimal text of a double for the e, f and g conversions, worked out
// exactly in integers: the same bytes as the C library's in its default
// rounding (to nearest, ties of the exact binary value to even), without its
// set-up for a whole formatted print.  It takes only what it can do exactly
// with 64-bit quotients and a 128-bit product, and declines the rest, which
// then goes to the careful conversion (quorfel_float_careful.h).
#ifndef QUORFEL_FLOAT_H
#define QUORFEL_FLOAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_digits.h"
#include "quorfel_double.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// The text is at most 30 bytes (22 digits of %g and the point, or a
// mantissa and exponent); with the word stores and loads that go past it,
// nothing beyond 46 bytes from its start is touched.
constexpr size_t exact_float_size = 48;

constexpr uint64_t powers_of_ten[20] = {1u, 10u, 100u, 1000u, 10000u, 100000u,
    1000000u, 10000000u, 100000000u, 1000000000u, 10000000000u, 100000000000u,
    1000000000000u, 10000000000000u, 100000000000000u, 1000000000000000u,
    10000000000000000u, 100000000000000000u, 1000000000000000000u,
    10000000000000000000u};

inline unsigned decimal_length64(uint64_t u)
{
    if (u < 4294967296u)
        return decimal_length((uint32_t)u);
    if (u < 10000000000u)
        return 10;
    return 10 + decimal_length((uint32_t)(u / 10000000000u));
}

// Writes u as exactly n digits, zeros in front (n >= 1, u < 10^n), in
// pieces that store_decimal takes; up to seven bytes after them change.
// Up to nine digits, the usual texts, go down in one piece, on the path
// laid out straight.
inline void store_decimal64(char *at, uint64_t u, unsigned n)
{
    if (QUORFEL_RARELY(n > 9)) {
        if (n > 16) {
            for (; n > 20; --n)
                *at++ = '0'; // a 64-bit value has at most 20 digits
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

// Rounds to nearest, ties to even; false if the result needs 65 bits.
inline bool round_nearest(const scaled &x, uint64_t &n)
{
    bool up = x.half && (x.sticky || (x.whole & 1) != 0);
    if (up && x.whole == UINT64_MAX)
        return false;
    n = x.whole + (up ? 1 : 0);
    return true;
}

// The same value with one decimal digit fewer in its whole part.
inline scaled drop_digit(const scaled &x)
{
    unsigned digit = (unsigned)(x.whole % 10);
    return scaled{x.whole / 10, digit >= 5, digit % 5 != 0 || x.half || x.sticky};
}

// floor(log10(2^b)) for |b| below 1650.
inline int floor_log10_pow2(int b)
{
    return b >= 0 ? b * 78913 >> 18 : -((-b * 78913 + (1 << 18) - 1) >> 18);
}

// The p + 1 significant digits of m * 2^e (m > 0) rounded, the decimal
// exponent of the first, and whether rounding carried into it; false when
// outside what scale_up and scale_down do.
inline bool significant_digits(uint64_t m, int e, unsigned p, uint64_t &digits, int &exponent,
                               bool &carried)
{
    int top = 63 - __builtin_clzll(m) + e; // 2^top <= value < 2^(top + 1)
    // Past these the power of ten has no 64-bit form, or the value none.
    if (top < -70 || top > 63)
        return false;
    // The exponent is this or one more; a whole part of p + 2 digits tells.
    int k = floor_log10_pow2(top);
    int t = (int)p - k;
    scaled x;
    if (t > 19 || t < -19 || !(t >= 0 ? scale_up(m, e, (unsigned)t, x) : scale_down(m, e, (unsigned)-t, x)))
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

// The decimal point shows when digits follow it, or when '#' asks for it.
QUORFEL_ALWAYS_INLINE bool shows_point(uint64_t decimals, bool hash) { return decimals > 0 || hash; }

// Writes n / 10^decimals with that many decimals, and the point when there
// are any or `point` asks for it; `length` is the number of digits of n
// (any count from 1 up for zero), which %e and %g know without measuring.
// The digits go down in one piece and the decimals then move one byte on,
// in three words, which costs less than dividing by 10^decimals; up to 24
// bytes after the point change.
inline char *put_fixed(char *at, uint64_t n, unsigned length, unsigned decimals, bool point)
{
    if (length <= decimals)
        length = decimals + 1; // a zero before the point
    store_decimal64(at, n, length);
    if (!shows_point(decimals, point))
        return at + length;
    // At most 21 decimals, in three words.
    char *fraction = at + length - decimals;
    uint64_t first, second, third;
    memcpy(&first, fraction, 8);
    memcpy(&second, fraction + 8, 8);
    memcpy(&third, fraction + 16, 8);
    *fraction++ = '.';
    memcpy(fraction, &first, 8);
    memcpy(fraction + 8, &second, 8);
    memcpy(fraction + 16, &third, 8);
    return at + length + 1;
}

// The letter of the exponent of e and g, in the case of the conversion.
QUORFEL_ALWAYS_INLINE char exponent_letter(char conv) { return (conv | 0x20) == 'g' ? (char)(conv - ('g' - 'e')) : conv; }

// The exponent of e and g is its letter, its sign and at least two digits.
constexpr char exponent_sign(int exponent) { return exponent < 0 ? '-' : '+'; }

// The sign and two digits of every exponent from -99 to 99, so that the
// usual exponent goes down by one load and one store.
struct exponent_texts
{
    char text[199][4];
};

constexpr exponent_texts make_exponent_texts()
{
    exponent_texts t{};
    for (int exponent = -99; exponent <= 99; ++exponent) {
        unsigned u = (unsigned)(exponent < 0 ? -exponent : exponent);
        char *text = t.text[exponent + 99];
        text[0] = exponent_sign(exponent);
        text[1] = digit_pairs[u * 2];
        text[2] = digit_pairs[u * 2 + 1];
    }
    return t;
}

constexpr exponent_texts two_digit_exponents = make_exponent_texts();

// Writes the exponent; one byte after it changes.
inline char *put_exponent(char *at, int exponent, char letter)
{
    *at++ = letter;
    if (QUORFEL_RARELY(exponent < -99 || exponent > 99)) {
        unsigned u = (unsigned)(exponent < 0 ? -exponent : exponent);
        *at++ = exponent_sign(exponent);
        *at++ = (char)('0' + u / 100);
        memcpy(at, digit_pairs + u % 100 * 2, 2);
        return at + 2;
    }
    memcpy(at, two_digit_exponents.text[(unsigned)(exponent + 99)], 4);
    return at + 3;
}

// %g's form once its digits are rounded to `significant` of them with the
// first at `exponent`: plain when the exponent lies in -4 .. significant - 1,
// with the decimals that keep `significant` digits, else the e form with
// significant - 1.  A value that carries out of the plain range keeps the
// plain form's count of decimals in glibc, which is none: 99.96 as %#.2g is
// 1.e+02.
struct general_form
{
    bool plain;
    uint64_t decimals;
};

inline general_form general(int exponent, uint64_t significant, bool hash, bool carried)
{
    bool plain = exponent >= -4 && (exponent < 0 || (uint64_t)exponent < significant);
    uint64_t decimals = plain ? significant - 1 - (uint64_t)(int64_t)exponent : significant - 1;
    if (hash && carried && exponent >= 0 && (uint64_t)exponent == significant)
        decimals = 0;
    return general_form{plain, decimals};
}

// A floating text, which starts with its first digit, and the sign that
// goes ahead of it and of any zeros (0 for none).
struct float_text
{
    size_t length; // 0: declined
    char sign;
};

// The sign a value's text starts with: '-' for every value whose sign bit
// is set (-0 and NaN too), else `sign` ('+', ' ' or 0 for none).
QUORFEL_ALWAYS_INLINE char sign_byte(uint64_t bits, char sign) { return bits >> 63 ? '-' : sign; }

// The values that most texts show: normal ones from 2^-11 up to below
// 2^52, m * 2^e with -64 < e < 0.  Each conversion has a usual path for
// them (its template instance with `usual`), on which the compiler knows
// this of scale_up, scale_down and put_fixed, so that the path needs
// neither the code nor the registers of the other values; it hands those
// to the whole conversion.
QUORFEL_ALWAYS_INLINE bool usual_value(uint64_t m, int e) { return m != 0 && e < 0 && e > -64; }

// The text of %f and %F; see exact_float.  Its usual path takes the
// values whose digits fit 32 bits.
template <bool usual>
QUORFEL_NOINLINE size_t fixed_text(char *at, double value, bool hash, uint64_t precision)
{
    uint64_t m;
    int e;
    // 10^precision must have a 64-bit form.
    if (precision > 19 || !split(value, m, e))
        return 0;
    if (usual && QUORFEL_RARELY(!usual_value(m, e)))
        return fixed_text<false>(at, value, hash, precision);
    unsigned p = (unsigned)precision;
    uint64_t n = 0;
    scaled x;
    if (m != 0 && !(scale_up(m, e, p, x) && round_nearest(x, n)))
        return 0;
    if (usual && QUORFEL_RARELY(n >= 1000000000u))
        return fixed_text<false>(at, value, hash, precision);
    return (size_t)(put_fixed(at, n, decimal_length64(n), p, hash) - at);
}

// The p + 1 significant digits of m * 2^e (0 for zero), the decimal
// exponent of the first and whether rounding carried into it; false where
// significant_digits declines.  For %e and %g.
struct rounded
{
    uint64_t digits;
    int exponent;
    bool carried;
};

QUORFEL_ALWAYS_INLINE bool round_significant(uint64_t m, int e, unsigned p, rounded &r)
{
    r = rounded{0, 0, false};
    return m == 0 || significant_digits(m, e, p, r.digits, r.exponent, r.carried);
}

// The text of %e and %E; see exact_float.  Its usual path takes up to nine
// digits.
template <bool usual>
QUORFEL_NOINLINE size_t exponential_text(char *at, double value, char letter, bool hash, uint64_t precision)
{
    uint64_t m;
    int e;
    // A whole part of p + 2 digits must fit in 64 bits.
    if (QUORFEL_RARELY(precision > (usual ? 8 : 17)))
        return usual ? exponential_text<false>(at, value, letter, hash, precision) : 0;
    if (!split(value, m, e))
        return 0;
    if (usual && QUORFEL_RARELY(!usual_value(m, e)))
        return exponential_text<false>(at, value, letter, hash, precision);
    rounded r;
    if (!round_significant(m, e, (unsigned)precision, r))
        return 0;
    // p + 1 digits, or zero.
    char *o = put_fixed(at, r.digits, (unsigned)precision + 1, (unsigned)precision, hash);
    return (size_t)(put_exponent(o, r.exponent, letter) - at);
}

// The text of %g and %G: the digits of %e, without an exponent in the plain
// range, and without trailing zeros unless '#' keeps them; see exact_float.
// Its usual path takes up to nine digits.
template <bool usual>
QUORFEL_NOINLINE size_t general_text(char *at, double value, char letter, bool hash, uint64_t precision)
{
    uint64_t m;
    int e;
    // The precision counts significant digits, at least one; p + 2 of them
    // must fit in 64 bits.
    if (QUORFEL_RARELY(precision > (usual ? 9 : 18)))
        return usual ? general_text<false>(at, value, letter, hash, precision) : 0;
    if (!split(value, m, e))
        return 0;
    if (usual && QUORFEL_RARELY(!usual_value(m, e)))
        return general_text<false>(at, value, letter, hash, precision);
    unsigned significant = precision == 0 ? 1 : (unsigned)precision;
    unsigned p = significant - 1;
    rounded r;
    if (!round_significant(m, e, p, r))
        return 0;
    general_form form = general(r.exponent, significant, hash, r.carried);
    unsigned decimals = (unsigned)form.decimals;
    uint64_t digits = r.digits;
    if (QUORFEL_RARELY(!form.plain && decimals != p))
        digits /= powers_of_ten[p - decimals]; // fewer decimals than digits after the first
    // The digits of %e, or as many fewer as were divided off.
    char *o = put_fixed(at, digits, form.plain ? significant : decimals + 1, decimals, hash);
    if (!hash && decimals > 0) {
        while (o[-1] == '0')
            --o;
        if (o[-1] == '.')
            --o;
    }
    if (!form.plain)
        o = put_exponent(o, r.exponent, letter);
    return (size_t)(o - at);
}

// Writes the text of one e E f F g G conversion of `value` at `at`, which
// has room for exact_float_size bytes, without its sign or padding, and
// returns it with the sign.  Declines (a length of 0) what it cannot do
// exactly, which the careful conversion then does.  `sign` is '+', ' ' or
// 0 for a value that is not negative, `precision` the one in force.
QUORFEL_ALWAYS_INLINE float_text exact_float(char *at, double value, char conv, char sign, bool hash,
                                             uint64_t precision)
{
    char lower = (char)(conv | 0x20);
    size_t length = 0; // %a is the careful conversion's
    if (lower == 'f')
        length = fixed_text<true>(at, value, hash, precision);
    else if (lower == 'e')
        length = exponential_text<true>(at, value, exponent_letter(conv), hash, precision);
    else if (lower == 'g')
        length = general_text<true>(at, value, exponent_letter(conv), hash, precision);
    // Worked out here rather than in the conversions, which then keep
    // neither the sign nor the value's bits across their work.
    return float_text{length, sign_byte(bits_of(value), sign)};
}

} // namespace detail
} // namespace quorfel

#endif // QUORFEL_FLOAT_H
