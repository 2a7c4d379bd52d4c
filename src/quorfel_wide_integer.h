// The integer conversions of a number whose integer part lies outside the
// signed 32-bit range: the integer part read exactly from the value's bits,
// its digits in any base, and the fields they make (quorfel_field.h).  Such
// a number carries beyond_32_mark (quorfel_argument.h); the quick way of
// its own takes its usual conversions (quick_beyond_32_field), the careful
// way the rest.
#ifndef QUORFEL_WIDE_INTEGER_H
#define QUORFEL_WIDE_INTEGER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_argument.h"
#include "quorfel_digits.h"
#include "quorfel_directive.h"
#include "quorfel_double.h"
#include "quorfel_field.h"
#include "quorfel_inline.h"
#include "quorfel_real_field.h"

namespace quorfel {
namespace detail {

// The integer part of a finite number, truncated toward zero, exactly: its
// magnitude is m·2^e with m below 2^53.  Read from the bits, so that no
// input is undefined and nothing but the memory functions is needed.
struct integer_part
{
    bool finite;
    bool negative;
    uint64_t m;
    unsigned e;
};

inline integer_part integer_part_of(double v)
{
    integer_part p{false, sign_bit_of(v), 0, 0};
    uint64_t m;
    int e;
    if (!split(v, m, e))
        return p;
    p.finite = true;
    if (e >= 0) {
        p.m = m;
        p.e = (unsigned)e;
    } else if (e > -64) {
        p.m = m >> -e; // the fraction's bits dropped
    }
    return p;
}

// Its low 64 bits, in two's complement when it is negative.
inline uint64_t low_64_bits(const integer_part &p)
{
    uint64_t magnitude = p.e < 64 ? p.m << p.e : 0;
    return p.negative ? 0 - magnitude : magnitude;
}

// Its low 32 bits as a signed value; 0 for NaN and the infinities.
inline int32_t low_32_bits(const integer_part &p)
{
    uint32_t low = (uint32_t)low_64_bits(p);
    return low <= 0x7fffffffu ? (int32_t)low : (int32_t)(low - 0x80000000u) - 0x7fffffff - 1;
}

// What an integer conversion shows of such a number: a negative number
// under an unsigned conversion becomes its pattern in 64 bits, and a
// magnitude below 2^64 has its exponent taken into m.
QUORFEL_ALWAYS_INLINE integer_part shown_integer(integer_part n, const letter_info &l)
{
    if (n.negative && !l.is_signed) {
        n.m = low_64_bits(n);
        n.e = 0;
        n.negative = false;
    } else if (n.e > 0 && n.e < 64 && n.m >> (64 - n.e) == 0) {
        n.m <<= n.e;
        n.e = 0;
    }
    return n;
}

// The digits of a number's integer part beyond 32 bits, for the careful
// way: within 64 bits, the digits of any integer field; beyond, those of a
// power of two written at `at`, where the careful writer finds them (the
// first room + 1 of them, which is as many as it can show and the one it
// cuts before).  Returns false where they are decimal and beyond 64 bits.
QUORFEL_ALWAYS_INLINE bool wide_digits(field &f, const directive &d, const letter_info &l, integer_part n, char *at, size_t room)
{
    n = shown_integer(n, l);
    if (l.base == 10 && n.e > 0)
        return false;
    integer_sign(f, d, l, n.negative);
    if (n.e == 0) {
        integer_digits(f, d, l, n.m);
        return true;
    }
    // Beyond 64 bits, the digits of a power of two from the top, as many as
    // can show, at `at`.
    uint64_t ndigits = power_of_two_digits(bit_length(n.m) + n.e, base_shift(l.base));
    write_power_of_two_from_top(at, (size_t)(ndigits < room + 1 ? ndigits : room + 1), ndigits, n.m, n.e,
                                base_shift(l.base), l.upper);
    f.body = at;
    f.body_in_scratch = false;
    integer_shape(f, d, l, true, ndigits);
    return true;
}

// The field of an integer conversion of a finite number whose integer part
// lies outside the signed 32-bit range: its digits, those of %.0f of it
// where they are decimal and beyond 64 bits (there the number is whole
// already).
QUORFEL_ALWAYS_INLINE void wide_integer_field(field &f, const directive &d, const letter_info &l, const argument &arg,
                               integer_part n, char *scratch, char *at, size_t room)
{
    if (wide_digits(f, d, l, n, at, room))
        return;
    directive whole;
    whole.letter = 'f';
    whole.has_precision = true;
    real_field(f, whole, arg.real, scratch, at, room);
    // The sign of an integer field, in place of the floating text's.
    f.head = 0;
    f.head_len = 0;
    integer_sign(f, d, l, n.negative);
    integer_shape(f, d, l, true, f.body_len);
}

// The decimal text of such a number, for %s: the field of a bare %d, made
// at `at` as far as `room` holds it and zero-terminated there.  Returns its
// whole length, which may be longer, for the padding is measured on that.
QUORFEL_ALWAYS_INLINE uint64_t wide_decimal_text(const argument &arg, integer_part n, char *scratch, char *at, size_t room)
{
    field number;
    wide_integer_field(number, directive(), letter_of('d'), arg, n, scratch, at, room);
    size_t head = number.head_len < room ? number.head_len : room;
    size_t shown = number.body_len < room - head ? (size_t)number.body_len : room - head;
    char digits[digits_size + 8];
    const char *body = number.body;
    if (number.base != 0) {
        write_digits(digits, number);
        body = digits;
    }
    memmove(at + head, body, shown);
    memcpy(at, &number.head, head);
    at[head + shown] = '\0';
    return number.head_len + number.body_len;
}

// The field of an integer, character or text conversion of a number whose
// integer part lies outside the signed 32-bit range, which the careful way
// alone shapes.  %c takes the low 8 bits of its integer part (of NaN and
// the infinities, a zero byte); NaN and the infinities give the words of %f
// (of %F for X and B), signed and padded as there; h and hh narrow the low
// bits; any other conversion takes its integer part exactly.
QUORFEL_NOINLINE void beyond_32_field(field &f, const directive &d, const letter_info &l, const argument &arg,
                            char *scratch, char *at, size_t room)
{
    integer_part n = integer_part_of(arg.real);
    if (l.what == kind::character) {
        byte_field(f, d, kind::character, (char)(unsigned char)low_32_bits(n), scratch);
    } else if (!n.finite) {
        directive words = d;
        words.letter = l.upper ? 'F' : 'f';
        real_field(f, words, arg.real, scratch, at, room);
    } else if (l.what == kind::text) {
        known_text_field(f, d, at, wide_decimal_text(arg, n, scratch, at, room));
    } else if (d.h_count != 0) {
        integer_field(f, d, l, low_32_bits(n));
    } else {
        wide_integer_field(f, d, l, arg, n, scratch, at, room);
    }
}

// The integer conversions of such a number without h or hh, of a value
// below 2^64, as the quick writer stores them: the field of any integer
// within 64 bits, or false for what the careful way shapes.
// The numbers in range that carry the mark, whose integer part is -2^31,
// give the same digits here under d and i; only the unsigned conversions
// leave them to the careful way, which shows their 32-bit pattern.
QUORFEL_ALWAYS_INLINE bool quick_beyond_32_field(field &f, const directive &d, const letter_info &l, double real)
{
    if (l.what != kind::integer || d.h_count != 0 || (!l.is_signed && integer_part_fits_32(real)))
        return false;
    integer_part n = integer_part_of(real);
    if (!n.finite)
        return false;
    n = shown_integer(n, l);
    if (n.e > 0)
        return false;
    integer_sign(f, d, l, n.negative);
    integer_digits(f, d, l, n.m);
    return true;
}

} // namespace detail
} // namespace quorfel

#endif
