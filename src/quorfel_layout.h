// The layout of one conversion: the field (quorfel_field.h) that a record
// from the reader (quorfel_directive.h) and the argument make, for the
// wide integers too (quorfel_wide_integer.h).  Second in the flow: one of
// the two writers (quorfel_writers.h) then stores the field.
#ifndef QUORFEL_LAYOUT_H
#define QUORFEL_LAYOUT_H

#include <stddef.h>

#include "quorfel_argument.h"
#include "quorfel_directive.h"
#include "quorfel_field.h"
#include "quorfel_inline.h"
#include "quorfel_real_field.h"
#include "quorfel_wide_integer.h"

namespace quorfel {
namespace detail {

// Shapes the field of one conversion of `arg`.  Returns false only when
// `at` is null, for a floating conversion that needs the careful conversion
// or a number that carries beyond_32_mark under any other conversion; with
// `beyond_32`, said of an argument that carries it, only for those of its
// integer conversions that quick_beyond_32_field leaves to the careful way.
// `place`: where the quick writer will store the field, with
// in_place_room there, or null.
template <bool beyond_32 = false>
QUORFEL_ALWAYS_INLINE bool shape(field &f, const directive &d, const argument &arg, char *scratch, char *at,
                                 size_t room, char *place = nullptr)
{
    const letter_info &l = letter_of(d.letter);
    if (l.what == kind::kept) {
        byte_field(f, d, kind::kept, d.letter, scratch);
        return true;
    }
    // A text takes every conversion as %s would.
    if (arg.text) {
        text_field(f, d, arg.text);
        return true;
    }
    if (QUORFEL_RARELY(arg.integer == beyond_32_mark) && l.what != kind::real) {
        // Opaque for the same reason as the integer below: otherwise clang
        // 14 splits the value into its integer before the loop for every
        // format (%a of 1e10..1e20 262 -> 254 instructions a message, %e of
        // 1e20..1e30 349 -> 341; GCC 12 unchanged).
        if (!at)
            return beyond_32 && quick_beyond_32_field(f, d, l, opaque(arg.real));
        if (!integer_part_fits_32(arg.real)) {
            beyond_32_field(f, d, l, arg, scratch, at, room);
            return true;
        }
    }
    // The integer is opaque here: clang 14 otherwise works out its digits
    // for every base before the quick way's loop, whatever the format
    // (%+8d 417 -> 361 instructions, x-%03d 349 -> 299, %5c 423 -> 367);
    // GCC 12 gives the corpus within 1% and the named cases 2 to 5 more.
    // Its decimal text for %s too: else clang 14 makes that before the
    // loop of every floating format (a bare %a of a float 306 -> 262
    // instructions a message, %e of random bits 366 -> 342, %f 332 -> 325;
    // GCC 12 unchanged).
    switch (l.what) {
    case kind::integer:
        integer_field(f, d, l, opaque(arg.integer));
        return true;
    case kind::character:
        byte_field(f, d, kind::character, (char)(unsigned char)opaque(arg.integer), scratch);
        return true;
    case kind::text:
        known_text_field(f, d, scratch, decimal_text(opaque(arg.integer), scratch));
        return true;
    default:
        return real_field(f, d, arg.real, scratch, at, room, place);
    }
}

} // namespace detail
} // namespace quorfel

#endif
