// The integer a number message gives the integer conversions, as the module
// wraps it: the low 32 bits of its integer part, as a signed value.  For
// the benchmark's ways and the fuzzer's seeds, which take a number as the
// module does; the module itself keeps such a number whole.
#ifndef QUORFEL_INTEGER_FROM_FLOAT_H
#define QUORFEL_INTEGER_FROM_FLOAT_H

#include <stdint.h>

#include "quorfel_argument.h"
#include "quorfel_wide_integer.h"

namespace quorfel {

inline int32_t integer_from_float(double v)
{
    return integer_part_fits_32(v) ? (int32_t)v : detail::low_32_bits(detail::integer_part_of(v));
}

} // namespace quorfel

#endif
