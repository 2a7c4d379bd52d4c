// The floating text of what the exact conversion (quorfel_float.h)
// declines: NaN and the infinities, %a, and e, f and g texts whose digits
// do not fit 64 bits.  Written in place, as far as the room allows, with its
// whole length given: a step of the layout (quorfel_layout.h), which pads
// this text as it pads every field.  Kept out of line, so that the exact
// conversion's usual path carries neither its code nor its frame.
#ifndef QUORFEL_FLOAT_CAREFUL_H
#define QUORFEL_FLOAT_CAREFUL_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_big_decimal.h"
#include "quorfel_clipped_text.h"
#include "quorfel_directive.h"
#include "quorfel_double.h"
#include "quorfel_float.h"
#include "quorfel_hex_float.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// Writes the text of one floating conversion of `value` at `at`, at most
// `room` bytes and a zero after them; `sign` as for exact_float.  `length`
// gets the whole text's length and `head` that of its sign and, for a
// number in %a, its 0x.
QUORFEL_NOINLINE size_t careful_float(char *at, size_t room, const directive &d, char sign, double value,
                                      uint64_t &length, size_t &head)
{
    uint64_t bits = bits_of(value);
    clipped_text t(at, room);
    if (char c = sign_byte(bits, sign))
        t.put(c);
    head = (size_t)t.length();
    bool upper = d.letter >= 'A' && d.letter <= 'Z';
    uint64_t m;
    int e;
    if (!split(value, m, e)) {
        t.put(is_nan_bits(bits) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
    } else if ((d.letter | 0x20) == 'a') {
        head += 2;
        hex_float(t, bits, upper, d.hash, d.has_precision, d.precision);
    } else {
        big_decimal_float(t, m, e, d.letter, d.hash, d.has_precision ? d.precision : 6);
    }
    length = t.length();
    size_t written = t.written();
    at[written] = '\0';
    // What the room holds of the head.
    head = head < written ? head : written;
    return written;
}

} // namespace detail
} // namespace quorfel

#endif
