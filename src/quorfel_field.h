// The shape of one field: left padding, head (sign, 0x), zeros, body
// (digits, text, a character, the floating text), right padding.  Every
// rule about where padding, signs, prefixes and zeros go is stated here
// once, for every kind of conversion; the layout (quorfel_layout.h) picks
// the field for a conversion, and one of the two writers
// (quorfel_writers.h) then stores it.
#ifndef QUORFEL_FIELD_H
#define QUORFEL_FIELD_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_argument.h"
#include "quorfel_digits.h"
#include "quorfel_directive.h"
#include "quorfel_inline.h"
#include "quorfel_utf8.h"

namespace quorfel {
namespace detail {

struct field
{
    uint64_t left = 0;          // spaces in front
    uint32_t head = 0;          // its bytes, the first lowest: sign, then 0x or 0b
    size_t head_len = 0;
    uint64_t zeros = 0;         // precision zeros and zero padding
    // The body: body_len digits of `number` in `base`, or, with no base,
    // the bytes at `body`.
    uint64_t number = 0;
    uint8_t base = 0;
    bool upper = false;
    const char *body = nullptr;
    uint64_t body_len = 0;      // a floating text may run on past the limit with zeros it does not hold
    bool body_in_scratch = true; // else a text, not to be read past its end
    uint64_t right = 0;         // spaces after, when left justified
    bool ends = false;          // a zero byte follows the body and ends the text
    bool in_place = false;      // head and body made where the quick writer puts them

    uint64_t total() const { return left + head_len + zeros + body_len + right; }
};

// Writes the digits of a field's body at `at`; up to seven bytes after
// them may change.  No digits of zero in decimal store two such bytes.
// `ended`: the decimal digits of a number within 32 bits are followed by a
// zero byte (store_decimal_ended).
template <bool ended = false>
QUORFEL_ALWAYS_INLINE void write_digits(char *at, const field &f)
{
    unsigned n = (unsigned)f.body_len;
    if (f.base == 10) {
        // Most numbers' digits are one 32-bit piece.
        if (QUORFEL_RARELY(f.number >> 32 != 0))
            store_decimal64(at, f.number, n);
        else if (ended)
            store_decimal_ended(at, (uint32_t)f.number, n);
        else
            store_decimal(at, (uint32_t)f.number, n);
    } else if (n == 0) {
        return;
    } else if (f.base == 16) {
        store_hex64(at, f.number, n, f.upper);
    } else {
        write_power_of_two(at + n, f.number, base_shift(f.base), f.upper);
    }
}

// Where the layout makes the bytes of a body (a character, a number's text
// for %s, the exact floating text), with room for what the word-at-a-time
// stores touch and for the quick writer's 16-byte moves.
constexpr size_t scratch_size = 56;

// The padding that brings a field to its width: after it when left
// justified ('-' wins over '0'), as zeros between head and body when the
// zero flag applies, else spaces in front.  The zero flag applies to the
// digits of an integer unless a precision is given, to any text or
// character, and to a finite floating number, not to infinities and NaN.
// `what` is the kind of the body; a kept letter (%5% gives %) is not padded.
QUORFEL_ALWAYS_INLINE void pad(field &f, const directive &d, kind what, bool finite = true)
{
    if (what == kind::kept)
        return;
    bool zeros_may_pad = what == kind::integer ? !d.has_precision : what == kind::real ? finite : true;
    uint64_t length = f.head_len + f.zeros + f.body_len;
    // No branch on it: how much padding a value needs changes with the
    // value, and a compiler may turn a conditional expression into a branch.
    uint64_t n = (d.width - length) & (0 - (uint64_t)(d.width > length));
    if (d.minus)
        f.right = n;
    else if (d.zero && zeros_may_pad)
        f.zeros += n;
    else
        f.left = n;
}

// The sign in front of a number that is not negative: '+' with the plus
// flag, which wins over the space flag, ' ' with that, else none (0).
QUORFEL_ALWAYS_INLINE char positive_sign(const directive &d) { return d.plus ? '+' : d.space ? ' ' : 0; }

// Sign-extends or zero-extends the low 16 or 8 bits, as h and hh narrow.
QUORFEL_ALWAYS_INLINE uint32_t narrow(uint32_t u, unsigned h_count, bool is_signed)
{
    if (h_count == 0)
        return u;
    uint32_t width_mask = h_count == 1 ? 0xffffu : 0xffu;
    uint32_t sign_bit = width_mask ^ (width_mask >> 1);
    u &= width_mask;
    return is_signed ? (u ^ sign_bit) - sign_bit : u;
}

// The sign of a signed conversion: '-' for a negative value, else '+' or a
// space where the flags ask for one.
QUORFEL_ALWAYS_INLINE uint32_t sign_head(const directive &d, bool negative)
{
    return negative ? '-' : (unsigned char)positive_sign(d);
}

// What every integer field does around its ndigits digits, whatever their
// size: a precision gives at least that many digits and turns the zero flag
// off; '#' makes octal's first digit a zero and puts 0x or 0b in front of
// other digits that are not all zero.
QUORFEL_ALWAYS_INLINE void integer_shape(field &f, const directive &d, const letter_info &l, bool nonzero,
                                         uint64_t ndigits)
{
    uint64_t zeros = d.has_precision && d.precision > ndigits ? d.precision - ndigits : 0;
    if (d.hash) {
        if (l.base == 8) {
            if (zeros == 0 && (ndigits == 0 || nonzero))
                zeros = 1;
        } else if (l.base != 10 && nonzero) {
            f.head = '0' | (uint32_t)(unsigned char)d.letter << 8;
            f.head_len = 2;
        }
    }
    f.zeros = zeros;
    f.body_len = ndigits;
    pad(f, d, kind::integer);
}

// An explicit zero precision prints no digits for zero.
QUORFEL_ALWAYS_INLINE bool shows_digits(const directive &d, bool nonzero)
{
    return nonzero || !(d.has_precision && d.precision == 0);
}

// The body of an integer field of any width within 64 bits, of magnitude
// m: its digits, left for the writer to store.  Every integer field is
// built here, or beyond 64 bits from integer_shape (quorfel_wide_integer.h).
QUORFEL_ALWAYS_INLINE void integer_digits(field &f, const directive &d, const letter_info &l, uint64_t m)
{
    QUORFEL_ASSUME(l.base >= 2); // as the letter table says of every integer letter
    unsigned ndigits = 0;
    if (shows_digits(d, m != 0))
        ndigits = l.base == 10 ? decimal_length64(m) : power_of_two_digits(bit_length(m), base_shift(l.base));
    f.number = m;
    f.base = l.base;
    f.upper = l.upper;
    integer_shape(f, d, l, m != 0, ndigits);
}

// The head of an integer field of any width: only the signed conversions
// show a sign.
QUORFEL_ALWAYS_INLINE void integer_sign(field &f, const directive &d, const letter_info &l, bool negative)
{
    if (l.is_signed) {
        f.head = sign_head(d, negative);
        f.head_len = f.head != 0;
    }
}

QUORFEL_ALWAYS_INLINE void integer_field(field &f, const directive &d, const letter_info &l, int32_t value)
{
    uint32_t u = narrow((uint32_t)value, d.h_count, l.is_signed);
    bool negative = l.is_signed && (u & 0x80000000u) != 0;
    integer_sign(f, d, l, negative);
    if (negative)
        u = 0u - u;
    integer_digits(f, d, l, u);
}

// How much of a text to scan: up to the precision, and up to two bytes past
// the larger of width and buffer, so that a long symbol costs no more than
// it can show.  Only the bytes up to that larger one can show or decide the
// padding, but a precision drops a character it splits, and a character
// that begins among them (four bytes at most) is split by a precision at
// most two bytes past them, where text_field sees the split from the byte
// at the precision.  Widths saturate far below overflow.
constexpr uint64_t character_reach = 2;

QUORFEL_ALWAYS_INLINE uint64_t text_limit(const directive &d)
{
    uint64_t limit = (d.width > output_size ? d.width : output_size) + character_reach;
    if (d.has_precision && d.precision < limit)
        limit = d.precision;
    return limit;
}

// Texts up to this long are measured here, byte by byte, and the C library
// measures the rest of a longer one: most symbols are this short, and the
// call and its set-up cost more than the bytes.  The loop is unrolled, and
// each of its exits knows its length.  It branches on where the text ends:
// where successive symbols differ in length without a pattern it is often
// guessed wrong, and a message takes longer than through the C library's
// scan, which has no such branch; where their lengths repeat, it is quicker.
constexpr size_t short_text = 8;

// The length of a text as far as text_limit lets it show.  Not a byte past
// the text's zero is read, nor past the limit (a precision may end a text
// that has none).
QUORFEL_ALWAYS_INLINE size_t text_length(const char *text, const directive &d)
{
    uint64_t limit = text_limit(d);
    size_t first = limit < short_text ? (size_t)limit : short_text;
    size_t n = 0;
    while (n < first && text[n] != '\0')
        ++n;
    if (QUORFEL_RARELY(n == short_text && limit > short_text && text[n] != '\0'))
        n += strnlen(text + n, (limit < (uint64_t)SIZE_MAX ? (size_t)limit : SIZE_MAX) - n);
    return n;
}

// A text of which `length` bytes show.
QUORFEL_ALWAYS_INLINE void text_field(field &f, const directive &d, const char *text, uint64_t length)
{
    f.body = text;
    f.body_in_scratch = false;
    f.body_len = length;
    pad(f, d, kind::text);
}

// A text whose whole length is known, a number's for %s, of which as much
// shows as text_limit lets.
QUORFEL_ALWAYS_INLINE void known_text_field(field &f, const directive &d, const char *text, uint64_t length)
{
    uint64_t limit = text_limit(d);
    text_field(f, d, text, length < limit ? length : limit);
}

QUORFEL_ALWAYS_INLINE void text_field(field &f, const directive &d, const char *text)
{
    size_t n = text_length(text, d);
    // A precision that ends inside a UTF-8 character drops it whole.  The
    // byte at the precision is the text's zero or a byte of the text, so it
    // may be read.
    if (d.has_precision && n == d.precision)
        n = whole_characters(text, n, (unsigned char)text[n]);
    text_field(f, d, text, n);
}

// The decimal text of a number, for %s: the field of a bare %d, made in
// scratch.  Returns its length.
QUORFEL_ALWAYS_INLINE size_t decimal_text(int32_t value, char *scratch)
{
    field number;
    integer_field(number, directive(), letter_of('d'), value);
    memcpy(scratch, &number.head, sizeof number.head);
    write_digits(scratch + number.head_len, number);
    return (size_t)(number.head_len + number.body_len);
}

// One byte: the character of %c, or the letter itself where there is no
// conversion (`what` is kind::kept).  A zero byte ends the text; the
// padding in front of it stays.
QUORFEL_ALWAYS_INLINE void byte_field(field &f, const directive &d, kind what, char c, char *scratch)
{
    scratch[0] = c;
    f.body = scratch;
    f.body_len = 1;
    pad(f, d, what);
    if (c == '\0') {
        f.body_len = 0;
        f.right = 0;
        f.ends = true;
    }
}

} // namespace detail
} // namespace quorfel

#endif
