// The field of a floating conversion: the text the exact conversion
// (quorfel_float.h) makes in scratch, or, for what it declines, the careful
// one (quorfel_float_careful.h) in place, with its head and padding as
// every field has them (quorfel_field.h).  Apart from the field's shape, so
// that the integer and text fields need none of the floating machinery.
#ifndef QUORFEL_REAL_FIELD_H
#define QUORFEL_REAL_FIELD_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "quorfel_directive.h"
#include "quorfel_field.h"
#include "quorfel_float.h"
#include "quorfel_float_careful.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

static_assert(scratch_size >= exact_float_size, "room for the exact floating text");

// The head of a floating field: the sign, then the 0x of %a.
QUORFEL_ALWAYS_INLINE void float_head(field &f, const float_text &text)
{
    uint32_t sign = (unsigned char)text.sign;
    f.head = sign | (uint32_t)text.prefix << (sign != 0 ? 8 : 0);
    f.head_len = (sign != 0) + (size_t)text.prefix_length;
}

// The field of a floating text made at `body`, with its head.  Infinities
// and NaN are padded with spaces.
QUORFEL_ALWAYS_INLINE void float_field(field &f, const directive &d, const float_text &text, const char *body,
                                       bool finite)
{
    f.body = body;
    float_head(f, text);
    f.body_len = text.length;
    pad(f, d, kind::real, finite);
}

// The head the exact conversion gives a value with its text, known before
// it: the sign, then the 0x of %a (the quick writer's agreement with the
// careful one holds them to be the same).
QUORFEL_ALWAYS_INLINE float_text head_of(const directive &d, double value)
{
    bool hex = float_form_of(d.letter) == float_form::hex;
    return float_text{0, sign_byte(bits_of(value), positive_sign(d)),
                      hex ? hex_head(letter_of(d.letter).upper) : (uint16_t)0, hex ? hex_head_length : (uint8_t)0};
}

// The room a field made in its place needs there: the head's store and
// the exact conversion's.
constexpr size_t in_place_room = sizeof(uint32_t) + exact_float_size;

// The floating text, from the exact conversion into scratch or, for what it
// declines, from the careful one in place at `at` (at most `room` bytes);
// the quick writer has no place to give (`at` null), and then leaves such a
// conversion to the careful writer by returning false.  Where the quick
// writer gives the field's `place` (with in_place_room) and no width can
// pad it, the head is stored there and the text made after it: copied
// from scratch, its bytes would be read back in one 16-byte load from the
// conversion's narrower stores just made, which cannot take them from
// those stores and waits until they reach the cache, that is until all
// before them, the host's work on the result before, is done (a host that
// interns every result: %a of a float, 1.02-1.09 -> 0.80-0.93 × the
// fastest peer with clang).
QUORFEL_ALWAYS_INLINE bool real_field(field &f, const directive &d, double value, char *scratch, char *at,
                                      size_t room, char *place = nullptr)
{
    bool in_place = place && d.width == 0;
    if (in_place) {
        field head;
        float_head(head, head_of(d, value));
        memcpy(place, &head.head, sizeof head.head);
        char *body = place + head.head_len;
        float_text text = exact_float(body, opaque(value), d.letter, positive_sign(d), d.hash, d.has_precision,
                                      d.precision);
        if (text.length == 0)
            return false;
        float_field(f, d, text, body, true);
        f.in_place = true;
        return true;
    }
    // The value is opaque, so that clang 14 splits it where a floating
    // conversion takes it, not before the quick way's loop for every format
    // (a bare %a of a float 266 -> 262 instructions a message, %e of random
    // bits 350 -> 342; GCC 12 unchanged).
    float_text text =
        exact_float(scratch, opaque(value), d.letter, positive_sign(d), d.hash, d.has_precision, d.precision);
    // The exact conversion declines infinities and NaN.
    if (text.length == 0) {
        if (!at)
            return false;
        // Made after the sign's place, where the field puts it unless
        // padding goes in front, so that the writer need not move it (a
        // negative %.1100f of 1e20 from 60 to 52 ns with clang).  The
        // room's last byte then holds the text's ending zero, which the
        // careful writer reads as the first byte cut off: as every byte of
        // a floating text, it continues no character.
        size_t after_sign = text.sign != 0 && room != 0;
        text = careful_float(at + after_sign, room - after_sign, d, text.sign, value);
        float_field(f, d, text, at + after_sign, isfinite(value));
        return true;
    }
    float_field(f, d, text, scratch, true);
    return true;
}

// Whether the field's body is a careful text that real_field made in the
// result at `at`, at its start or after the sign's place.
QUORFEL_ALWAYS_INLINE bool made_at(const field &f, const char *at) { return f.body == at || f.body == at + 1; }

} // namespace detail
} // namespace quorfel

#endif
