// What the formatter is given and where it writes: the argument (a number
// or a text) and the size of the result.  The start of the flow: the object
// class makes an argument from each message and hands it to format().
#ifndef QUORFEL_ARGUMENT_H
#define QUORFEL_ARGUMENT_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_double.h"
#include "quorfel_inline.h"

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

// The quick way hands every number that carries this integer to the careful
// one; of those, -2^31 itself is the one in range.
constexpr int32_t beyond_32_mark = -2147483647 - 1;

// Whether a number's integer part, truncated toward zero, lies in the signed
// 32-bit range (NaN does not).  Such a number is the usual case, and its
// low 32 bits are all of it.
inline bool integer_part_fits_32(double v)
{
    return v > -2147483649.0 && v < 2147483648.0;
}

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
    using namespace detail;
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

// The low 32 bits of the integer part of a number beyond the signed 32-bit
// range, as a signed value; 0 for NaN and the infinities.  Out of line, so
// that the usual number does not carry it.
QUORFEL_NOINLINE int32_t low_32_bits_beyond(double v)
{
    uint32_t low = (uint32_t)low_64_bits(integer_part_of(v));
    return low <= 0x7fffffffu ? (int32_t)low : (int32_t)(low - 0x80000000u) - 0x7fffffff - 1;
}

inline argument number_argument(double value)
{
    return argument{nullptr, integer_part_fits_32(value) ? (int32_t)value : beyond_32_mark, value};
}

// The low 32 bits of a number's integer part, as a signed value.
inline int32_t integer_from_float(double v)
{
    return QUORFEL_RARELY(!integer_part_fits_32(v)) ? low_32_bits_beyond(v) : (int32_t)v;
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
