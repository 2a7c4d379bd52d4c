// The decimal text of a double for the e, f and g conversions, worked out
// in integers: the same bytes as the C library's in its default rounding (to
// nearest, ties of the exact binary value to even), without its set-up for
// a whole formatted print.  Every finite value is scaled by a power of ten
// from a table of 128-bit ones (quorfel_powers_of_ten.h), whose error is
// bounded so that a digit is never wrong; it takes every text whose digits
// fit 64 bits, and declines the rest and the few ties the bound cannot
// tell, which then go to the careful conversion (quorfel_float_careful.h).
// The %a texts that its room holds come from quorfel_hex_float.h.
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
#include "quorfel_powers_of_ten.h"
#include "quorfel_whole_number.h"

namespace quorfel {
namespace detail {

// The text is at most 30 bytes (22 digits of %g and the point, or a
// mantissa and exponent); with the word stores and loads that go past it,
// nothing beyond 46 bytes from its start is touched.  A whole number's %f
// (quorfel_whole_number.h) is taken where it fits all 48.
constexpr size_t exact_float_size = 48;
static_assert(hex_piece_size <= exact_float_size, "room for %a's text in place");
static_assert(whole_text_room <= exact_float_size, "room for a whole number's text in place");

struct wide
{
    uint64_t high, low;
};

// The product of two 64-bit values from 32-bit halves, for machines without
// a 128-bit type (the 32-bit builds).
constexpr wide multiply_by_halves(uint64_t a, uint64_t b)
{
    uint64_t a_low = (uint32_t)a, a_high = a >> 32, b_low = (uint32_t)b, b_high = b >> 32;
    uint64_t low_low = a_low * b_low, low_high = a_low * b_high;
    uint64_t high_low = a_high * b_low, high_high = a_high * b_high;
    uint64_t middle = (low_low >> 32) + (uint32_t)low_high + (uint32_t)high_low;
    return wide{high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
                middle << 32 | (uint32_t)low_low};
}

constexpr wide multiply(uint64_t a, uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 uint128;
    uint128 p = (uint128)a * b;
    return wide{(uint64_t)(p >> 64), (uint64_t)p};
#else
    return multiply_by_halves(a, b);
#endif
}

// A value x >= 0 scaled by a power of ten, as its whole part and what its
// fraction f is known to be: with 0 <= r < 1, r > 0 exactly when `rest`,
// f lies from (fraction + r) / 2^64 up to below (fraction + r + 2) / 2^64,
// and is exactly (fraction + r) / 2^64 when `exact`.
struct scaled
{
    uint64_t whole, fraction;
    bool rest, exact;
};

// W = m * P in three words, the lowest first; with `short_power` P's low
// word is zero and W's too.
struct product
{
    uint64_t w0, w1, w2;
};

template <bool short_power>
QUORFEL_ALWAYS_INLINE constexpr product product_of(uint64_t m, const power_of_ten &power)
{
    wide high = multiply(m, power.high);
    product w{0, high.low, high.high};
    if (!short_power) {
        wide low = multiply(m, power.low);
        w.w0 = low.low;
        w.w1 += low.high;
        w.w2 += w.w1 < low.high ? 1 : 0;
    }
    return w;
}

// m * 2^e * 10^t, m normalised (2^63 <= m < 2^64, split_normalised), or
// false when its whole part needs more than 64 bits or the table has no
// 10^t.
//
// With 10^t = P * 2^q plus what the table cut off, P * theta * 2^q with
// 0 <= theta < 1 (quorfel_powers_of_ten.h), the value is X = m * (P + theta)
// * 2^-s, s = -e - q.  The product W = m * P, 192 bits, is exact, and so is
// A = W * 2^-s, which the whole part and the 64 bits below it are taken
// from; what A misses, X - A = m * theta * 2^-s, is below m * 2^-s.  A's
// whole part fits 64 bits, so m * P * 2^-s < 2^64, and P >= 2^127 makes
// m * 2^-s < 2^-63: A is below X by less than 2 in the last of its 64
// fraction bits, and by nothing when 10^t is exact.
//
// With `short_power` the caller knows 0 <= t <= 27, where P's low word is
// zero (5^27 < 2^64): one product, and exact.
constexpr unsigned short_power_most = 27;

// With `range_first` (%f's, whose values too small to show are common) the
// range of s is told before the product, so that such a value makes none;
// the others make it first, which their usual path takes quicker (%g by
// GCC 12: 3 instructions a message fewer).
template <bool short_power, bool range_first = false>
QUORFEL_ALWAYS_INLINE constexpr bool scale(uint64_t m, int e, int t, scaled &x)
{
    if (!short_power && (t < smallest_power_of_ten || t > largest_power_of_ten))
        return false;
    const power_of_ten &power = wide_powers_of_ten[t - smallest_power_of_ten];
    int s = -e - (floor_log2_pow10(t) - 127);
    product w{};
    if (!range_first)
        w = product_of<short_power>(m, power);
    bool exact = short_power || (unsigned)t <= (unsigned)last_exact_power_of_ten;
    // W is at least 2^190, so s from 128 to 191 leaves the whole part in
    // w2, the usual case.
    if (QUORFEL_RARELY((unsigned)(s - 128) >= 64u)) {
        // Below 1 (only %f asks for so little); from s = 193 on, below a
        // half, as m * (P + 1) <= 2^192, which a fraction of 0 says.
        if (s > 192) {
            x = scaled{0, 0, true, exact};
            return true;
        }
        if (range_first)
            w = product_of<short_power>(m, power);
        if (s == 192) {
            x = scaled{0, w.w2, (w.w1 | w.w0) != 0, exact};
            return true;
        }
        // From s = 126 down the whole part is at least 2^64.
        if (s < 127 || w.w2 >> 63 != 0)
            return false;
        x = scaled{w.w2 << 1 | w.w1 >> 63, w.w1 << 1 | w.w0 >> 63, (w.w0 << 1) != 0, exact};
        return true;
    }
    if (range_first)
        w = product_of<short_power>(m, power);
    unsigned u = (unsigned)(s - 128);
    uint64_t below = (w.w1 & (((uint64_t)1 << u) - 1)) | w.w0;
#if defined(__SIZEOF_INT128__)
    // One double shift where the machine has it.
    __extension__ typedef unsigned __int128 uint128;
    uint64_t fraction = (uint64_t)(((uint128)w.w2 << 64 | w.w1) >> (u & 63));
#else
    // Shifted by 64 - u in two steps, as u may be 0.
    uint64_t fraction = w.w2 << 1 << (63 - u) | w.w1 >> u;
#endif
    x = scaled{w.w2 >> u, fraction, below != 0, exact};
    return true;
}

// The same value with one decimal digit fewer in its whole part: the
// fraction becomes (digit * 2^64 + fraction) / 10, in 32-bit steps, and
// what A misses a tenth of what it did.
QUORFEL_ALWAYS_INLINE scaled drop_digit(const scaled &x)
{
    uint64_t digit = x.whole % 10;
    uint64_t high = digit << 32 | x.fraction >> 32;
    uint64_t low = high % 10 << 32 | (uint32_t)x.fraction;
    return scaled{x.whole / 10, high / 10 << 32 | low / 10, x.rest || low % 10 != 0, x.exact};
}

enum class rounding { down, up, unknown };

// How x rounds to nearest, ties to even, or unknown when it lies so close
// below a half that what A misses could reach it: the fraction is then
// within 3 / 2^64 of a half, which happens for ties of values that 10^t
// does not hold exactly (25 as %.0e), and which the careful conversion
// then decides.  At or above a half, X, which is never below A, rounds up
// (a tie, exact or not, only when A is exact).
QUORFEL_ALWAYS_INLINE constexpr rounding round_of(const scaled &x)
{
    constexpr uint64_t half = (uint64_t)1 << 63;
    if (x.fraction > half || (x.fraction == half && (x.rest || !x.exact || (x.whole & 1) != 0)))
        return rounding::up;
    // Below a half by more than what A misses, or a tie to an even digit.
    if (x.fraction == half || x.exact || x.fraction <= half - 3)
        return rounding::down;
    return rounding::unknown;
}

// x rounded to nearest, ties to even; false when that cannot be told, or
// the result needs 65 bits.
QUORFEL_ALWAYS_INLINE constexpr bool round_nearest(const scaled &x, uint64_t &n)
{
    rounding r = round_of(x);
    n = x.whole + (r == rounding::up ? 1 : 0);
    return r != rounding::unknown && n >= x.whole;
}

// The p + 1 significant digits of m * 2^e (m normalised, p <= 17) rounded,
// the decimal exponent of the first, and whether rounding carried into it;
// false where the rounding cannot be told (see round_of).
QUORFEL_ALWAYS_INLINE bool significant_digits(uint64_t m, int e, unsigned p, uint64_t &digits, int &exponent,
                                              bool &carried)
{
    // The exponent is this or one more; a whole part of p + 2 digits, below
    // 10^19, tells.  10^t is in the table for every value the host passes.
    int k = floor_log10_pow2(63 + e);
    int t = (int)p - k;
    scaled x;
    if (!((unsigned)t <= short_power_most ? scale<true>(m, e, t, x) : scale<false>(m, e, t, x)))
        return false;
    if (x.whole >= powers_of_ten[p + 1]) {
        x = drop_digit(x);
        ++k;
    }
    if (!round_nearest(x, digits))
        return false;
    // Rounding up to 10^(p + 1) carries into the exponent.
    carried = digits == powers_of_ten[p + 1];
    if (carried) {
        digits = powers_of_ten[p];
        ++k;
    }
    exponent = k;
    return true;
}

// The inverse of 5^k modulo 2^N (N the bits of Digits), by Newton's steps,
// each of which doubles the low bits that are right: 5^k times itself is 1
// modulo 8.
template <class Digits>
constexpr Digits inverse_of_power_of_five(unsigned k)
{
    Digits d = 1;
    for (unsigned i = 0; i < k; ++i)
        d = (Digits)(d * 5u);
    Digits x = d;
    for (int i = 0; i < 5; ++i)
        x = (Digits)(x * (Digits)(2u - (Digits)(d * x)));
    return x;
}

// Takes k zeros off the end of n where it ends in k or more, and returns
// how many it took, without a division, whose time varies with its
// operands.  n times the inverse of 5^k modulo 2^N is n / 5^k for a
// multiple of 5^k and above (2^N - 1) / 5^k for any other n; rotated right
// by k, it is n / 10^k for a multiple of 10^k, and above (2^N - 1) / 10^k
// for any other n, whose missing factor of five keeps it above or whose
// bits below 2^k land on top.
template <class Digits, unsigned k>
QUORFEL_ALWAYS_INLINE unsigned take_zeros(Digits &n)
{
    constexpr unsigned bits = sizeof(Digits) * 8;
    constexpr Digits inverse = inverse_of_power_of_five<Digits>(k);
    static_assert((Digits)(inverse * (Digits)(powers_of_ten[k] >> k)) == 1, "the inverse of 5^k");
    Digits q = (Digits)(n * inverse);
    q = (Digits)(q >> k | q << (bits - k));
    bool taken = q <= (Digits)((Digits)~(Digits)0 / (Digits)powers_of_ten[k]);
    n = taken ? q : n;
    return taken ? k : 0;
}

// The 64-bit digits as a source for the layout (quorfel_float_layout.h):
// the digits of `n` (zeros in front where it has fewer), the first
// at position `first`.  They are rounded where the layout's text ends, or
// further on for %g, which trims them: the layout asks for no position
// below the last.  Texts of up to nine digits hold them in 32 bits.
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
    // zeros end it: for 32-bit digits the most that can be is tried first,
    // dividing by powers of ten.  64-bit digits take theirs off in steps of
    // 16, 8, 4, 2 and 1 by multiplying instead: their division takes
    // several times as long, and %.17g of 1e10 to 1e20, whose digits end in
    // zeros, spent 45 ns a message against 29 so.
    QUORFEL_ALWAYS_INLINE int last_nonzero() const
    {
        // Whether n % 10 == 0, in a form of which GCC works out less than
        // the whole remainder.
        if (!QUORFEL_RARELY(n / 10 * 10 == n))
            return last;
        if (n == 0)
            return first;
        if (sizeof n > 4) {
            // At most 17 zeros: those of 10^17, the digits of %.18g of a
            // power of ten.
            Digits v = n;
            unsigned zeros = take_zeros<Digits, 16>(v);
            zeros += take_zeros<Digits, 8>(v);
            zeros += take_zeros<Digits, 4>(v);
            zeros += take_zeros<Digits, 2>(v);
            zeros += take_zeros<Digits, 1>(v);
            return last + (int)zeros;
        }
        constexpr unsigned most = 9; // as many as a power in 32 bits has
        unsigned zeros = trailing_zero_bits(n);
        zeros = zeros < most ? zeros : most;
        while (n % (Digits)powers_of_ten[zeros] != 0)
            --zeros;
        return last + (int)zeros;
    }

    // All the digits held from `high` on go down in one piece, and the
    // decimals then move one byte on, in three words, which costs less
    // than dividing by a power of ten; the text ends at `shown_low`, and
    // up to 24 bytes after the point change.  With one digit before the
    // point (every e form) the digits go down one byte on instead and the
    // first moves back: a load of one byte of a store just made is served
    // from it, where the words' loads wait for the several stores they
    // span (%e 6% quicker by wall clock).
    QUORFEL_ALWAYS_INLINE void put(int high, int shown_low, int point, bool show)
    {
        unsigned length = (unsigned)(high - last + 1);
        char *end = at + (high - shown_low + 1);
        if (show && point == high) {
            store_decimal64(at + 1, n, length);
            at[0] = at[1];
            at[1] = '.';
            at = end + 1;
            return;
        }
        store_decimal64(at, n, length);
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

// The longest precision of %f taken: 10^19 still fits 64 bits, and the
// source moves up to 21 decimals.
constexpr uint64_t most_fixed_precision = 19;
static_assert(most_fixed_precision <= short_power_most, "%f scales by a power of one word");
static_assert(most_fixed_precision <= most_whole_decimals, "a whole number's decimals in place");

// Zero as a source for the layout, for %f of every value too small to
// show: its text is written in one piece from the start, "0." and up to 22
// zeros, so that the copy that reads its first 16 bytes back loads them
// from one store (a text from several stores is read only once they have
// all been made, a fifth of the text's time), and digits_in's move of the
// decimals is not needed.
struct zero_digits
{
    using position = int;

    char *at;

    QUORFEL_ALWAYS_INLINE int exponent() const { return 0; }
    QUORFEL_ALWAYS_INLINE bool carried() const { return false; }
    QUORFEL_ALWAYS_INLINE int last_nonzero() const { return 0; }

    // Zero's only digit is at position 0, where the point follows it.
    QUORFEL_ALWAYS_INLINE void put(int, int low, int, bool show)
    {
        memcpy(at, "0.0000000000000000000000", 24);
        at += show ? 2 - low : 1;
    }
};

// Whether %f with p decimals of the finite magnitude whose bits are `bits`
// shows only zeros, by the conversion's own steps.
constexpr bool fixed_shows_zero(uint64_t bits, int p)
{
    uint64_t m = 0, n = 0;
    int e = 0;
    scaled x{};
    split_normalised_bits(bits, m, e);
    return m == 0 || (scale<true, true>(m, e, p, x) && round_nearest(x, n) && n == 0);
}

// For each precision of %f taken, the bits of the largest magnitude that
// shows only zeros: every value below half a unit of the last place shown
// (and a half itself, without decimals, rounded to the even 0).  Found by
// halving the range of bits, which orders the magnitudes.
struct zero_bounds
{
    uint64_t largest[most_fixed_precision + 1];
};

constexpr zero_bounds make_zero_bounds()
{
    zero_bounds b{};
    for (int p = 0; p <= (int)most_fixed_precision; ++p) {
        uint64_t shows = 0, does_not = 0x7ff0000000000000u; // zero, and the infinity
        while (does_not - shows > 1) {
            uint64_t middle = shows + (does_not - shows) / 2;
            (fixed_shows_zero(middle, p) ? shows : does_not) = middle;
        }
        b.largest[p] = shows;
    }
    return b;
}

constexpr zero_bounds fixed_zero_bounds = make_zero_bounds();

// The %f text of digits n (of any length up to 20) with p decimals.
template <class Digits>
QUORFEL_ALWAYS_INLINE size_t fixed_digits(char *at, Digits n, int p, bool hash)
{
    int length = (int)(sizeof n > 4 ? decimal_length64(n) : decimal_length((uint32_t)n));
    digits_in<Digits> d{at, n, length - 1 - p, -p, false};
    fixed_layout(d, (uint64_t)p, hash);
    return (size_t)(d.at - at);
}

// What the usual %f text does not take: digits beyond 32 bits, and whole
// numbers whose digits do not fit 64 bits; out of line, so that the usual
// path saves no registers for it.
QUORFEL_NOINLINE size_t long_fixed_text(char *at, uint64_t m, int e, uint64_t n, bool hash, int p)
{
    if (n == 0)
        return whole_fixed_within(at, m, e, hash, (uint64_t)p);
    return fixed_digits<uint64_t>(at, n, p, hash);
}

// Whether %f with `precision` decimals (at most most_fixed_precision) of
// `value` shows only zeros.
QUORFEL_ALWAYS_INLINE bool fixed_is_zero(double value, uint64_t precision)
{
    return bits_of(value) << 1 >> 1 <= fixed_zero_bounds.largest[precision];
}

// The %f text of a value that shows only zeros.
QUORFEL_ALWAYS_INLINE size_t zero_fixed_text(char *at, bool hash, uint64_t precision)
{
    zero_digits d{at};
    fixed_layout(d, precision, hash);
    return (size_t)(d.at - at);
}

// The text of %f and %F of a value that shows a digit other than zero; see
// exact_float.  Its digits must fit 64 bits,
// and 10^precision is exact for every precision taken, so that nothing is
// left to the careful conversion but what is too long.
QUORFEL_NOINLINE size_t fixed_text(char *at, double value, bool hash, uint64_t precision)
{
    if (precision > most_fixed_precision)
        return 0;
    int p = (int)precision;
    uint64_t m, n;
    int e;
    if (!split_normalised(value, m, e))
        return 0;
    // From 2^64 on (m normalised, the value is at least 2^(e + 63)) the
    // value is a whole number, written in place below 2^128 and by the
    // careful conversion beyond, with no scaling first that cannot fit.
    if (QUORFEL_RARELY(e > 0))
        return e + 63 < 128 ? long_fixed_text(at, m, e, 0, hash, p) : 0;
    scaled x;
    if (!(scale<true, true>(m, e, p, x) && round_nearest(x, n)))
        return long_fixed_text(at, m, e, 0, hash, p);
    // Most texts have up to nine digits, which go down from 32 bits.
    if (QUORFEL_RARELY(n >= powers_of_ten[9]))
        return long_fixed_text(at, m, e, n, hash, p);
    return fixed_digits<uint32_t>(at, (uint32_t)n, p, hash);
}

// The digits after the first of %e and %g whose digits fit 32 bits (nine
// of them), and of all that the exact conversion takes: p + 2 significant
// digits must fit in 64 bits.
constexpr uint64_t most_narrow_after_first = 8;
constexpr uint64_t most_after_first = 17;

template <bool narrow>
struct digits_type_of
{
    using type = uint64_t;
};

template <>
struct digits_type_of<true>
{
    using type = uint32_t;
};

// The text of %e and %E, or %g and %G (`general`); see exact_float.  Its digits are
// held in 32 bits when `narrow`.
template <bool general, bool narrow>
QUORFEL_NOINLINE size_t significant_text(char *at, double value, char conv, bool hash, uint64_t precision)
{
    uint64_t after_first = general ? general_significant(precision) - 1 : precision;
    using digits_type = typename digits_type_of<narrow>::type;
    uint64_t m;
    int e;
    if (!split_normalised(value, m, e))
        return 0;
    unsigned p = (unsigned)after_first;
    digits_in<digits_type> d{at, 0, 0, -(int)p, false};
    if (m != 0) {
        uint64_t n;
        if (!significant_digits(m, e, p, n, d.first, d.carry))
            return 0;
        d.n = (digits_type)n;
        d.last = d.first - (int)p;
    }
    // With '#' known, and for %e whether decimals follow the first digit,
    // the layout keeps neither the flag nor what it decides.
    if (general) {
        if (hash)
            general_layout(d, after_first + 1, true, conv);
        else
            general_layout(d, after_first + 1, false, conv);
    } else {
        if (precision != 0)
            exponential_layout(d, precision, hash, conv);
        else
            exponential_layout(d, 0, hash, conv);
    }
    return (size_t)(d.at - at);
}

// Writes the text of one floating conversion of `value` at `at`, which has
// room for exact_float_size bytes, without its sign or padding, and returns
// it with the sign and, for %a, its 0x.  Declines (a length of 0) what it
// cannot do exactly, which the careful conversion then does.  `sign` is
// '+', ' ' or 0 for a value that is not negative.  The case of the
// exponent's letter is looked up in the conversions, out of the caller's
// way.
QUORFEL_ALWAYS_INLINE float_text exact_float(char *at, double value, char conv, char sign, bool hash,
                                             bool has_precision, uint64_t precision)
{
    float_form form = float_form_of(conv);
    if (QUORFEL_RARELY(form == float_form::hex)) {
        float_text text = hex_text(at, value, conv, hash, has_precision, precision);
        text.sign = sign_byte(bits_of(value), sign);
        return text;
    }
    uint64_t p = float_precision(has_precision, precision);
    size_t length = 0;
    // The range of the digits is checked here once, and each path is
    // chosen for it, so that the longer precisions cost the usual ones
    // nothing.
    if (form == float_form::fixed) {
        // Values too small to show, common in a signal's tails, are told by
        // one comparison, before any of the conversion's work, which then
        // needs no frame.
        if (p <= most_fixed_precision && fixed_is_zero(value, p))
            length = zero_fixed_text(at, hash, p);
        else
            length = fixed_text(at, value, hash, p);
    } else {
        bool general = form == float_form::general;
        uint64_t after_first = general ? general_significant(p) - 1 : p;
        if (QUORFEL_RARELY(after_first > most_narrow_after_first)) {
            if (after_first <= most_after_first)
                length = general ? significant_text<true, false>(at, value, conv, hash, p)
                                 : significant_text<false, false>(at, value, conv, hash, p);
        } else {
            length = general ? significant_text<true, true>(at, value, conv, hash, p)
                             : significant_text<false, true>(at, value, conv, hash, p);
        }
    }
    // Worked out here rather than in the conversions, which then keep
    // neither the sign nor the value's bits across their work.
    return float_text{length, sign_byte(bits_of(value), sign), 0, 0};
}

} // namespace detail
} // namespace quorfel

#endif // QUORFEL_FLOAT_H
