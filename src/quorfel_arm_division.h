// The module's own integer division, for the 32-bit ARM cores that have no
// divide instruction (quorfel_arm_division.cpp).  Plain C++, built on every
// host so that its tests run on the machine that builds it; only on 32-bit
// ARM does the module carry it, behind the run-time ABI's entry points.
#ifndef QUORFEL_ARM_DIVISION_H
#define QUORFEL_ARM_DIVISION_H

#include <stdint.h>

namespace quorfel {
namespace arm_division {

// The quotient truncated toward zero, and in `remainder` what is left, of
// n's sign.  No division in the module has a zero divisor; one gives a
// quotient of 0 and the dividend as remainder, where the ABI's own helpers
// would call a handler.  The most negative value over -1 gives itself and 0.
uint32_t divide(uint32_t n, uint32_t d, uint32_t &remainder);
int32_t divide(int32_t n, int32_t d, int32_t &remainder);
uint64_t divide(uint64_t n, uint64_t d, uint64_t &remainder);
int64_t divide(int64_t n, int64_t d, int64_t &remainder);

} // namespace arm_division
} // namespace quorfel

#endif
