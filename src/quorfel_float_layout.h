// Where the digits of the e, f and g texts go, stated once for every source
// of digits: the point, the zeros before and after the digits, '#', the
// exponent, and %g's choice of form and its trim.  A source holds a value's
// digits already rounded, in its own way (64-bit digits in
// quorfel_float.h, base-10^9 limbs in quorfel_big_decimal.h), and offers:
//
//   position             the type of a position: wide enough for the
//                        longest precision the source takes
//   int exponent()       the decimal exponent of the first digit (0 for zero)
//   bool carried()       whether rounding carried into a new first digit
//   position last_nonzero()  the position of the last digit that is not zero
//                        (the first digit's for zero)
//   void put(high, low, point, show)  the digits at positions high down to
//                        low (position k counts 10^k; low <= point <= high),
//                        zeros where the value has none, with a point after
//                        the digit at position `point` when `show`
//   void put_exponent(exponent, letter)
//
// Rounding is each source's own; the forms here tell it where to round:
// %f after `precision` decimals, %e and %g to a count of significant digits.
#ifndef QUORFEL_FLOAT_LAYOUT_H
#define QUORFEL_FLOAT_LAYOUT_H

#include <stdint.h>
#include <string.h>

#include "quorfel_digits.h"
#include "quorfel_directive.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// The form a floating letter asks for: e E, f F, g G, or a A; in the
// order of the letters, so that the form is the letter's distance from e.
enum class float_form { exponential, fixed, general, hex };

QUORFEL_ALWAYS_INLINE float_form float_form_of(char letter)
{
    unsigned from_e = (unsigned)((letter | 0x20) - 'e');
    return from_e < 3 ? (float_form)from_e : float_form::hex;
}

// e, f and g show six digits after the point without a precision (%a
// without one shows as many as the value has, quorfel_hex_float.h).
QUORFEL_ALWAYS_INLINE uint64_t float_precision(bool has_precision, uint64_t precision)
{
    return has_precision ? precision : 6;
}

// The decimal point shows when digits follow it, or when '#' asks for it.
QUORFEL_ALWAYS_INLINE bool shows_point(uint64_t decimals, bool hash) { return decimals > 0 || hash; }

// %g's precision counts significant digits, at least one.
QUORFEL_ALWAYS_INLINE uint64_t general_significant(uint64_t precision) { return precision == 0 ? 1 : precision; }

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

// The longest exponent: its letter, sign and three digits.
constexpr size_t exponent_size = 5;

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

// A floating text and its head, which goes ahead of it and of any zeros:
// the sign (0 for none), then for %a of a number its 0x.  The quick path
// has only a sign to give.
struct float_text
{
    uint64_t length; // the whole text's, which may run past what was written; 0: declined
    char sign;
    uint16_t prefix; // the bytes after the sign, the first lowest
    uint8_t prefix_length;
};

// The sign a value's text starts with: '-' for every value whose sign bit
// is set (-0 and NaN too), else `sign` ('+', ' ' or 0 for none).
QUORFEL_ALWAYS_INLINE char sign_byte(uint64_t bits, char sign) { return bits >> 63 ? '-' : sign; }

// The fixed form: the whole part (at least a zero), then the point and
// `decimals` digits.
template <class Digits>
QUORFEL_ALWAYS_INLINE void fixed_layout(Digits &d, uint64_t decimals, bool hash)
{
    using position = typename Digits::position;
    int exponent = d.exponent();
    d.put(exponent > 0 ? exponent : 0, -(position)decimals, 0, shows_point(decimals, hash));
}

// The e form: the first digit, the point and `decimals` digits, the
// exponent, its letter in the case of the conversion `conv`.
template <class Digits>
QUORFEL_ALWAYS_INLINE void exponential_layout(Digits &d, uint64_t decimals, bool hash, char conv)
{
    using position = typename Digits::position;
    int exponent = d.exponent();
    d.put(exponent, exponent - (position)decimals, exponent, shows_point(decimals, hash));
    d.put_exponent(exponent, letter_of(conv).exponent);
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

QUORFEL_ALWAYS_INLINE general_form general(int exponent, uint64_t significant, bool hash, bool carried)
{
    // -4 <= exponent < significant, in one unsigned comparison.
    bool plain = (uint64_t)((int64_t)exponent + 4) < significant + 4;
    uint64_t decimals = significant - 1 - (plain ? (uint64_t)(int64_t)exponent : 0);
    if (hash && carried && exponent >= 0 && (uint64_t)exponent == significant)
        decimals = 0;
    return general_form{plain, decimals};
}

// %g without '#' drops the zeros that end its digits, as a smaller count of
// decimals, so that the point goes with them when none are left: the
// decimals up to the last digit that is not zero, counted from the point,
// which follows the digit at position `point`.
template <class Digits>
QUORFEL_ALWAYS_INLINE uint64_t general_decimals(const Digits &d, uint64_t decimals, bool hash,
                                                typename Digits::position point)
{
    using position = typename Digits::position;
    if (hash)
        return decimals;
    position held = point - d.last_nonzero();
    if (held < (position)decimals)
        decimals = held > 0 ? (uint64_t)held : 0;
    return decimals;
}

// %g: the digits rounded to `significant`, in the form general() chooses,
// with the decimals general_decimals() keeps: the point after the units,
// or after the first digit.
template <class Digits>
QUORFEL_ALWAYS_INLINE void general_layout(Digits &d, uint64_t significant, bool hash, char conv)
{
    int exponent = d.exponent();
    general_form form = general(exponent, significant, hash, d.carried());
    if (form.plain)
        fixed_layout(d, general_decimals(d, form.decimals, hash, 0), hash);
    else
        exponential_layout(d, general_decimals(d, form.decimals, hash, exponent), hash, conv);
}

} // namespace detail
} // namespace quorfel

#endif
