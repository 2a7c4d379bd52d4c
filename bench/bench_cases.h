// The formatting cases that the benchmark and the instruction-count driver
// share.  Each case runs three ways on the same inputs: our formatter, the C
// library's snprintf with the same format, and a conversion written by hand
// for that one format, which is the floor that a general formatter can get
// near but not below.  All three take the number as a float message brings
// it and wrap it to an integer the same way the module does, so that none
// skips work that the others do; a number whose integer part lies beyond 32
// bits, which the module keeps whole, reaches the C library as a long long.
#ifndef QUORFEL_BENCH_CASES_H
#define QUORFEL_BENCH_CASES_H

#include "integer_from_float.h"
#include "quorfel_format.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

namespace bench {

// wide: an integer conversion of numbers whose integer part lies beyond the
// 32 bits of an int.
enum class kind { integer, wide, real, text };

// Inputs cycle through a small table so that no run sees one value only;
// the table is short enough to stay in the first-level cache.
constexpr unsigned input_count = 256;

struct input
{
    double number;
    const char *text;
};

using hand_fn = size_t (*)(char *buf, const input &in);

struct format_case
{
    const char *id;     // stable name for tables, files and the driver
    const char *format; // the creation argument of the box
    const char *c_format; // the same for a C printf given the case's argument
    unsigned index;     // its place in cases()
    kind type;
    hand_fn hand;
    input inputs[input_count];
};

namespace hand {

inline int32_t wrapped(const input &in) { return quorfel::integer_from_float(in.number); }

constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline unsigned decimal_length(uint32_t u)
{
    unsigned n = 1;
    for (;;) {
        if (u < 10) return n;
        if (u < 100) return n + 1;
        if (u < 1000) return n + 2;
        if (u < 10000) return n + 3;
        u /= 10000;
        n += 4;
    }
}

// Writes u in place, two digits at a time from the end.
inline char *put_decimal(char *p, uint32_t u)
{
    unsigned n = decimal_length(u);
    char *end = p + n;
    while (u >= 100) {
        end -= 2;
        memcpy(end, pairs + (u % 100) * 2, 2);
        u /= 100;
    }
    if (u >= 10)
        memcpy(end - 2, pairs + u * 2, 2);
    else
        end[-1] = (char)('0' + u);
    return p + n;
}

inline char *put_signed(char *p, int32_t v)
{
    if (v < 0) {
        *p++ = '-';
        return put_decimal(p, 0u - (uint32_t)v);
    }
    return put_decimal(p, (uint32_t)v);
}

inline size_t file_d(char *buf, const input &in)
{
    memcpy(buf, "file.", 5);
    char *end = put_signed(buf + 5, wrapped(in));
    *end = '\0';
    return (size_t)(end - buf);
}

inline size_t x_03d(char *buf, const input &in)
{
    uint32_t u = (uint32_t)wrapped(in); // the inputs are 0..999
    memcpy(buf, "x-", 2);
    buf[2] = (char)('0' + u / 100);
    memcpy(buf + 3, pairs + (u % 100) * 2, 2);
    buf[5] = '\0';
    return 5;
}

inline size_t s_wav(char *buf, const input &in)
{
    size_t n = strlen(in.text);
    memcpy(buf, in.text, n);
    memcpy(buf + n, ".wav", 5);
    return n + 4;
}

inline size_t hash_010x(char *buf, const input &in)
{
    static const char hex[] = "0123456789abcdef";
    uint32_t u = (uint32_t)wrapped(in); // the inputs are nonzero and below 2^31
    buf[0] = '0';
    buf[1] = 'x';
    for (int i = 9; i >= 2; --i, u >>= 4)
        buf[i] = hex[u & 15];
    buf[10] = '\0';
    return 10;
}

inline size_t left_12s(char *buf, const input &in)
{
    size_t n = strlen(in.text); // the inputs are shorter than 12
    memcpy(buf, in.text, n);
    memset(buf + n, ' ', 12 - n);
    buf[12] = '|';
    buf[13] = '\0';
    return 13;
}

inline size_t percent(char *buf, const input &)
{
    memcpy(buf, "100%", 5);
    return 4;
}

// Fixed point with two decimals, for the table's values, none of which lies
// near a rounding tie.
inline size_t fixed_2(char *buf, const input &in)
{
    uint64_t hundredths = (uint64_t)llround(in.number * 100.0);
    char *p = put_decimal(buf, (uint32_t)(hundredths / 100));
    *p++ = '.';
    memcpy(p, pairs + (hundredths % 100) * 2, 2);
    p[2] = '\0';
    return (size_t)(p + 2 - buf);
}

// One significant decimal after the point and a two-digit exponent, for the
// table's values, which lie between 1 and 1e9 and away from rounding ties.
inline size_t exp_5_1(char *buf, const input &in)
{
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    double v = in.number;
    int e = 0;
    while (e < 9 && v >= powers[e + 1])
        ++e;
    long tenths = lround(v / powers[e] * 10.0);
    if (tenths >= 100) {
        tenths /= 10;
        ++e;
    }
    buf[0] = (char)('0' + tenths / 10);
    buf[1] = '.';
    buf[2] = (char)('0' + tenths % 10);
    memcpy(buf + 3, "e+", 2);
    memcpy(buf + 5, pairs + e * 2, 2);
    buf[7] = '\0';
    return 7;
}

// Fixed point with three decimals, as fixed_2.
inline size_t fixed_3(char *buf, const input &in)
{
    uint64_t thousandths = (uint64_t)llround(in.number * 1000.0);
    char *p = put_decimal(buf, (uint32_t)(thousandths / 1000));
    *p++ = '.';
    unsigned frac = (unsigned)(thousandths % 1000);
    *p++ = (char)('0' + frac / 100);
    memcpy(p, pairs + (frac % 100) * 2, 2);
    p[2] = '\0';
    return (size_t)(p + 2 - buf);
}

// The n (up to 9) significant digits of a value between 1 and 1e9 as a
// float carries it, rounded to nearest, ties to even, and the exponent of the
// first.  Exact: such a value times a power of ten up to 10^8 needs at most
// 51 bits, and one of 2^24 or more is a whole number.
inline uint32_t significant_digits(double v, int n, int &e)
{
    static const uint64_t powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
        1000000000, 10000000000};
    e = 0;
    while (e < 9 && v >= (double)powers[e + 1])
        ++e;
    uint64_t digits;
    if (n - 1 >= e) {
        digits = (uint64_t)nearbyint(v * (double)powers[n - 1 - e]);
    } else {
        uint64_t whole = (uint64_t)v, unit = powers[e - (n - 1)];
        digits = whole / unit;
        uint64_t rest = whole % unit;
        digits += rest * 2 > unit || (rest * 2 == unit && (digits & 1));
    }
    if (digits >= powers[n]) {
        digits /= 10;
        ++e;
    }
    return (uint32_t)digits;
}

// %e: six decimals and a two-digit exponent, for values between 1 and 1e9.
inline size_t exp_6(char *buf, const input &in)
{
    int e;
    uint32_t digits = significant_digits(in.number, 7, e);
    buf[0] = (char)('0' + digits / 1000000);
    buf[1] = '.';
    uint32_t rest = digits % 1000000;
    for (int i = 7; i >= 2; --i, rest /= 10)
        buf[i] = (char)('0' + rest % 10);
    memcpy(buf + 8, "e+", 2);
    memcpy(buf + 10, pairs + e * 2, 2);
    buf[12] = '\0';
    return 12;
}

// %g: six significant digits without trailing zeros, for values between 1
// and 1e5 (all in the plain form).
inline size_t general_6(char *buf, const input &in)
{
    int e;
    uint32_t digits = significant_digits(in.number, 6, e);
    char six[6];
    for (int i = 5; i >= 0; --i, digits /= 10)
        six[i] = (char)('0' + digits % 10);
    int last = 5;
    while (last > e && six[last] == '0')
        --last;
    char *p = buf;
    for (int i = 0; i <= last; ++i) {
        *p++ = six[i];
        if (i == e && i < last)
            *p++ = '.';
    }
    *p = '\0';
    return (size_t)(p - buf);
}

// The long case: 896 bytes of literal text and a four-digit count.
constexpr size_t long_literal = 896;

inline const char *long_text()
{
    static char text[long_literal];
    memset(text, 'a', long_literal);
    return text;
}

inline size_t long_900(char *buf, const input &in)
{
    static const char *text = long_text();
    memcpy(buf, text, long_literal);
    char *end = put_decimal(buf + long_literal, (uint32_t)wrapped(in));
    *end = '\0';
    return (size_t)(end - buf);
}

} // namespace hand

// A small deterministic generator, so every run sees the same inputs.
inline uint32_t next_random(uint32_t &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline void fill_integers(format_case &c, uint32_t lo, uint32_t hi, uint32_t seed)
{
    for (unsigned i = 0; i < input_count; ++i)
        c.inputs[i].number = (double)(lo + next_random(seed) % (hi - lo + 1));
}

inline void fill_texts(format_case &c)
{
    static const char *names[] = {"kick", "snare", "hat", "ride", "tom1", "tom2", "crash", "clap"};
    for (unsigned i = 0; i < input_count; ++i)
        c.inputs[i].text = names[i % 8];
}

// Values as a float message carries them: single precision.
inline void fill_reals(format_case &c, double lo, double hi, uint32_t seed)
{
    for (unsigned i = 0; i < input_count; ++i) {
        double t = (double)(next_random(seed) % 1000000) / 1000000.0;
        c.inputs[i].number = (double)(float)(lo * pow(hi / lo, t));
    }
}

// Values as a double-precision host passes them on, any value between lo
// and hi, spread evenly over their exponents.  Through the logarithms, as
// hi / lo itself overflows for the widest ranges.
inline void fill_doubles(format_case &c, double lo, double hi, uint32_t seed)
{
    for (unsigned i = 0; i < input_count; ++i) {
        double t = (double)(next_random(seed) % 1000000) / 1000000.0;
        c.inputs[i].number = exp(log(lo) + t * (log(hi) - log(lo)));
    }
}

inline const char *long_format()
{
    static char f[hand::long_literal + 3];
    memset(f, 'a', hand::long_literal);
    memcpy(f + hand::long_literal, "%d", 3);
    return f;
}

constexpr unsigned case_count = 26;

// Built once; formats live in writable storage so that no compiler sees them
// as constants and specialises the formatter for them.
inline format_case *cases()
{
    static format_case all[case_count];
    static char formats[case_count][16], c_formats[case_count][16];
    static bool ready = false;
    if (ready)
        return all;
    struct spec
    {
        const char *id, *format;
        kind type;
        hand_fn hand;
    };
    static const spec specs[case_count] = {
        {"file_d_1digit", "file.%d", kind::integer, hand::file_d},
        {"file_d_3digits", "file.%d", kind::integer, hand::file_d},
        {"file_d_6digits", "file.%d", kind::integer, hand::file_d},
        {"file_d_10digits", "file.%d", kind::integer, hand::file_d},
        {"x_03d", "x-%03d", kind::integer, hand::x_03d},
        {"s_wav", "%s.wav", kind::text, hand::s_wav},
        {"hash_010x", "%#010x", kind::integer, hand::hash_010x},
        {"left_12s", "%-12s|", kind::text, hand::left_12s},
        {"percent", "100%%", kind::integer, hand::percent},
        {"fixed_2", "%.2f", kind::real, hand::fixed_2},
        {"exp_5_1", "%5.1e", kind::real, hand::exp_5_1},
        {"long_900", nullptr, kind::integer, hand::long_900},
        {"fixed_3", "%.3f", kind::real, hand::fixed_3},
        {"general", "%g", kind::real, hand::general_6},
        {"exp_6", "%e", kind::real, hand::exp_6},
        // The longest texts, through the big-decimal path and %a, which
        // nothing but a general conversion makes (no hand-written way).
        {"fixed_1100_3e38", "%.1100f", kind::real, nullptr},
        {"fixed_1e308", "%f", kind::real, nullptr},
        {"fixed_1074_tiny", "%.1074f", kind::real, nullptr},
        {"hex_20", "%.20a", kind::real, nullptr},
        // Integers beyond 32 bits, which fit 64.
        {"int_3e9", "%d", kind::wide, nullptr},
        {"int_1e15", "%d", kind::wide, nullptr},
        // An integer part beyond 64 bits, %a, all 17 digits, %g's exponent
        // form and ties to even.
        {"fixed_1e38", "%f", kind::real, nullptr},
        {"hex_0_1", "%a", kind::real, nullptr},
        {"general_17", "%.17g", kind::real, nullptr},
        {"general_1e_5", "%g", kind::real, nullptr},
        {"fixed_0_half", "%.0f", kind::real, nullptr},
    };
    for (unsigned i = 0; i < case_count; ++i) {
        format_case &c = all[i];
        c.id = specs[i].id;
        c.index = i;
        c.type = specs[i].type;
        c.hand = specs[i].hand;
        if (specs[i].format) {
            strcpy(formats[i], specs[i].format);
            c.format = formats[i];
        } else {
            c.format = long_format();
        }
        c.c_format = c.format;
        if (c.type == kind::wide) {
            strcpy(c_formats[i], "%lld");
            c.c_format = c_formats[i];
        }
    }
    fill_integers(all[0], 1, 9, 1);
    fill_integers(all[1], 100, 999, 2);
    fill_integers(all[2], 100000, 999999, 3);
    fill_integers(all[3], 1000000000, 2147483647, 4);
    fill_integers(all[4], 0, 999, 5);
    fill_texts(all[5]);
    fill_integers(all[6], 1, 0x7fffffff, 6);
    fill_texts(all[7]);
    fill_integers(all[8], 0, 1000, 7);
    fill_reals(all[9], 0.01, 1000.0, 8);
    fill_reals(all[10], 1.0, 1e9, 9);
    fill_integers(all[11], 1000, 9999, 10);
    fill_reals(all[12], 0.01, 1000.0, 11);
    fill_reals(all[13], 1.0, 1e5, 12);
    fill_reals(all[14], 1.0, 1e9, 13);
    fill_reals(all[15], 1e38, 3.4e38, 14);
    // As the double-precision host passes them.
    fill_doubles(all[16], 1e307, 1.7e308, 15);
    uint32_t seed = 17;
    for (unsigned i = 0; i < input_count; ++i)
        all[17].inputs[i].number = 4.9406564584124654e-324 * (1 + next_random(seed) % 1000000); // subnormals
    fill_doubles(all[18], 1e-300, 1e300, 16);
    fill_reals(all[19], 2.2e9, 4e9, 18); // whole numbers, as floats this large are
    fill_doubles(all[20], 1e15, 9e15, 19);
    for (input &in : all[20].inputs)
        in.number = trunc(in.number);
    fill_reals(all[21], 1e38, 3.4e38, 20);
    fill_doubles(all[22], 0.01, 1.0, 21);
    fill_doubles(all[23], 0.01, 1.0, 22);
    fill_reals(all[24], 1e-6, 1e-4, 23); // all in the exponent form
    seed = 24;
    for (input &in : all[25].inputs)
        in.number = 0.5 + (double)(next_random(seed) % 1000); // every one a tie
    // Every case is of ordinary numbers: an infinity among them would time
    // its three letters instead of the conversion the case is named for.
    for (const format_case &c : all)
        for (const input &in : c.inputs)
            if (c.type != kind::text && !isfinite(in.number)) {
                fprintf(stderr, "bench case %s: an input is not a finite number\n", c.id);
                abort();
            }
    ready = true;
    return all;
}

// The three ways, kept out of line alike so that each pays for one call.
__attribute__((noinline)) inline size_t run_ours(char (&buf)[quorfel::output_size],
    const format_case &c, const input &in)
{
    return quorfel::format(buf, c.format,
        c.type == kind::text ? quorfel::text_argument(in.text) : quorfel::number_argument(in.number));
}

// The integer part of a number beyond 32 bits: the inputs are whole and
// lie within 64 bits.
inline long long wide_integer(const input &in) { return (long long)in.number; }

// Calls a printf-style peer, `print`, with the case's argument as C passes
// it (to c_format): the text, the double, the wrapped int or the long long.
template <class Print>
inline auto with_argument(const format_case &c, const input &in, Print print)
{
    switch (c.type) {
    case kind::text: return print(in.text);
    case kind::real: return print(in.number);
    case kind::wide: return print(wide_integer(in));
    default: return print((int)hand::wrapped(in));
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
__attribute__((noinline)) inline size_t run_snprintf(char (&buf)[quorfel::output_size],
    const format_case &c, const input &in)
{
    return (size_t)with_argument(c, in, [&](auto a) { return snprintf(buf, sizeof buf, c.c_format, a); });
}
#pragma GCC diagnostic pop

// What every way does around its conversion, and nothing else: the call, the
// case and the input it is given, and the empty text.  Figures net of it are
// the conversions' own.
__attribute__((noinline)) inline size_t run_floor(char (&buf)[quorfel::output_size],
    const format_case &, const input &)
{
    buf[0] = '\0';
    return 0;
}

// Only for cases that have a hand-written way.
__attribute__((noinline)) inline size_t run_hand(char (&buf)[quorfel::output_size],
    const format_case &c, const input &in)
{
    return c.hand(buf, in);
}

// All three must give the same bytes for every input (ours and snprintf's cut
// at the limit, as a result is), or the timings compare different work.
// Returns the first case that disagrees, or null.
inline const format_case *first_disagreement()
{
    char a[quorfel::output_size], b[quorfel::output_size], h[quorfel::output_size];
    for (unsigned i = 0; i < case_count; ++i) {
        const format_case &c = cases()[i];
        for (const input &in : c.inputs) {
            size_t na = run_ours(a, c, in), nb = run_snprintf(b, c, in);
            nb = nb < quorfel::output_limit ? nb : quorfel::output_limit;
            size_t nh = c.hand ? run_hand(h, c, in) : nb;
            if (!c.hand)
                memcpy(h, b, nb);
            if (na != nb || nb != nh || memcmp(a, b, na) != 0 || memcmp(b, h, nb) != 0) {
                fprintf(stderr, "%s: ours \"%s\", snprintf \"%s\", hand \"%s\"\n", c.id, a, b, h);
                return &c;
            }
        }
    }
    return nullptr;
}

} // namespace bench

#endif
