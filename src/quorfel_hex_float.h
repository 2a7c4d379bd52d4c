// The text of %a and %A in glibc's form: a leading digit of 1 for normal
// values and 0 for zero and subnormals (whose exponent is then -1022), the
// fraction's hex digits, and a binary exponent.  Without a precision the
// fraction keeps its digits up to the last that is not zero; a precision
// rounds to nearest, ties to even, and a carry raises the leading digit
// (%.0a of 1.5 is 0x2p+0).
#ifndef QUORFEL_HEX_FLOAT_H
#define QUORFEL_HEX_FLOAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_clipped_text.h"
#include "quorfel_digits.h"
#include "quorfel_directive.h"
#include "quorfel_double.h"
#include "quorfel_float_layout.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// The 0x (0X) of a number's text is its head, after the sign: zeros that
// pad the field go after it.
constexpr uint8_t hex_head_length = 2;
QUORFEL_ALWAYS_INLINE uint16_t hex_head(bool upper) { return (uint16_t)('0' | (upper ? 'X' : 'x') << 8); }

// The longest precision whose text ("1." and its digits, "p-1022") the
// quick writer's scratch room holds.
constexpr uint64_t hex_in_scratch = 20;

// Whether the text of %a with this precision fits the quick writer's
// scratch room.
QUORFEL_ALWAYS_INLINE bool hex_fits_scratch(bool has_precision, uint64_t precision)
{
    return !has_precision || precision <= hex_in_scratch;
}

// The fraction of a double has 13 hex digits.
constexpr unsigned fraction_nibbles = 13;

// The zeros after them that go down in one store, as a precision up to
// hex_in_scratch asks for.
constexpr unsigned piece_zeros = 16;
static_assert(hex_in_scratch - fraction_nibbles <= piece_zeros, "the exact texts in one piece");

// A piece: "1.", the fraction, the zeros' store, and p, its sign and up
// to four digits, with the seven bytes the last word store may touch after
// them.
constexpr size_t hex_piece_size = 2 + fraction_nibbles + piece_zeros + 6 + 7;

// A piece made in place or in the caller's own buffer goes into the text.
QUORFEL_ALWAYS_INLINE void take(clipped_text &t, const char *piece, bool in_place, size_t n)
{
    if (in_place)
        t.placed(n);
    else
        t.put(piece, n);
}

// Writes the text after the head for a finite value of these bits, and
// returns it with its head: `sign`, the sign byte, then 0x.
QUORFEL_ALWAYS_INLINE float_text hex_float(clipped_text &t, uint64_t bits, bool upper, bool hash,
                                           bool has_precision, uint64_t precision, char sign)
{
    unsigned biased = (unsigned)(bits >> 52) & 0x7ff;
    uint64_t fraction = bits & 0xfffffffffffffu;
    unsigned lead = biased != 0;
    int exponent = biased != 0 ? (int)biased - 1023 : fraction != 0 ? -1022 : 0;
    unsigned nibbles = fraction_nibbles;
    if (!has_precision) {
        // Up to the last digit that is not zero.
        unsigned trailing = fraction != 0 ? trailing_zero_bits(fraction) / 4 : fraction_nibbles;
        nibbles -= trailing;
        fraction = trailing < fraction_nibbles ? fraction >> (4 * trailing) : 0;
    } else if (precision < fraction_nibbles) {
        unsigned dropped = 4 * (fraction_nibbles - (unsigned)precision);
        uint64_t rest = fraction & (((uint64_t)1 << dropped) - 1), half = (uint64_t)1 << (dropped - 1);
        fraction >>= dropped;
        nibbles = (unsigned)precision;
        // The digit that stays last is the leading one when none follow it.
        bool odd = ((nibbles > 0 ? fraction : lead) & 1) != 0;
        if (rest > half || (rest == half && odd)) {
            ++fraction;
            if (fraction >> (4 * nibbles) != 0) {
                fraction = 0;
                ++lead;
            }
        }
    }
    // The leading digit, the point and the fraction's digits go down in
    // word stores, then the zeros a longer precision asks for, then the
    // exponent, all in one piece unless more than piece_zeros zeros come
    // between.
    char own[hex_piece_size];
    char *text = t.place(sizeof own);
    bool in_place = text != nullptr;
    if (!in_place)
        text = own;
    text[0] = (char)('0' + lead);
    uint64_t zeros = has_precision && precision > nibbles ? precision - nibbles : 0;
    char *o = text + 1;
    if (shows_point(nibbles + zeros, hash))
        *o++ = '.';
    if (nibbles > 8) {
        store_hex(o, (uint32_t)(fraction >> 32), nibbles - 8, upper);
        store_hex(o + nibbles - 8, (uint32_t)fraction, 8, upper);
    } else if (nibbles > 0) {
        store_hex(o, (uint32_t)fraction, nibbles, upper);
    }
    o += nibbles;
    if (zeros > piece_zeros) {
        take(t, text, in_place, (size_t)(o - text));
        t.fill('0', zeros);
        text = t.place(sizeof own);
        in_place = text != nullptr;
        o = text = in_place ? text : own;
    } else if (zeros != 0) {
        memcpy(o, "0000000000000000", piece_zeros);
        o += zeros;
    }
    unsigned magnitude = (unsigned)(exponent < 0 ? -exponent : exponent), length = decimal_length(magnitude);
    *o++ = upper ? 'P' : 'p';
    *o++ = exponent < 0 ? '-' : '+';
    store_decimal(o, magnitude, length); // and up to seven bytes after them
    take(t, text, in_place, (size_t)(o + length - text));
    return float_text{t.length(), sign, hex_head(upper), hex_head_length};
}

// The exact conversion's %a (quorfel_float.h): the text at `at`, which
// has `room` bytes, of a finite value whose precision hex_fits_scratch,
// with its head but for the sign; it declines (a length of 0) the others
// before any call, and the careful conversion makes them.  The case of
// the letters is looked up in the conversions, out of the caller's way.
QUORFEL_NOINLINE float_text hex_text_at(char *at, size_t room, uint64_t bits, char conv, bool hash,
                                        bool has_precision, uint64_t precision)
{
    clipped_text t(at, room);
    return hex_float(t, bits, letter_of(conv).upper, hash, has_precision, precision, 0);
}

QUORFEL_ALWAYS_INLINE float_text hex_text(char *at, size_t room, double value, char conv, bool hash,
                                          bool has_precision, uint64_t precision)
{
    uint64_t bits = bits_of(value);
    if (((bits >> 52) & 0x7ff) == 0x7ff || !hex_fits_scratch(has_precision, precision))
        return float_text{0, 0, 0, 0};
    return hex_text_at(at, room, bits, conv, hash, has_precision, precision);
}

} // namespace detail
} // namespace quorfel

#endif
