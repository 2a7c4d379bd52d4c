// The e, f and g texts of any finite double at any precision, for what the
// exact conversion (quorfel_float.h) declines, laid out as every source of
// digits is (quorfel_float_layout.h): the value's decimal digits
// worked out exactly in base-10^9 limbs on the stack, shifted a few bits at
// a time as musl's printf does it, then rounded to nearest, ties to even.
#ifndef QUORFEL_BIG_DECIMAL_H
#define QUORFEL_BIG_DECIMAL_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_clipped_text.h"
#include "quorfel_digits.h"
#include "quorfel_double.h"
#include "quorfel_float_layout.h"

namespace quorfel {
namespace detail {

constexpr uint32_t limb_base = 1000000000;
// The largest double has 309 integer digits (35 limbs) and the smallest
// 1074 decimals (120 limbs); the significand starts as two limbs.
constexpr int limb_count = 128;

// The digits of a value: limbs a .. z - 1 (the first the most significant),
// limb r holding the units, so that those after it are decimals.  Limbs
// between r and a, when a lies after r, are zero; `sticky` says that digits
// which are not all zero were dropped after z.
struct decimal_limbs
{
    uint32_t limb[limb_count];
    int a, r, z;
    bool sticky;

    uint32_t at(int i) const { return i >= a && i < z ? limb[i] : 0; }
    // The decimal exponent of the first digit (0 for zero).
    int exponent() const { return a < z ? 9 * (r - a) + (int)decimal_length(limb[a]) - 1 : 0; }
};

// m * 2^e exactly, except that decimals past the first `keep` go into the
// sticky flag: they cannot change a digit before them.
inline void to_limbs(decimal_limbs &b, uint64_t m, int e, uint64_t keep)
{
    // The zero bits that end m are halvings not to be done: a float, which
    // the single-precision host passes, has 29 of them.
    if (m != 0 && e < 0) {
        unsigned zeros = trailing_zero_bits(m);
        zeros = zeros < (unsigned)-e ? zeros : (unsigned)-e;
        m >>= zeros;
        e += (int)zeros;
    }
    b.sticky = false;
    b.r = e >= 0 ? limb_count - 1 : 1;
    b.limb[b.r] = (uint32_t)(m % limb_base);
    b.limb[b.r - 1] = (uint32_t)(m / limb_base);
    b.a = b.limb[b.r - 1] != 0 ? b.r - 1 : b.r;
    b.z = b.r + 1;
    if (m == 0)
        return;
    // Doubling a limb 29 times stays below 2^59, and so within 64 bits.
    for (; e > 0; e -= e < 29 ? e : 29) {
        unsigned shift = e < 29 ? (unsigned)e : 29;
        uint32_t carry = 0;
        for (int i = b.z - 1; i >= b.a; --i) {
            uint64_t x = ((uint64_t)b.limb[i] << shift) + carry;
            b.limb[i] = (uint32_t)(x % limb_base);
            carry = (uint32_t)(x / limb_base);
        }
        if (carry != 0)
            b.limb[--b.a] = carry;
        while (b.z > b.a && b.limb[b.z - 1] == 0)
            --b.z;
    }
    // Halving 9 times at once: what a limb sheds, times 10^9 / 2^9, goes
    // into the next one.
    uint64_t limbs_kept = keep / 9 + 2;
    int end = limbs_kept < (uint64_t)(limb_count - b.r - 1) ? b.r + 1 + (int)limbs_kept : limb_count;
    for (; e < 0; e += -e < 9 ? -e : 9) {
        unsigned shift = -e < 9 ? (unsigned)-e : 9;
        uint32_t carry = 0, mask = (1u << shift) - 1;
        for (int i = b.a; i < b.z; ++i) {
            uint32_t shed = b.limb[i] & mask;
            b.limb[i] = (b.limb[i] >> shift) + carry;
            carry = (limb_base >> shift) * shed;
        }
        if (b.a < b.z && b.limb[b.a] == 0)
            ++b.a;
        if (carry != 0) {
            if (b.z < end)
                b.limb[b.z++] = carry;
            else
                b.sticky = true;
        }
    }
}

// floor(n / 9) for any sign.
inline int64_t floor_ninth(int64_t n) { return n >= 0 ? n / 9 : -((-n + 8) / 9); }

// Rounds to `decimals` after the point (a negative count rounds to tens,
// hundreds and so on); returns whether the first digit moved up one place.
inline bool round_limbs(decimal_limbs &b, int64_t decimals)
{
    while (b.z > b.a && b.limb[b.z - 1] == 0)
        --b.z;
    if (decimals >= 9 * (int64_t)(b.z - b.r - 1) && !b.sticky)
        return false; // nothing to drop
    int before = b.exponent();
    int64_t whole = floor_ninth(decimals);
    int i = b.r + 1 + (int)whole;
    if (i >= b.z) {
        b.sticky = false; // only what sticky stood for goes, less than half
        return false;
    }
    uint32_t unit = (uint32_t)powers_of_ten[9 - (decimals - 9 * whole)];
    uint32_t v = b.limb[i], dropped = v % unit;
    // The digit that stays last, for ties.
    bool odd = unit < limb_base ? (v / unit) & 1 : b.at(i - 1) & 1;
    bool beyond = b.sticky || i + 1 < b.z;
    bool up = dropped > unit / 2 || (dropped == unit / 2 && (beyond || odd));
    b.limb[i] = v - dropped;
    b.z = i + 1;
    b.sticky = false;
    if (up) {
        b.limb[i] += unit;
        while (b.limb[i] >= limb_base) {
            b.limb[i--] = 0;
            if (i < b.a) {
                b.a = i;
                b.limb[i] = 0;
            }
            ++b.limb[i];
        }
        if (i < b.a)
            b.a = i;
    }
    while (b.z > b.a && b.limb[b.z - 1] == 0)
        --b.z;
    return up && b.exponent() != before;
}

// The limbs as a source for the layout (quorfel_float_layout.h), rounded
// where its text ends, written through `t`.  Limb i holds positions
// 9 * (r - i) to 9 * (r - i) + 8.
struct limb_digits
{
    using position = int64_t;

    clipped_text &t;
    const decimal_limbs &b;
    bool carry;

    int exponent() const { return b.exponent(); }
    bool carried() const { return carry; }

    int64_t last_nonzero() const
    {
        if (b.z <= b.a)
            return 0;
        uint32_t last = b.limb[b.z - 1];
        int64_t position = 9 * (int64_t)(b.r - (b.z - 1));
        for (; last % 10 == 0; last /= 10)
            ++position;
        return position;
    }

    // The digits at positions high down to low, zeros outside the limbs.
    void put_run(int64_t high, int64_t low) const
    {
        if (high < low)
            return;
        int64_t top = 9 * (int64_t)(b.r - b.a) + 8, bottom = 9 * (int64_t)(b.r - (b.z - 1));
        if (b.z <= b.a || high < bottom || low > top) {
            t.fill('0', (uint64_t)(high - low + 1));
            return;
        }
        if (high > top) {
            t.fill('0', (uint64_t)(high - top));
            high = top;
        }
        char nine[16];
        int i = b.r - (int)floor_ninth(high);
        int64_t limb_low = 9 * (int64_t)(b.r - i), end = low > bottom ? low : bottom;
        for (int64_t position = high; position >= end; ++i, limb_low -= 9) {
            int64_t last = limb_low > end ? limb_low : end;
            store_decimal(nine, b.limb[i], 9);
            // nine[k] holds position limb_low + 8 - k.
            t.put(nine + (limb_low + 8 - position), (size_t)(position - last + 1));
            position = last - 1;
        }
        if (end > low)
            t.fill('0', (uint64_t)(end - low));
    }

    void put(int64_t high, int64_t low, int64_t point, bool show)
    {
        put_run(high, point);
        if (show)
            t.put('.');
        put_run(point - 1, low);
    }

    void put_exponent(int exponent, char letter)
    {
        char text[exponent_size + 1];
        t.put(text, (size_t)(detail::put_exponent(text, exponent, letter) - text));
    }
};

// The text of e E f F g G after the sign, for a finite value m * 2^e.
inline void big_decimal_float(clipped_text &t, uint64_t m, int e, char conv, bool hash, uint64_t precision)
{
    float_form form = float_form_of(conv);
    uint64_t significant = general_significant(precision);
    uint64_t after_first = form == float_form::exponential ? precision : significant - 1;
    // The decimal exponent is this or one more; the decimals that matter
    // end just past the last digit the conversion shows.
    int estimate = m != 0 ? decimal_exponent_estimate(m, e) : 0;
    uint64_t keep = form == float_form::fixed ? precision + 1
        : (int64_t)after_first + 1 - estimate > 0 ? after_first + 1 - (uint64_t)(int64_t)estimate : 0;
    decimal_limbs b;
    to_limbs(b, m, e, keep);

    if (form == float_form::fixed) {
        round_limbs(b, precision < (uint64_t)INT32_MAX ? (int64_t)precision : INT32_MAX);
        limb_digits d{t, b, false};
        fixed_layout(d, precision, hash);
        return;
    }
    int64_t decimals = (int64_t)(after_first < (uint64_t)INT32_MAX ? after_first : INT32_MAX) - b.exponent();
    limb_digits d{t, b, round_limbs(b, decimals)};
    if (form == float_form::exponential)
        exponential_layout(d, precision, hash, conv);
    else
        general_layout(d, significant, hash, conv);
}

} // namespace detail
} // namespace quorfel

#endif
