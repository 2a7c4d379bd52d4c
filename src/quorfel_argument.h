// What the formatter is given and where it writes: the argument (a number
// or a text) and the size of the result.  The start of the flow: the object
// class makes an argument from each message and hands it to format().
#ifndef QUORFEL_ARGUMENT_H
#define QUORFEL_ARGUMENT_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_inline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorfel {

// Room for 999 characters and the terminating zero.
constexpr size_t output_size = 1000;
constexpr size_t output_limit = output_size - 1;

// A number arrives with both forms: its integer part for the integer and
// text conversions, the value as it came for the floating ones.  An
// integer part beyond 32 bits (or none, for NaN and the infinities) is
// marked by the integer beyond_32_mark, and the careful way takes it from
// the value.
struct argument
{
    const char *text; // a symbol's text; null for a number
    int32_t integer;
    double real;
};

// A number that carries this integer takes a quick way of its own, which
// reads its integer part from the value for the usual integer conversions
// and hands the others to the careful way; of those numbers, -2^31 itself
// is the one in range.
constexpr int32_t beyond_32_mark = -2147483647 - 1;

// Whether a number's integer part, truncated toward zero, lies in the signed
// 32-bit range (NaN does not).  Such a number is the usual case, and its
// low 32 bits are all of it.
QUORFEL_ALWAYS_INLINE bool integer_part_fits_32(double v)
{
    return v > -2147483649.0 && v < 2147483648.0;
}

inline argument number_argument(double value)
{
#if defined(__SSE2__)
    // The processor's truncating conversion gives what the test below does in
    // one instruction: the integer part, or for a value outside the 32-bit
    // range and NaN its "integer indefinite", which is beyond_32_mark.
    int32_t integer = _mm_cvttsd_si32(_mm_set_sd(value));
#else
    int32_t integer = integer_part_fits_32(value) ? (int32_t)value : beyond_32_mark;
#endif
    return argument{nullptr, integer, value};
}

inline argument integer_argument(int32_t value)
{
    return argument{nullptr, value, (double)value};
}

inline argument text_argument(const char *text)
{
    return argument{text ? text : "", 0, 0.0};
}

} // namespace quorfel

#endif
