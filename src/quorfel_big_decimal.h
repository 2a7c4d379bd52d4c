// The e, f and g texts of any finite double at any precision, for what the
// exact conversion (quorfel_float.h) declines: the value's decimal digits
// worked out exactly in base-10^9 limbs on the stack, shifted a few bits at
// a time as musl's printf does it, then rounded to nearest, ties to even.
#ifndef QUORFEL_BIG_DECIMAL_H
#define QUORFEL_BIG_DECIMAL_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_clipped_text.h"
#include "quorfel_digits.h"
#include "quorfel_float.h"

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

// Writes the digits of limbs a .. z - 1 and zeros after them as one run,
// from digit `skip` on, `count` of them.
inline void put_limb_digits(clipped_text &t, const decimal_limbs &b, int first, uint64_t skip, uint64_t count)
{
    char nine[16];
    for (int i = first; i < b.z && count > 0; ++i) {
        uint32_t v = b.at(i);
        unsigned n = i == first ? decimal_length(v) : 9;
        if (skip >= n) {
            skip -= n;
            continue;
        }
        store_decimal(nine, v, n);
        size_t k = n - (unsigned)skip < count ? n - (unsigned)skip : (size_t)count;
        t.put(nine + skip, k);
        count -= k;
        skip = 0;
    }
    t.fill('0', count);
}

// The fixed form: the whole part (at least a zero), then the point and
// `decimals` digits.
inline void put_fixed_limbs(clipped_text &t, const decimal_limbs &b, uint64_t decimals, bool point)
{
    int first = b.a < b.r ? b.a : b.r;
    unsigned whole = 9 * (unsigned)(b.r - first) + decimal_length(b.at(first));
    put_limb_digits(t, b, first, 0, whole);
    if (shows_point(decimals, point))
        t.put('.');
    // The decimals start at limb r + 1, whatever lies before them.
    char nine[16];
    uint64_t left = decimals;
    for (int i = b.r + 1; i < b.z && left > 0; ++i) {
        store_decimal(nine, b.at(i), 9);
        size_t k = left < 9 ? (size_t)left : 9;
        t.put(nine, k);
        left -= k;
    }
    t.fill('0', left);
}

// The e form: the first digit, the point and `decimals` digits, the exponent.
inline void put_scientific_limbs(clipped_text &t, const decimal_limbs &b, uint64_t decimals, bool point,
                                 int exponent, char letter)
{
    int first = b.a < b.z ? b.a : b.r;
    put_limb_digits(t, b, first, 0, 1);
    if (shows_point(decimals, point))
        t.put('.');
    put_limb_digits(t, b, first, 1, decimals);
    char text[8];
    t.put(text, (size_t)(put_exponent(text, exponent, letter) - text));
}

// How many digits after the first, or after the point, are there before
// the zeros that end them.
inline uint64_t digits_after(const decimal_limbs &b, bool scientific)
{
    if (b.z <= b.a)
        return 0;
    uint32_t last = b.limb[b.z - 1];
    unsigned zeros = 0;
    for (; last % 10 == 0; last /= 10)
        ++zeros;
    if (scientific)
        return decimal_length(b.limb[b.a]) + 9 * (uint64_t)(b.z - b.a - 1) - 1 - zeros;
    return b.z > b.r + 1 ? 9 * (uint64_t)(b.z - b.r - 1) - zeros : 0;
}

// The text of e E f F g G after the sign, for a finite value m * 2^e.
inline void big_decimal_float(clipped_text &t, uint64_t m, int e, char conv, bool hash, uint64_t precision)
{
    char lower = (char)(conv | 0x20);
    // %g's precision counts significant digits, at least one.
    uint64_t significant = precision == 0 ? 1 : precision;
    uint64_t after_first = lower == 'e' ? precision : significant - 1;
    // The decimal exponent is this or one more; the decimals that matter
    // end just past the last digit the conversion shows.
    int estimate = m != 0 ? floor_log10_pow2(63 - __builtin_clzll(m) + e) : 0;
    uint64_t keep = lower == 'f' ? precision + 1
        : (int64_t)after_first + 1 - estimate > 0 ? after_first + 1 - (uint64_t)(int64_t)estimate : 0;
    decimal_limbs b;
    to_limbs(b, m, e, keep);

    if (lower == 'f') {
        round_limbs(b, precision < (uint64_t)INT32_MAX ? (int64_t)precision : INT32_MAX);
        put_fixed_limbs(t, b, precision, hash);
        return;
    }
    int exponent = b.exponent();
    int64_t decimals = (int64_t)(after_first < (uint64_t)INT32_MAX ? after_first : INT32_MAX) - exponent;
    bool carried = round_limbs(b, decimals);
    exponent = b.exponent();
    if (lower == 'e') {
        put_scientific_limbs(t, b, precision, hash, exponent, exponent_letter(conv));
        return;
    }
    general_form form = general(exponent, significant, hash, carried);
    uint64_t shown = form.decimals;
    if (!hash) {
        uint64_t present = digits_after(b, !form.plain);
        shown = present < shown ? present : shown;
    }
    if (form.plain)
        put_fixed_limbs(t, b, shown, hash);
    else
        put_scientific_limbs(t, b, shown, hash, exponent, exponent_letter(conv));
}

} // namespace detail
} // namespace quorfel

#endif
