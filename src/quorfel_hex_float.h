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

// The zeros after them that a precision up to hex_in_scratch asks for go
// down in one word store.
static_assert(hex_in_scratch - fraction_nibbles < 8, "the quick text's zeros in one word");

// What the quick text touches: "1.", the fraction's 16-byte store or its
// digits and zeros, and p, its sign and up to four digits with the seven
// bytes the last word store may change after them.
constexpr size_t hex_piece_size = 2 + hex_in_scratch + 6 + 7;
static_assert(2 + 16 <= hex_piece_size, "room for the fraction's two word stores");

// What a finite value's text shows: its leading digit, the fraction's
// digits, the zeros that a longer precision adds, and the binary exponent.
// The fraction stays where its bits are, its first digit in bits 51 to 48,
// whatever its count, so that its digits go down the same way at any
// precision.
struct hex_digits
{
    uint64_t fraction;
    unsigned lead, nibbles;
    uint64_t zeros;
    int exponent;
};

QUORFEL_ALWAYS_INLINE hex_digits hex_digits_of(uint64_t bits, bool has_precision, uint64_t precision)
{
    unsigned biased = (unsigned)(bits >> 52) & 0x7ff;
    uint64_t fraction = bits & 0xfffffffffffffu;
    hex_digits h{fraction, biased != 0, fraction_nibbles, 0,
                 biased != 0 ? (int)biased - 1023 : fraction != 0 ? -1022 : 0};
    if (!has_precision) {
        // Up to the last digit that is not zero: the bit above the fraction
        // stops the count at 52, no digit, for a fraction of zero.
        h.nibbles = fraction_nibbles - trailing_zero_bits(fraction | (uint64_t)1 << 52) / 4;
    } else if (precision < fraction_nibbles) {
        // The lead digit and the fraction as one number, rounded at the
        // last digit kept: adding half a unit less one, and one more when
        // that digit (the lead one when none follow it) is odd, carries
        // past it exactly when what is dropped is above half, or half and
        // the digit odd.  A carry out of the fraction raises the lead digit.
        unsigned dropped = 4 * (fraction_nibbles - (unsigned)precision);
        uint64_t unit = (uint64_t)1 << dropped;
        uint64_t digits = (uint64_t)h.lead << 52 | fraction;
        digits = (digits + (unit / 2 - 1) + (digits >> dropped & 1)) & ~(unit - 1);
        h.lead = (unsigned)(digits >> 52);
        h.fraction = digits & 0xfffffffffffffu;
        h.nibbles = (unsigned)precision;
    } else {
        h.zeros = precision - fraction_nibbles;
    }
    return h;
}

// The fraction's hex digits, all sixteen of fraction << 12 (the last three
// are zeros), at `at`: its bytes in the order they are written, split into
// high and low nibbles, interleaved by one byte shuffle, and turned into
// ASCII all at once.  store_hex's spreading by shifts and masks takes two
// words and twice the work for a double's 13 digits (a bare %a of a float:
// 256 -> 232 instructions a message with GCC 12, 336 -> 310 with clang 14).
QUORFEL_ALWAYS_INLINE void store_fraction_hex(char *at, uint64_t fraction, bool upper)
{
    typedef int8_t bytes8 __attribute__((vector_size(8)));
    typedef int8_t bytes16 __attribute__((vector_size(16)));
    uint64_t first_at_lowest = __builtin_bswap64(fraction << 12);
    uint64_t high = first_at_lowest >> 4 & 0x0f0f0f0f0f0f0f0fu, low = first_at_lowest & 0x0f0f0f0f0f0f0f0fu;
    bytes8 highs, lows;
    memcpy(&highs, &high, 8);
    memcpy(&lows, &low, 8);
    bytes16 digits = __builtin_shufflevector(highs, lows, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    int8_t after_nine = upper ? 'A' - '0' - 10 : 'a' - '0' - 10;
    bytes16 letters = (digits > (int8_t)9) & after_nine;
    digits += (int8_t)'0';
    digits += letters;
    memcpy(at, &digits, 16);
}

// Writes the leading digit, the point where it shows, and the fraction's
// digits; returns the end of the digits.  16 bytes after the point change.
QUORFEL_ALWAYS_INLINE char *put_hex_digits(char *o, const hex_digits &h, bool hash, bool upper)
{
    uint16_t lead_and_point = (uint16_t)('0' + h.lead + ('.' << 8));
    memcpy(o, &lead_and_point, 2);
    o += shows_point(h.nibbles + h.zeros, hash) ? 2 : 1;
    store_fraction_hex(o, h.fraction, upper);
    return o + h.nibbles;
}

// The sign and digits of every exponent a float's text has, from -149 to
// 127, and to 149, so that they go down in one load and one store: the
// sign, one to three digits, zeros after them.
constexpr int most_tabled_exponent = 149;

struct hex_exponent_texts
{
    char text[2 * most_tabled_exponent + 1][4];
};

constexpr hex_exponent_texts make_hex_exponent_texts()
{
    hex_exponent_texts t{};
    for (int exponent = -most_tabled_exponent; exponent <= most_tabled_exponent; ++exponent) {
        unsigned u = (unsigned)(exponent < 0 ? -exponent : exponent);
        char *text = t.text[exponent + most_tabled_exponent];
        *text++ = exponent < 0 ? '-' : '+';
        if (u >= 100)
            *text++ = (char)('0' + u / 100);
        if (u >= 10)
            *text++ = (char)('0' + u / 10 % 10);
        *text = (char)('0' + u % 10);
    }
    return t;
}

constexpr hex_exponent_texts hex_exponents = make_hex_exponent_texts();

// Writes p (P), the exponent's sign and its digits; up to seven bytes after
// them change.
QUORFEL_ALWAYS_INLINE char *put_hex_exponent(char *o, int exponent, bool upper)
{
    o[0] = upper ? 'P' : 'p';
    unsigned tabled = (unsigned)(exponent + most_tabled_exponent);
    if (QUORFEL_RARELY(tabled > 2 * (unsigned)most_tabled_exponent)) {
        // A double's: three or four digits.
        unsigned magnitude = (unsigned)(exponent < 0 ? -exponent : exponent);
        unsigned length = decimal_length(magnitude);
        QUORFEL_ASSUME(length >= 3 && length <= 4);
        o[1] = exponent < 0 ? '-' : '+';
        store_decimal(o + 2, magnitude, length);
        return o + 2 + length;
    }
    uint32_t text;
    memcpy(&text, hex_exponents.text[tabled], 4);
    memcpy(o + 1, &text, 4);
    // The text ends at its last byte that is not zero.
    return o + 1 + (bit_length(text) + 7) / 8;
}

// Writes the text after the head for a finite value of these bits, and
// returns it with its head: `sign`, the sign byte, then 0x.
QUORFEL_ALWAYS_INLINE float_text hex_float(clipped_text &t, uint64_t bits, bool upper, bool hash,
                                           bool has_precision, uint64_t precision, char sign)
{
    hex_digits h = hex_digits_of(bits, has_precision, precision);
    char piece[2 + 16];
    t.put(piece, (size_t)(put_hex_digits(piece, h, hash, upper) - piece));
    t.fill('0', h.zeros);
    t.put(piece, (size_t)(put_hex_exponent(piece, h.exponent, upper) - piece));
    return float_text{t.length(), sign, hex_head(upper), hex_head_length};
}

// The exact conversion's %a (quorfel_float.h): the text at `at`, which
// has room for hex_piece_size bytes, of a finite value whose precision
// hex_fits_scratch, with its head but for the sign; it declines (a length
// of 0) the others before any call, and the careful conversion makes them.
// The case of the letters is looked up in the conversions, out of the
// caller's way.
template <bool has_precision>
QUORFEL_NOINLINE float_text hex_text_at(char *at, uint64_t bits, char conv, bool hash, uint64_t precision)
{
    bool upper = letter_of(conv).upper;
    hex_digits h = hex_digits_of(bits, has_precision, precision);
    char *o = put_hex_digits(at, h, hash, upper);
    if (has_precision)
        memcpy(o, "00000000", 8);
    o = put_hex_exponent(o + h.zeros, h.exponent, upper);
    return float_text{(uint64_t)(o - at), 0, hex_head(upper), hex_head_length};
}

QUORFEL_ALWAYS_INLINE float_text hex_text(char *at, double value, char conv, bool hash, bool has_precision,
                                          uint64_t precision)
{
    uint64_t bits = bits_of(value);
    if (((bits >> 52) & 0x7ff) == 0x7ff || !hex_fits_scratch(has_precision, precision))
        return float_text{0, 0, 0, 0};
    // A copy for each, so that a bare %a carries no test of a precision.
    return has_precision ? hex_text_at<true>(at, bits, conv, hash, precision)
                         : hex_text_at<false>(at, bits, conv, hash, 0);
}

} // namespace detail
} // namespace quorfel

#endif
