// What the formatter is given and where it writes: the argument (a number
// or a text) and the size of the result.  The start of the flow: the object
// class makes an argument from each message and hands it to format().
#ifndef QUORFEL_ARGUMENT_H
#define QUORFEL_ARGUMENT_H

#include <stddef.h>
#include <stdint.h>

namespace quorfel {

// Room for 999 characters and the terminating zero.
constexpr size_t output_size = 1000;
constexpr size_t output_limit = output_size - 1;

// A number arrives with both forms: the wrapped integer for the integer and
// text conversions, the value as it came for the floating ones.
struct argument
{
    const char *text; // a symbol's text; null for a number
    int32_t integer;
    double real;
};

// Truncate toward zero to 64 bits and keep the low 32; NaN, infinities and
// magnitudes of 2^63 or more give 0.  Written so that no input is undefined.
inline int32_t integer_from_float(double v)
{
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0))
        return 0;
    uint32_t low = (uint32_t)(uint64_t)(int64_t)v;
    return low <= 0x7fffffffu ? (int32_t)low : (int32_t)(low - 0x80000000u) - 0x7fffffff - 1;
}

inline argument number_argument(double value)
{
    return argument{nullptr, integer_from_float(value), value};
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
