// The floating conversions against the C library's snprintf, through the
// formatter and from the careful source alone, on values chosen for where
// decimal conversion goes wrong: ties of the binary value,
// roundings that carry into a new digit, the ends of the 64-bit ranges, and
// bit patterns drawn over every exponent.
#include "c_library_reference.h"
#include "quorfel_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Values of ordinary size, where the exact conversion is meant to answer.
// A random double of every significand, its exponent from 2^-70 to 2^64.
double random_ordinary_double(std::mt19937_64 &rng)
{
    uint64_t bits = (rng() & 0xfffffffffffffu) | (uint64_t)(953 + rng() % 135) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::vector<double> hard_values()
{
    std::vector<double> v = {0.0, 1.0, 0.5, 0.125, 2.5, 0.375, 1e15 + 0.5, 9.995, 99.95, 999.5,
        0.0009995, 0.000999, 0.0999999, 9.9999999, 999999.5, 0.05, 0.15, 0.25, 0.35, 1.005,
        123456789.0, 0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0, 3.14159265358979, 2.718281828459045,
        9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 4503599627370495.5,
        9223372036854774784.0, 9223372036854775808.0, 9223372036854777856.0,
        18446744073709549568.0, 18446744073709551616.0, 1e19, 1e18, 1e17 + 8};
    for (int k = 0; k <= 64; ++k) {
        v.push_back(k + 0.5);
        v.push_back(k * 0.125);
        v.push_back(std::ldexp(1.0, -k)); // 2^-k ends in 5: a tie at k - 1 decimals
        v.push_back(std::ldexp(1.0, k));
        v.push_back(std::ldexp(3.0, -k));
    }
    // Powers of ten and their neighbours, where the exponent and the digit
    // count change, and the nines below them that round up across one.
    for (int k = -20; k <= 20; ++k) {
        double p = std::pow(10.0, k);
        for (double x : {p, 5 * p, 9.5 * p, 9.95 * p, 9.999999 * p}) {
            v.push_back(x);
            v.push_back(std::nextafter(x, 0.0));
            v.push_back(std::nextafter(x, INFINITY));
        }
    }
    // Just below 10^j, rounding up to it at j significant digits: for %g the
    // exponent moves out of the plain range, or across zero.
    for (int j = 1; j <= 17; ++j) {
        double below = std::pow(10.0, j) - 0.4;
        for (int shift : {-j - 4, -j, -4, 0, 3})
            v.push_back(below * std::pow(10.0, shift));
    }
    // Ties after a 5 or a 0, the digits that rounding to one digit fewer
    // drops first.
    for (int j = 1; j <= 15; ++j) {
        double p = std::pow(10.0, j);
        for (double x : {p + 0.5, p + 5.5, p + 15.5, 2 * p + 5.25, 3 * p + 5.75})
            v.push_back(x);
    }
    // Whole numbers up to 2^128, whose digits come from two 64-bit words:
    // each power of two from 2^64 on and the largest double below it, where
    // the high word starts and where it fills.
    for (int k = 64; k <= 128; ++k) {
        v.push_back(std::ldexp(1.0, k));
        v.push_back(std::ldexp(9007199254740991.0, k - 53));
    }
    // As a float message carries them; those below 2^-11 end in enough zero
    // bits for the usual path down to 2^-36 (1.4552e-11), the last two to
    // either side of it.
    for (float f : {0.01f, 0.1f, 0.3f, 1.1f, 2.675f, 1000.0f, 16777216.0f, 1e9f, 3.4e10f, 1e-5f, 3.1415e-7f,
             9.9999e-9f, 1.2345e-10f, 1.4553e-11f, 1.4551e-11f})
        v.push_back(f);
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < 600; ++i) {
        v.push_back(random_ordinary_double(rng));
        uint32_t fbits = (uint32_t)(rng() & 0x7fffff) | (uint32_t)(103 + rng() % 88) << 23;
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        v.push_back(f);
    }
    size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

// What the exact conversion declines: the far ends and the words.
std::vector<double> other_values()
{
    std::vector<double> v = {DBL_MIN, DBL_MIN / 3, DBL_TRUE_MIN, 7 * DBL_TRUE_MIN, DBL_MAX, 1e300,
        1e-300, 1e22, 1e23, INFINITY, -INFINITY, NAN, -0.0, 0.0};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 300; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v.push_back(d);
    }
    return v;
}

std::string c_library(const std::string &format, double value) { return compare::reference(format, value); }

std::string ours(const std::string &format, double value)
{
    return compare::ours(format, quorfel::number_argument(value));
}

const char conversions[] = "eEfFgGaA";

// One table of layouts and precisions: each value and conversion goes
// through every precision of a row, the row's layouts taken in turn.
struct layout_row
{
    const char *what;
    std::vector<std::string> layouts;
    std::vector<std::string> precisions;
};

std::vector<layout_row> layout_rows()
{
    std::vector<std::string> every_precision = {""};
    for (int precision = 0; precision <= 20; ++precision)
        every_precision.push_back("." + std::to_string(precision));
    return {
        {"signs and '#' at every precision up to 20 and the default",
         {"%", "%+", "% ", "%#", "%+#", "% #"}, every_precision},
        {"widths, zeros and left justification",
         {"%", "%12", "%-12", "%012", "%+012", "%-+#25", "% 08", "%3"},
         {"", ".0", ".2", ".5", ".17", ".19", ".20"}},
    };
}

// Through the whole formatter: the exact conversion where it answers and
// the careful one where it declines must both give the C library's bytes.
TEST(FloatingThroughTheFormatter, MatchesTheCLibrary)
{
    std::vector<double> values = hard_values();
    std::vector<double> others = other_values();
    values.insert(values.end(), others.begin(), others.end());
    for (const layout_row &row : layout_rows()) {
        unsigned turn = 0;
        for (double value : values) {
            for (const char *c = conversions; *c; ++c) {
                for (const std::string &precision : row.precisions) {
                    std::string format = row.layouts[turn++ % row.layouts.size()] + precision + *c;
                    ASSERT_EQ(ours(format, value), c_library(format, value))
                        << row.what << ": format \"" << format << "\" with " << value;
                }
            }
        }
    }
}

// The careful conversion on its own, over the values, letters and
// precisions that the exact one takes in the formatter, so that a layout or
// rounding rule changed for the limbs alone shows on ordinary values: its
// text made into a field as real_field makes what the exact one declines,
// against the C library.
std::string careful(const std::string &format, double value)
{
    using namespace quorfel::detail;
    directive d;
    read_directive_in_full(format.c_str() + 1, [&](const directive &read, const char *) {
        d = read;
        return 0;
    });
    char body[quorfel::output_size];
    float_text text = careful_float(body, sizeof body - 1, d, sign_byte(bits_of(value), positive_sign(d)), value);
    field f;
    float_field(f, d, text, body, std::isfinite(value));
    char out[quorfel::output_size + quick_slack];
    return std::string(out, (size_t)(store_field(out, f) - out));
}

// Ordinary values as either host passes them: doubles, and floats.
std::vector<double> ordinary_values()
{
    std::vector<double> v = hard_values();
    std::mt19937_64 rng(20261224);
    for (int i = 0; i < 1500; ++i) {
        double d = random_ordinary_double(rng);
        v.push_back(d);
        v.push_back((float)d);
    }
    return v;
}

TEST(CarefulSource, MatchesTheCLibraryOnOrdinaryValues)
{
    static const char *const flags[] = {"", "+", " ", "#", "+#", " #", "-#12", "012", "+#015", "-+20"};
    unsigned turn = 0;
    for (double value : ordinary_values()) {
        for (const char *c = "eEfFgG"; *c; ++c) {
            for (int precision = 0; precision <= 17; ++precision) {
                std::string format = std::string("%") + flags[turn++ % 10] + "." + std::to_string(precision) + *c;
                ASSERT_EQ(careful(format, value), c_library(format, value)) << "format \"" << format << "\" with " << value;
            }
        }
    }
}

// Closer to the 999-byte limit than the exact conversion's scratch room,
// the careful writer takes over; either way the result is cut at the limit.
TEST(FloatingThroughTheFormatter, CutAtTheLimit)
{
    // The longest texts of each form, where the word stores reach furthest.
    const std::pair<const char *, double> longest[] = {{"%.3f", -1234.5678}, {"%-30.17e", -1.5e-10},
        {"%+#g", 1.0}, {"%.1f", -1.2345e18}, {"%.19f", -1.2345678901234567}, {"%#.18g", -1.5e-4},
        {"%.17E", -1.5e-11}};
    for (size_t prefix = 920; prefix < quorfel::output_size; ++prefix) {
        for (const auto &c : longest) {
            std::string format = std::string(prefix, 'a') + c.first;
            std::string whole = c_library(format, c.second);
            ASSERT_EQ(ours(format, c.second), whole.substr(0, quorfel::output_limit))
                << format.substr(prefix) << " after " << prefix << " bytes";
        }
    }
}

// The 32-bit builds multiply from halves; here the 128-bit type checks it.
#if defined(__SIZEOF_INT128__)
TEST(WideProduct, FromHalvesAsFrom128Bits)
{
    std::mt19937_64 rng(3);
    const uint64_t edges[] = {0, 1, 0xffffffffu, 0x100000000u, UINT64_MAX, UINT64_MAX - 1,
        (uint64_t)1 << 63, 10000000000000000000u};
    for (int i = 0; i < 20000; ++i) {
        uint64_t a = i < 64 ? edges[i % 8] : rng() >> (rng() % 64);
        uint64_t b = i < 64 ? edges[i / 8] : rng() >> (rng() % 64);
        quorfel::detail::wide w = quorfel::detail::multiply_by_halves(a, b);
        __extension__ unsigned __int128 p = (unsigned __int128)a * b;
        ASSERT_EQ(w.high, (uint64_t)(p >> 64)) << a << " * " << b;
        ASSERT_EQ(w.low, (uint64_t)p) << a << " * " << b;
    }
}
#endif

} // namespace
