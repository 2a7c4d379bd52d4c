// The e, f and g texts of any finite double at any precision, for what the
// exact conversion (quorfel_float.h) declines, laid out as every source of
// digits is (quorfel_float_layout.h): the value's decimal digits
// worked out exactly in base-10^9 limbs on the stack (a whole number as one
// product with a power of two, a fraction's decimals carried out of it by
// multiplying it by a power of ten), then rounded to nearest, ties to even.
#ifndef QUORFEL_BIG_DECIMAL_H
#define QUORFEL_BIG_DECIMAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_clipped_text.h"
#include "quorfel_digits.h"
#include "quorfel_double.h"
#include "quorfel_float_layout.h"
#include "quorfel_inline.h"
#include "quorfel_powers_of_two.h"

namespace quorfel {
namespace detail {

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

// A whole number m * 2^e (m below 2^53, e >= 0): m * 2^s, s = e % 11, in
// two limbs, times 2^(e - s) from the table, column by column.  A column
// adds two products of limbs, the first below 10^18 and the second, of the
// high limb below 2^63 / 10^9, below 9.3 * 10^18, and the carry, and so
// stays within 64 bits.
inline void whole_limbs(decimal_limbs &b, uint64_t m, int e)
{
    uint64_t x = m << (unsigned)e % binary_power_step;
    uint64_t x0 = x % limb_base, x1 = x / limb_base;
    unsigned index = (unsigned)e / binary_power_step;
    const uint32_t *power = powers_of_two.limb + powers_of_two.start[index];
    int length = powers_of_two.start[index + 1] - powers_of_two.start[index];
    // Column c adds x0 * power[c] and x1 * power[c - 1], zeros beyond the
    // power's ends.  The limbs go down through a pointer and the ends are
    // kept in locals, so that the limbs' stores are not taken to change
    // b.r, which clang 14 loaded again for every column.
    constexpr int units = limb_count - 1;
    uint32_t *column_limb = b.limb + units;
    uint64_t carry = 0;
    uint32_t p0 = 0, p1 = 0;
    for (int column = 0; column < length; ++column) {
        p1 = p0;
        p0 = power[column];
        uint64_t sum = carry + x0 * p0 + x1 * p1;
        carry = sum / limb_base;
        *column_limb-- = (uint32_t)(sum - carry * limb_base);
    }
    // The last column, past the power's top, and what it carries, below
    // 10^10, in two limbs: the product has at most length + 3.
    uint64_t sum = carry + x1 * p0;
    carry = sum / limb_base;
    column_limb[0] = (uint32_t)(sum - carry * limb_base);
    column_limb[-1] = (uint32_t)(carry % limb_base);
    column_limb[-2] = (uint32_t)(carry / limb_base);
    // The power's top limb is not zero, so that at most the three limbs
    // above `length` are: skipped without a branch, as their count changes
    // with the value's first digits.
    int a = units - length - 2, z = units + 1;
    for (int k = 0; k < 3; ++k)
        a += b.limb[a] == 0;
    while (z > a && b.limb[z - 1] == 0)
        --z;
    b.a = a;
    b.r = units;
    b.z = z;
}

// A fraction of up to 1074 bits as a binary number in words, each step
// multiplying it by a power of ten that a word holds: 10^18 in 64-bit
// words where the machine has a 64-bit product's high half (a quarter of
// the 32-bit steps: 1e-30 %.1100f from 2471 to 2134 instructions a
// message), else 10^9 in 32-bit words.
#if defined(__SIZEOF_INT128__)
using fraction_word = uint64_t;
__extension__ typedef unsigned __int128 fraction_product;
constexpr int step_limbs = 2;
constexpr fraction_word step = (fraction_word)limb_base * limb_base;
#else
using fraction_word = uint32_t;
using fraction_product = uint64_t;
constexpr int step_limbs = 1;
constexpr fraction_word step = limb_base;
#endif
constexpr int word_bits = 8 * (int)sizeof(fraction_word);
constexpr int fraction_word_count = (1074 + word_bits - 1) / word_bits;

// A fraction f * 2^-k (f odd, k from 1 to 1074) in words, the lowest
// first, the point above the top one.  Each step multiplies it by `step`
// and carries that many decimals out of its top, while the zeros that the
// power's factor of two puts at its bottom fall off as whole words, so
// that each step costs the words still holding bits.
struct binary_fraction
{
    fraction_word word[fraction_word_count];
    int words;
    // Words bottom .. top hold the bits; those above top, zeros that a
    // small fraction's carries fill a step at a time, are not multiplied
    // (%.1074f of a subnormal, 12771 to 11527 instructions).
    int bottom = 0, top;

    binary_fraction(uint64_t f, int k) : words((k + word_bits - 1) / word_bits), top(words - 1)
    {
        // Shifted into place f takes up to 53 + 63 bits.
        unsigned shift = (unsigned)(word_bits * words - k);
        uint64_t low = f << shift, high = shift != 0 ? f >> (64 - shift) : 0;
        for (int i = 0; i < words; ++i)
            word[i] = (fraction_word)(i * word_bits < 64    ? low >> (i * word_bits % 64)
                                      : i * word_bits < 128 ? high >> (i * word_bits % 64)
                                                            : 0);
        while (word[bottom] == 0)
            ++bottom;
        while (word[top] == 0)
            --top;
    }

    // Whether every bit has gone: each step moves the lowest one up by the
    // step's factor of two, until it passes the top.
    bool empty() const { return bottom >= words; }

    // The next decimals, as many as `step` has zeros.
    fraction_word next()
    {
        fraction_word carry = 0;
        for (int i = bottom; i <= top; ++i) {
            fraction_product product = (fraction_product)word[i] * step + carry;
            word[i] = (fraction_word)product;
            carry = (fraction_word)(product >> word_bits);
        }
        // What the top word carries out is the step's decimals once the
        // fraction fills its words, before that the next word's bits.
        if (top + 1 < words) {
            word[top + 1] = carry;
            top += carry != 0;
            carry = 0;
        }
        // The step's factor of two, fewer bits than a word, empties at most
        // one word.
        if (word[bottom] == 0)
            ++bottom;
        return carry;
    }
};

// The decimals a step gives.
constexpr unsigned step_digits = 9 * step_limbs;

// The whole part of m * 2^-k (k > 0), and the bits of its fraction.
inline uint64_t whole_part(uint64_t m, int k) { return k < 64 ? m >> k : 0; }
inline uint64_t fraction_bits(uint64_t m, int k) { return k < 64 ? m & (((uint64_t)1 << k) - 1) : m; }

// m * 2^-k (m odd and below 2^53, k > 0) exactly, except that decimals past
// the first `keep` go into the sticky flag: they cannot change a digit
// before them.  The whole part is m >> k.
inline void fraction_limbs(decimal_limbs &b, uint64_t m, int k, uint64_t keep)
{
    uint64_t whole = whole_part(m, k);
    b.r = 1;
    b.limb[0] = (uint32_t)(whole / limb_base);
    b.limb[1] = (uint32_t)(whole % limb_base);
    binary_fraction f(fraction_bits(m, k), k);
    uint64_t limbs_kept = keep / 9 + 1;
    constexpr int most = limb_count - step_limbs; // where a step's limbs still fit
    int end = limbs_kept < (uint64_t)(most - b.r - 1) ? b.r + 1 + (int)limbs_kept : most;
    int z = b.r + 1;
    for (; !f.empty(); z += step_limbs) {
        if (z >= end) {
            b.sticky = true;
            break;
        }
        fraction_word carry = f.next();
        for (int j = step_limbs - 1; j >= 0; --j, carry /= limb_base)
            b.limb[z + j] = (uint32_t)(carry % limb_base);
    }
    b.z = z;
    b.a = 0;
    while (b.a < b.z && b.limb[b.a] == 0)
        ++b.a;
    while (b.z > b.a && b.limb[b.z - 1] == 0)
        --b.z;
}

// The zero bits that end m are halvings not to be done: a float, which the
// single-precision host passes, has 29 of them.  Leaves m * 2^e (m > 0)
// with m odd or e >= 0.
inline void drop_trailing_halvings(uint64_t &m, int &e)
{
    if (e < 0) {
        unsigned zeros = trailing_zero_bits(m);
        zeros = zeros < (unsigned)-e ? zeros : (unsigned)-e;
        m >>= zeros;
        e += (int)zeros;
    }
}

// m * 2^e exactly (m below 2^53, as a double's significand), except that
// decimals past the first `keep` go into the sticky flag.
inline void to_limbs(decimal_limbs &b, uint64_t m, int e, uint64_t keep)
{
    b.sticky = false;
    if (m == 0) {
        b.r = 1;
        b.limb[1] = 0;
        b.a = b.r;
        b.z = b.r + 1;
        return;
    }
    drop_trailing_halvings(m, e);
    if (e >= 0)
        whole_limbs(b, m, e);
    else
        fraction_limbs(b, m, -e, keep);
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

    QUORFEL_ALWAYS_INLINE void put_digits(uint32_t v, unsigned n) const { t.put_decimal(v, n); }

    // The n (1 to 8) digits of a piece v of a limb that the run starts or
    // ends inside, whose count changes from one value to the next as the
    // first limb's does: one word of eight digits shifted past those in
    // front, with no branch on n, where the room holds it.
    QUORFEL_ALWAYS_INLINE void put_piece(uint32_t v, unsigned n) const
    {
        if (char *at = t.place(8)) {
            uint64_t word = eight_digits(v) >> (64 - 8 * n);
            memcpy(at, &word, 8);
            t.placed(n);
        } else {
            put_digits(v, n);
        }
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
        int i = b.r - (int)floor_ninth(high);
        int64_t limb_low = 9 * (int64_t)(b.r - i), end = low > bottom ? low : bottom;
        // The first limb when the run starts or ends inside it, then the
        // whole limbs nine digits at a time, then a last one cut short.
        if (high != limb_low + 8 || end > limb_low) {
            int64_t last = limb_low > end ? limb_low : end;
            unsigned count = (unsigned)(high - last + 1);
            // Divided only where digits go on either side: the first limb
            // of a text that starts with it has only zeros above its first
            // digit, and a division waits several times a multiply.
            uint32_t v = b.limb[i];
            if (last > limb_low)
                v /= (uint32_t)powers_of_ten[last - limb_low];
            if (v >= powers_of_ten[count])
                v %= (uint32_t)powers_of_ten[count];
            put_piece(v, count);
            ++i;
            limb_low -= 9;
        }
        int whole = limb_low >= end ? (int)((limb_low - end) / 9) + 1 : 0;
        if (char *at = t.place(9 * (size_t)whole + 7)) {
            for (int k = 0; k < whole; ++k)
                store_decimal(at + 9 * k, b.limb[i + k], 9);
            t.placed(9 * (size_t)whole);
        } else {
            for (int k = 0; k < whole; ++k)
                put_digits(b.limb[i + k], 9);
        }
        i += whole;
        limb_low -= 9 * (int64_t)whole;
        if (limb_low + 8 >= end)
            put_piece(b.limb[i] / (uint32_t)powers_of_ten[end - limb_low], (unsigned)(limb_low + 8 - end + 1));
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

// The %f text of a fraction m * 2^-k (m odd, k > 0) whose precision reaches
// all of its k decimals: nothing rounds, so they go down as the steps work
// them out, and none past the room is worked out.  A source for the fixed
// layout alone, which asks for the whole part and then the decimals.
struct fraction_digits
{
    using position = int64_t;

    clipped_text &t;
    uint64_t whole;
    binary_fraction f;

    fraction_digits(clipped_text &text, uint64_t m, int k)
        : t(text), whole(whole_part(m, k)), f(fraction_bits(m, k), k)
    {
    }

    // The exponent of the whole part's first digit, 0 for none: what the
    // fixed layout asks.
    int exponent() const { return (int)decimal_length64(whole) - 1; }

    void put(int64_t, int64_t low, int64_t, bool show)
    {
        t.put_decimal(whole, decimal_length64(whole));
        if (show)
            t.put('.');
        uint64_t decimals = (uint64_t)-low;
        while (!f.empty() && !t.full()) {
            uint64_t v = f.next();
            if (decimals < step_digits) {
                // The step's digits past the k decimals are zeros, and so
                // may be cut where the precision ends.
                t.put_decimal(v / powers_of_ten[step_digits - decimals], (unsigned)decimals);
                decimals = 0;
            } else {
                t.put_decimal(v, step_digits);
                decimals -= step_digits;
            }
        }
        // The zeros after the last decimal, or those past the room, which
        // are only counted.
        t.fill('0', decimals);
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
    if (form == float_form::fixed && m != 0) {
        uint64_t odd = m;
        int k = e;
        drop_trailing_halvings(odd, k);
        if (k < 0 && precision >= (uint64_t)-k) {
            fraction_digits d{t, odd, -k};
            fixed_layout(d, precision, hash);
            return;
        }
    }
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
