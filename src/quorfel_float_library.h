// The C library's text for the floating conversions the exact one declines
// (%a, NaN and infinities, very large or small values, long precisions),
// with '.' as the decimal point in any locale.  A step of the layout
// (quorfel_layout.h), which pads this text as it pads every field.
#ifndef QUORFEL_FLOAT_LIBRARY_H
#define QUORFEL_FLOAT_LIBRARY_H

#include <locale.h>
#if defined(__unix__) || defined(__APPLE__)
#include <langinfo.h>
#endif
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "quorfel_digits.h"
#include "quorfel_directive.h"
#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// Precision handed to the C library for floating conversions: more digits
// than any visible field needs, and well below where it starts to allocate.
constexpr uint64_t float_precision_cap = 1100;

// Longest text the C library makes for one floating conversion here: the
// integer digits of the largest double, the capped precision, sign, point
// (up to a multibyte one) and exponent.
constexpr size_t float_text_size = 1536;

inline bool decimal_point_is_dot(const char *point)
{
    return !point || !*point || (point[0] == '.' && point[1] == '\0');
}

// A locale whose decimal point is not '.' (rare: a host may set one) renders
// into scratch first, so that the dot that replaces a longer point still
// leaves the field exactly as long as it is meant to be.  Kept out of line so
// the usual path keeps its small stack.
QUORFEL_NOINLINE size_t render_with_foreign_point(char *at, size_t room, const char *spec, double value,
                                                  const char *point, uint64_t &length)
{
    char scratch[float_text_size];
    int produced = snprintf(scratch, sizeof scratch, spec, value);
    if (produced <= 0) {
        length = 0;
        return 0;
    }
    size_t n = (size_t)produced < sizeof scratch ? (size_t)produced : sizeof scratch - 1;
    size_t plen = strlen(point);
    length = (uint64_t)produced;
    for (size_t i = 0; i + plen <= n; ++i) {
        if (memcmp(scratch + i, point, plen) == 0) {
            scratch[i] = '.';
            memmove(scratch + i + 1, scratch + i + plen, n - i - plen);
            n -= plen - 1;
            length -= plen - 1;
            break;
        }
    }
    size_t written = n < room ? n : room;
    memcpy(at, scratch, written);
    at[written] = '\0';
    return written;
}

// Writes the C library's text for one conversion at `at`, at most `room`
// bytes (and a zero after them); `length` gets the whole text's length.
// Kept out of line, so that the exact conversion's usual path does not
// carry its frame.
QUORFEL_NOINLINE size_t render_with_c_library(char *at, size_t room, const directive &d, double value,
                                              uint64_t &length)
{
    // The C library gets only a conversion built here from what was parsed:
    // no width (padding is ours, so it can be bounded) and a capped precision.
    char spec[24];
    char *s = spec;
    *s++ = '%';
    if (d.plus)
        *s++ = '+';
    if (d.space)
        *s++ = ' ';
    if (d.hash)
        *s++ = '#';
    if (d.has_precision) {
        uint64_t prec = d.precision < float_precision_cap ? d.precision : float_precision_cap;
        *s++ = '.';
        char digits[digits_size];
        char *end = digits + digits_size;
        char *first = write_decimal(end, (uint32_t)prec);
        memcpy(s, first, (size_t)(end - first));
        s += end - first;
    }
    *s++ = d.letter;
    *s = '\0';

#if defined(__unix__) || defined(__APPLE__)
    // The same text as localeconv()'s, without filling in all of its fields.
    const char *point = nl_langinfo(RADIXCHAR);
#else
    const char *point = localeconv()->decimal_point;
#endif
    if (!decimal_point_is_dot(point))
        return render_with_foreign_point(at, room, spec, value, point, length);
    // snprintf rather than strfromd: the module then needs nothing newer of
    // glibc than its oldest supported release, and only the rare values the
    // exact conversion declines come this way.
    int produced = snprintf(at, room + 1, spec, value);
    length = produced > 0 ? (uint64_t)produced : 0;
    return length < room ? (size_t)length : room;
}

} // namespace detail
} // namespace quorfel

#endif
