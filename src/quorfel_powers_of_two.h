// The powers 2^(11k) of two in base-10^9 limbs, made when the module is
// compiled: the whole part of a large double, m * 2^(11k + s), is then one
// product of such a power and m * 2^s, which costs a pass over its limbs
// where doubling takes one pass for every 29 bits of the exponent.  With s
// below 11, m * 2^s stays below 2^63, two limbs whose products with a
// power's limbs and their carry a column sums within 64 bits: the powers
// 2^(32k) left a third limb, and a third product a column (%.2f of
// 1e200..1e300, double: 3259 -> 3020 instructions a message with clang
// 14, 3330 -> 3150 with GCC 12), for 6124 bytes of table against 2120.
#ifndef QUORFEL_POWERS_OF_TWO_H
#define QUORFEL_POWERS_OF_TWO_H

#include <stdint.h>

namespace quorfel {
namespace detail {

constexpr uint32_t limb_base = 1000000000;

// The step between the table's exponents.
constexpr unsigned binary_power_step = 11;

// k from 0 to 88: a double is m * 2^e with e at most 971, and 971 / 11 is 88.
constexpr int binary_power_count = 971 / binary_power_step + 1;

// Multiplies the n limbs of x (the lowest first) by 2^shift, shift at
// most 32, in place and returns their new count.  A limb below 2^30
// shifted by 32 and a carry below 2^34 stay below 2^63.
constexpr int times_power_of_two(uint32_t *x, int n, unsigned shift)
{
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t v = ((uint64_t)x[i] << shift) + carry;
        x[i] = (uint32_t)(v % limb_base);
        carry = v / limb_base;
    }
    for (; carry != 0; carry /= limb_base)
        x[n++] = (uint32_t)(carry % limb_base);
    return n;
}

// The limbs of every power, one after another; the count of them all.
constexpr int binary_power_limbs()
{
    uint32_t x[40] = {1};
    int n = 1, total = n;
    for (int k = 1; k < binary_power_count; ++k) {
        n = times_power_of_two(x, n, binary_power_step);
        total += n;
    }
    return total;
}

struct binary_powers
{
    uint32_t limb[binary_power_limbs()]; // 2^(11k), the lowest limb first
    uint16_t start[binary_power_count + 1]; // 2^(11k) is limbs start[k] .. start[k + 1] - 1

    constexpr binary_powers() : limb(), start()
    {
        uint32_t x[40] = {1};
        int n = 1, at = 0;
        for (int k = 0; k < binary_power_count; ++k) {
            if (k > 0)
                n = times_power_of_two(x, n, binary_power_step);
            start[k] = (uint16_t)at;
            for (int i = 0; i < n; ++i)
                limb[at++] = x[i];
        }
        start[binary_power_count] = (uint16_t)at;
    }
};

constexpr binary_powers powers_of_two{};

} // namespace detail
} // namespace quorfel

#endif
