// The floating text of what the exact conversion (quorfel_float.h)
// declines: NaN and the infinities, %a beyond the exact conversion's room,
// and e, f and g texts whose digits do not fit 64 bits.  Written in place,
// as far as the room allows, with its whole length given: a step of the
// floating field (quorfel_field.h), which pads this text as it pads every
// field.  Kept out of line, so that the exact conversion's usual path
// carries neither its code nor its frame.
#ifndef QUORFEL_FLOAT_CAREFUL_H
#define QUORFEL_FLOAT_CAREFUL_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_big_decimal.h"
#include "quorfel_clipped_text.h"
#include "quorfel_directive.h"
#include "quorfel_double.h"
#include "quorfel_float_layout.h"
#include "quorfel_hex_float.h"
#include "quorfel_inline.h"
#include "quorfel_whole_number.h"

namespace quorfel {
namespace detail {

// Writes the text of one floating conversion of `value` at `at`, at most
// `room` bytes and a zero after them, and returns its whole length and its
// head: `sign`, the sign byte the caller worked out for the value, and for
// a number in %a its 0x.
QUORFEL_NOINLINE float_text careful_float(char *at, size_t room, const directive &d, char sign, double value)
{
    bool upper = letter_of(d.letter).upper;
    clipped_text t(at, room);
    float_text text{0, sign, 0, 0};
    uint64_t m;
    int e;
    if (!split(value, m, e)) {
        t.put(is_nan_bits(bits_of(value)) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
    } else if (float_form_of(d.letter) == float_form::hex) {
        text = hex_float(t, bits_of(value), upper, d.hash, d.has_precision, d.precision, sign);
    } else if (float_form_of(d.letter) == float_form::fixed && m != 0 && whole_below_2_128(m, e)) {
        whole_fixed(t, m, e, d.hash, float_precision(d.has_precision, d.precision));
    } else {
        big_decimal_float(t, m, e, d.letter, d.hash, float_precision(d.has_precision, d.precision));
    }
    text.length = t.length();
    at[t.written()] = '\0';
    return text;
}

} // namespace detail
} // namespace quorfel

#endif
