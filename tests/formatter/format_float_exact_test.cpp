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
#include <cstdlib>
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
quorfel::detail::directive directive_of(const std::string &format)
{
    using namespace quorfel::detail;
    directive d;
    read_directive(format.c_str() + 1, [&](const directive &read, const char *) {
        d = read;
        return 0;
    });
    return d;
}

// A floating text and its head made into a field, as real_field makes it.
std::string laid_out(const quorfel::detail::directive &d, const quorfel::detail::float_text &text, const char *body,
                     bool finite)
{
    using namespace quorfel::detail;
    field f;
    float_field(f, d, text, body, finite);
    char out[quorfel::output_size + quick_slack];
    return std::string(out, (size_t)(store_field(out, f) - out));
}

std::string careful(const std::string &format, double value)
{
    using namespace quorfel::detail;
    directive d = directive_of(format);
    char body[quorfel::output_size];
    float_text text = careful_float(body, sizeof body - 1, d, sign_byte(bits_of(value), positive_sign(d)), value);
    return laid_out(d, text, body, std::isfinite(value));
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

// The exact conversion's field alone, for a format without a width or
// with one: its text and head as the layout gives them; "" where it
// declines.
std::string exact(const std::string &format, double value)
{
    using namespace quorfel::detail;
    directive d = directive_of(format);
    char body[exact_float_size];
    float_text text = exact_float(body, value, d.letter, positive_sign(d), d.hash, d.has_precision, d.precision);
    return text.length == 0 ? std::string() : laid_out(d, text, body, true);
}

// The exact decimal expansion of a finite value, as the C library gives
// it: its significant digits without the zeros that end them, and the
// decimal exponent of the first.
struct expansion
{
    std::string digits;
    int exponent;
};

expansion expand(double value)
{
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100e", std::fabs(value));
    std::string all(text);
    size_t e = all.find('e');
    std::string digits = all.substr(0, 1) + all.substr(2, e - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, std::atoi(all.c_str() + e + 1)};
}

// Whether `significant` digits of the value end just before a 5 that ends
// its expansion: exactly half way between two texts.
bool is_tie(double value, size_t significant)
{
    expansion x = expand(value);
    return x.digits.size() == significant + 1 && x.digits.back() == '5';
}

// The formats whose rounding the value's last digit decides, where that is
// a 5 the value sits exactly between two texts: e and g with one
// significant digit fewer than it has, and f with one decimal fewer, each
// where its digits fit the exact conversion.
std::vector<std::string> rounding_formats(double value)
{
    expansion x = expand(value);
    std::vector<std::string> formats;
    int significant = (int)x.digits.size() - 1;
    if (significant >= 1 && significant <= 18) {
        for (const char *form : {"%.", "%+#."})
            for (const char *c : {"e", "E"})
                formats.push_back(form + std::to_string(significant - 1) + c);
        for (const char *form : {"%.", "%#."})
            for (const char *c : {"g", "G"})
                formats.push_back(form + std::to_string(significant) + c);
    }
    int decimals = (int)x.digits.size() - 2 - x.exponent;
    if (decimals >= 0 && decimals <= 19)
        formats.push_back("%." + std::to_string(decimals) + "f");
    return formats;
}

// Values exactly half way at the digit after the last that a precision
// keeps.  Where the power of ten that brings that digit to the units is
// exact (a value with decimals, times 10^t for t >= 0), the table decides
// the tie itself; where it is not (a whole number divided by 10^u), the
// tie lies within the table's error and goes to the careful conversion.
// Each tie comes with its two neighbours, on either side of the boundary.
std::vector<double> ties()
{
    std::vector<double> v;
    // (2j + 1) * 5^u * 2^(u - 1): a whole number whose last u digits are
    // 5 and u - 1 zeros; up to u = 22, where 5^u alone still fits.
    for (int u = 1; u <= 22; ++u) {
        uint64_t five = 1;
        for (int i = 0; i < u; ++i)
            five *= 5;
        for (uint64_t odd : {(uint64_t)1, (uint64_t)3, (uint64_t)7, (uint64_t)13, (uint64_t)12345, (uint64_t)987654321})
            if (odd < ((uint64_t)1 << 53) / five)
                v.push_back(std::ldexp((double)(odd * five), u - 1));
    }
    // (2j + 1) / 2^d: d decimals, the last a 5, each odd significand of
    // every size; at each binary exponent from 2^-1 to 2^-70.
    std::mt19937_64 rng(2026);
    for (int d = 1; d <= 70; ++d) {
        for (int bits : {1, 2, 5, 11, 24, 40, 53}) {
            uint64_t odd = (rng() >> (64 - bits)) | 1 | (uint64_t)1 << (bits - 1);
            v.push_back(std::ldexp((double)odd, -d));
        }
    }
    size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        v.push_back(std::nextafter(v[i], 0.0));
        v.push_back(std::nextafter(v[i], INFINITY));
    }
    return v;
}

TEST(ExactDigits, TiesAndTheirNeighboursAsTheCLibrary)
{
    for (double value : ties()) {
        for (double signed_value : {value, -value}) {
            for (const std::string &format : rounding_formats(signed_value)) {
                std::string expected = c_library(format, signed_value);
                ASSERT_EQ(ours(format, signed_value), expected) << "format \"" << format << "\" with " << signed_value;
                ASSERT_EQ(careful(format, signed_value), expected)
                    << "careful: format \"" << format << "\" with " << signed_value;
                std::string quick = exact(format, signed_value);
                if (!quick.empty()) {
                    ASSERT_EQ(quick, expected) << "exact: format \"" << format << "\" with " << signed_value;
                }
            }
        }
    }
}

// Whether the host can pass the value: the single-precision module's table
// of powers holds only what floats need.
bool host_passes(double value)
{
    return PD_FLOATSIZE == 64 || (double)(float)value == value;
}

// Doubles within some 2^-52 of half way between two texts at p digits
// after the first, found by scripts/find-near-ties: which way they round
// shows only in the low bits of the scaled value's 64-bit fraction, beyond
// what a random value reaches.
const std::pair<double, int> near_ties[] = {{0x1.01080b8617498p+753, 9}, {0x1.01369fef305a3p+440, 10},
    {0x1.01373bcd01d93p+743, 9}, {0x1.0398a1aec61b2p-898, 16}, {0x1.059f3ec867f7ap-12, 9},
    {0x1.0642e367556a7p-471, 12}, {0x1.08bad389a5893p-856, 6}, {0x1.09b9802e2d0d1p+917, 1},
    {0x1.0c388cffffffcp+32, 0}, {0x1.0cdce9769a178p-501, 9}, {0x1.0fb7bee188830p+194, 2},
    {0x1.119d6347144bfp-952, 5}, {0x1.144726ad6e236p-185, 12}, {0x1.1784ca9fb864dp-58, 5},
    {0x1.1c1a41a9807b2p+798, 1}, {0x1.237c5ff4ea214p+982, 6}, {0x1.23d764e6283bbp+984, 7},
    {0x1.26dfd9c561255p-211, 0}, {0x1.2a7274f1123f3p-700, 8}, {0x1.2e3b40a0e9b4ep-72, 0},
    {0x1.317e5ef3ab327p+505, 1}, {0x1.3248aee7de4a9p+167, 11}, {0x1.332b2b9efa8fep+237, 1},
    {0x1.33feb81da6ca1p+460, 7}, {0x1.3b331fa3e0fe1p-493, 7}, {0x1.3b8b5b5056e13p+104, 0},
    {0x1.5b388825630fdp+140, 4}, {0x1.7403ac66be0e3p-872, 9}, {0x1.74ad89a1fb5fbp-627, 9},
    {0x1.7b4aec86f9dbfp-812, 6}, {0x1.989e7a916b085p+756, 1}, {0x1.fd2de441a2c6ap-674, 9}};

TEST(ExactDigits, NearTiesAsTheCLibrary)
{
    for (const auto &tie : near_ties) {
        // The digits after the last kept begin with ten nines or ten zeros
        // after a 5: the fixture is what it says.
        expansion x = expand(tie.first);
        std::string after = x.digits.substr((size_t)tie.second + 1, 11) + std::string(11, '0');
        ASSERT_TRUE(after.compare(0, 11, "49999999999") == 0 || after.compare(0, 11, "50000000000") == 0)
            << tie.first << " is not near a tie at " << tie.second << ": " << x.digits;
        for (double value : {tie.first, -tie.first}) {
            for (const std::string &format : {"%." + std::to_string(tie.second) + "e",
                     "%#." + std::to_string(tie.second + 1) + "G", "%+." + std::to_string(tie.second) + "E"}) {
                std::string expected = c_library(format, value);
                ASSERT_EQ(ours(format, value), expected) << "format \"" << format << "\" with " << value;
                if (host_passes(value)) {
                    ASSERT_EQ(exact(format, value), expected) << "exact: format \"" << format << "\" with " << value;
                }
            }
        }
    }
}

// Finite values of every magnitude: any double's bits, any float's, and
// in each decade from 10^-324 to 10^308 a random significand.
std::vector<double> every_magnitude(std::mt19937_64 &rng, int count)
{
    std::vector<double> v;
    for (int i = 0; i < count; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        uint32_t fbits = (uint32_t)rng();
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        double decade = std::pow(10.0, (int)(rng() % 633) - 324) * (1 + (double)(rng() >> 11) * 0x1p-53 * 9);
        for (double x : {d, (double)f, decade})
            if (std::isfinite(x))
                v.push_back(x);
    }
    return v;
}

// e and g take every finite value the host passes whose digits fit 17
// places after the first, in both precisions of the host, with the C
// library's bytes: the only values they decline are exact ties that the
// table's error hides.
TEST(ExactDigits, EveryFiniteValueTakenAsTheCLibrary)
{
    std::mt19937_64 rng(20270104);
    static const char *const flags[] = {"", "+", "#", " ", "-#"};
    unsigned turn = 0;
    for (double value : every_magnitude(rng, 4000)) {
        for (const char *c = "eEgGf"; *c; ++c) {
            for (int precision = 0; precision <= 19; ++precision) {
                bool general = (*c | 0x20) == 'g', fixed = *c == 'f';
                int after_first = general ? (precision == 0 ? 0 : precision - 1) : precision;
                if (!fixed && after_first > 17)
                    continue;
                std::string format = std::string("%") + flags[turn++ % 5] + "." + std::to_string(precision) + *c;
                std::string expected = c_library(format, value);
                std::string quick = exact(format, value);
                if (quick.empty() && !fixed && host_passes(value)) {
                    ASSERT_TRUE(is_tie(value, (size_t)after_first + 1))
                        << "declined: format \"" << format << "\" with " << value;
                }
                if (!quick.empty()) {
                    ASSERT_EQ(quick, expected) << "format \"" << format << "\" with " << value;
                }
            }
        }
    }
}

// Where the exact conversion's own ways end, each with its neighbours:
// half a unit of the last place of %f at each precision, below which a
// value shows only zeros, and powers of two below 1; whole numbers from
// 2^64 to 2^128, whose %f is written in place where it fits; powers of
// ten, whose %g trims the most zeros.
std::vector<double> quick_way_edges()
{
    std::vector<double> v;
    for (int p = 0; p <= 20; ++p)
        v.push_back(std::strtod(("5e-" + std::to_string(p + 1)).c_str(), nullptr));
    for (int k = 1; k <= 90; ++k)
        v.push_back(std::ldexp(1.0, -k));
    for (int k = 64; k <= 128; k += 4)
        v.push_back(std::ldexp(1.0, k));
    v.push_back(std::ldexp(9007199254740991.0, 128 - 53));
    v.push_back(3.4028234663852886e38);
    for (int k = 0; k <= 22; ++k)
        v.push_back(std::pow(10.0, k));
    size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        v.push_back(std::nextafter(v[i], 0.0));
        v.push_back(std::nextafter(v[i], INFINITY));
        v.push_back((float)v[i]);
    }
    return v;
}

// The exact conversion against the careful one, whatever the C library
// says: random values of every magnitude and the edges of the exact
// conversion's ways, every precision each takes and none, with and
// without '#'.
TEST(ExactDigits, AsTheCarefulConversion)
{
    std::mt19937_64 rng(20270105);
    std::vector<double> values = every_magnitude(rng, 1500), edges = quick_way_edges();
    values.insert(values.end(), edges.begin(), edges.end());
    for (double value : values) {
        for (const char *c = "eg#e#gfFa#aA"; *c; ++c) {
            bool hash = *c == '#';
            char letter = hash ? *++c : *c;
            for (int precision = -1; precision <= 20; ++precision) {
                std::string format = std::string("%") + (hash ? "#" : "") +
                                     (precision < 0 ? "" : "." + std::to_string(precision)) + letter;
                std::string quick = exact(format, value);
                if (!quick.empty()) {
                    ASSERT_EQ(quick, careful(format, value)) << "format \"" << format << "\" with " << value;
                }
            }
        }
    }
}

// The long digit strings, which only the careful conversion writes: whole
// numbers of up to 309 digits, made as a product with a power 2^(11k), and
// fractions of up to 1074 decimals, carried out of words of 32 or 64 bits
// 9 or 18 at a time; each against the C library's text cut at the
// result's limit.  The values sit at the edges of those steps: every
// binary exponent with the smallest and the largest significand and one
// with its last bit set (so each 2^(11k) edge, each word's and every power
// of two), the ends of the range, the powers of ten and their neighbours,
// and random bits.
std::vector<double> long_digit_values()
{
    std::vector<double> v = {DBL_MAX, DBL_TRUE_MIN, DBL_MIN, std::nextafter(DBL_MIN, 0.0), 3 * DBL_TRUE_MIN,
        0x1.fffffffffffffp+127, 0x1p+128, 0x1.0000000000001p+128};
    for (int e = -1074; e <= 971; ++e) {
        v.push_back(std::ldexp(1.0, e + 52));
        v.push_back(std::ldexp(9007199254740991.0, e));
        v.push_back(std::ldexp(4503599627370497.0, e)); // the last bit set: the most halvings
    }
    for (int k = -323; k <= 308; ++k) {
        double p = std::pow(10.0, k);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, INFINITY));
    }
    std::mt19937_64 rng(20270105);
    for (int i = 0; i < 1500; ++i) {
        uint64_t bits = rng() & ~((uint64_t)1 << 63);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            v.push_back(d);
    }
    return v;
}

// The formats each value goes through in turn: %f and its longest
// precisions, e and g with the precisions where the digits kept end near
// a 9- or 18-digit step of the fraction (the rest go into the sticky
// flag), and all 1074 decimals.
const char *const long_digit_formats[] = {"%f", "%.1100f", "%.0f", "%#.0f", "%+.18f", "%.37f", "%.330f",
    "%.1074f", "%.16e", "%.18e", "%.36e", "%.100e", "%.767e", "%.1100e", "%.19g", "%.37g", "%#.400g", "%.1100g",
    "%-+1040.1000f", "%.1000E"};

std::string cut(const std::string &text) { return text.substr(0, quorfel::output_limit); }

TEST(LongDigits, AtTheEdgesOfEachStepAsTheCLibrary)
{
    constexpr size_t format_count = sizeof long_digit_formats / sizeof *long_digit_formats;
    size_t turn = 0;
    for (double value : long_digit_values()) {
        for (double signed_value : {value, -value}) {
            // Three formats a value, in turn, so that every format meets
            // every kind of value.
            for (int i = 0; i < 3; ++i) {
                std::string format = long_digit_formats[turn++ % format_count];
                ASSERT_EQ(ours(format, signed_value), cut(c_library(format, signed_value)))
                    << "format \"" << format << "\" with " << signed_value;
            }
        }
    }
}

// Exact ties of long texts: a value whose expansion ends in a 5 rounds to
// even at the digit before it, one digit after the last that the exact
// conversion takes; and where the digit after the last kept is a 5 with
// something beyond it, up.
TEST(LongDigits, TiesOfLongTextsAsTheCLibrary)
{
    std::mt19937_64 rng(20270106);
    for (int k = 20; k <= 1074; k += 1 + (int)(rng() % 7)) {
        for (uint64_t odd : {(uint64_t)1, (uint64_t)3, (rng() >> 11) | 1}) {
            double value = std::ldexp((double)odd, -k);
            if (value == 0)
                continue;
            expansion x = expand(value);
            int significant = (int)x.digits.size() - 1, decimals = (int)x.digits.size() - 2 - x.exponent;
            std::vector<std::string> formats = {"%." + std::to_string(decimals) + "f",
                "%." + std::to_string(decimals - 1) + "f", "%." + std::to_string(significant - 1) + "e",
                "%#." + std::to_string(significant) + "g", "%." + std::to_string(significant - 2) + "e"};
            for (const std::string &format : formats) {
                ASSERT_EQ(ours(format, value), cut(c_library(format, value)))
                    << "format \"" << format << "\" with " << value;
                ASSERT_EQ(ours(format, -value), cut(c_library(format, -value)))
                    << "format \"" << format << "\" with " << -value;
            }
        }
    }
}

// Long texts whose whole result ends one byte before the limit, on it and
// one byte past it, alone, after a literal run and after another field:
// the digits stop where the room does, and the length the padding counts
// is still the whole text's.  The precision or the width sets the length.
TEST(LongDigits, EndingAtTheLimitAsTheCLibrary)
{
    // Those whose k binary decimals, as many decimal ones, end near the
    // limit: 5e-324's 1074 go past it.
    const double values[] = {0.1, -1e-30, 12345.678, 2.5, 1.0 / 3, 1e20, -3e38, 1e300, 5e-324, 0.0,
        std::ldexp(1.0, -997), -std::ldexp(3.0, -995), std::ldexp(7.0, -1000)};
    // Each directive with a place for its precision (P) or its width (W),
    // which is then wider than the text.
    const char *const directives[] = {"%.Pf", "%+.Pf", "%#.Pe", "%#.PG", "%W.600f", "%-W.600e", "%0W.600f",
        "%+0W.500f", "% -W.30e"};
    const char *const befores[] = {"", "ab", "%.3e "};
    const auto with = [](std::string text, char place, size_t n) {
        return text.replace(text.find(place), 1, std::to_string(n));
    };
    for (double value : values) {
        for (const char *before : befores) {
            // The C library is given one directive at a time.
            std::string head = before[0] == '%' ? c_library("%.3e", value) + " " : before;
            for (const char *directive : directives) {
                bool by_precision = strchr(directive, 'P') != nullptr;
                size_t base = by_precision ? head.size() + c_library(with(directive, 'P', 900), value).size() : 0;
                for (size_t whole : {quorfel::output_limit - 1, quorfel::output_limit, quorfel::output_limit + 1}) {
                    std::string field = by_precision ? with(directive, 'P', 900 + whole - base)
                                                     : with(directive, 'W', whole - head.size());
                    std::string expected = head + c_library(field, value);
                    ASSERT_EQ(expected.size(), whole) << field << " with " << value;
                    std::string format = before + field;
                    ASSERT_EQ(ours(format, value), cut(expected)) << "format \"" << format << "\" with " << value;
                }
            }
        }
    }
    // A width past the limit pads by the whole text's length.
    const std::pair<const char *, double> wide[] = {{"%1100.1074f", 5e-324}, {"%-1200.1100f", -0.1},
        {"%01150.1100f", 1e-30}, {"%+1200.1100e", 1e-30}, {"%1300.1100f", 3e38}, {"%#1150.1100g", 12345.678}};
    for (const auto &w : wide)
        ASSERT_EQ(ours(w.first, w.second), cut(c_library(w.first, w.second))) << w.first << " with " << w.second;
}

// Digits past those kept only say whether they are all zero: the limbs
// kept for a count of decimals are those of the whole expansion up to that
// count at least, and the sticky flag is set exactly when the expansion
// has a digit that is not zero after them.  Where the digit after the
// last kept is a 5, that flag alone tells a tie from a value above it,
// which no double's text reaches often enough to test through the
// formatter.
TEST(LongDigits, DecimalsCutIntoTheStickyFlagAsTheWholeExpansion)
{
    using namespace quorfel::detail;
    const uint64_t keeps[] = {0, 1, 8, 9, 10, 17, 18, 19, 20, 35, 36, 37, 100, 330, 767, 1073};
    size_t turn = 0;
    for (double value : long_digit_values()) {
        uint64_t m = 0;
        int e = 0;
        if (!split(value, m, e) || e >= 0)
            continue;
        decimal_limbs whole, cut;
        to_limbs(whole, m, e, 2000);
        ASSERT_FALSE(whole.sticky) << value;
        for (int i = 0; i < 4; ++i) {
            uint64_t keep = keeps[turn++ % (sizeof keeps / sizeof *keeps)];
            to_limbs(cut, m, e, keep);
            ASSERT_EQ(cut.r, whole.r);
            int kept = whole.r + 1 + (int)((keep + 8) / 9);
            for (int limb = 0; limb < (cut.z > kept ? cut.z : kept); ++limb)
                ASSERT_EQ(cut.at(limb), whole.at(limb)) << value << " limb " << limb << " keeping " << keep;
            ASSERT_EQ(cut.sticky, whole.z > cut.z) << value << " keeping " << keep;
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
__extension__ typedef unsigned __int128 uint128;

std::string decimal_of(uint128 v)
{
    std::string text;
    do {
        text.insert(text.begin(), (char)('0' + (int)(v % 10)));
        v /= 10;
    } while (v != 0);
    return text;
}

// The digits of whole numbers below 2^128 as the 128-bit integer's, at
// every exponent: significands of one bit, of all 53, below and above 2^26,
// where the high bits start taking a power of their own (and the largest
// with e + 26 = 127), floats' 24 bits, random ones; and the values on
// either side of each power of ten from 10^19 to 10^38, where the count of
// the first digits changes and, at 10^24, the pieces they stand above.
TEST(WholeNumbers, DigitsAsThe128BitInteger)
{
    std::vector<std::pair<uint64_t, int>> values;
    std::mt19937_64 rng(20270107);
    const uint64_t significands[] = {1, 3, (1u << 24) - 1, (1u << 26) - 1, (1u << 26) + 1, (1u << 27) - 1,
        ((uint64_t)1 << 52) + 1, ((uint64_t)1 << 53) - 1};
    for (int e = 0; e < 128; ++e) {
        for (uint64_t m : significands)
            values.push_back({m, e});
        for (int i = 0; i < 8; ++i)
            values.push_back({rng() >> (11 + rng() % 50), e});
    }
    for (int k = 19; k <= 38; ++k) {
        uint128 p = 1;
        for (int i = 0; i < k; ++i)
            p *= 10;
        for (int e = 0; e < 128; ++e) {
            uint128 m = p >> e;
            if (m >> 53 == 0 && m > 1)
                for (uint64_t d : {(uint64_t)m - 1, (uint64_t)m, (uint64_t)m + 1})
                    values.push_back({d, e});
        }
    }
    for (const auto &v : values) {
        uint128 whole = (uint128)v.first << v.second;
        if (v.first == 0 || v.second + (64 - __builtin_clzll(v.first)) > 128)
            continue;
        char text[quorfel::detail::whole_digits_size];
        unsigned n = quorfel::detail::store_whole_decimal(text, v.first, v.second);
        ASSERT_EQ(std::string(text, n), decimal_of(whole)) << v.first << " * 2^" << v.second;
    }
}

// Whole numbers from 2^128 to the largest double, whose digits come from
// the limbs as one product with a table power of two: at every exponent
// (each table step's first, last and middle ones among them) with a
// significand of one bit, of all 53, with the last bit set and random
// ones, and on either side of each power of ten, where the digits run
// through a carry across every limb (10^k - 1 is nines).  The texts' first
// limbs take every length from 1 to 9, whose digits go down without a
// branch on their count, and the precisions' zeros a short fill and a long
// one.
TEST(WholeLimbs, FixedTextsAsTheCLibrary)
{
    std::vector<double> values = {DBL_MAX, std::nextafter(DBL_MAX, 0.0), 0x1p+128, 0x1.0000000000001p+128};
    std::mt19937_64 rng(20270108);
    for (int e = 128 - 52; e <= 971; ++e)
        for (uint64_t m : {((uint64_t)1 << 52), ((uint64_t)1 << 53) - 1, ((uint64_t)1 << 52) + 1,
                 (rng() >> 11) | ((uint64_t)1 << 52)})
            values.push_back(std::ldexp((double)m, e));
    for (int k = 39; k <= 308; ++k) {
        double p = std::pow(10.0, k);
        for (double x : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)})
            if (x <= DBL_MAX)
                values.push_back(x);
    }
    bool first_limb_lengths[10] = {};
    const char *const formats[] = {"%f", "%.2f", "%.0f", "%#.0f", "%.17f", "%-+340.30f", "%0330.1f"};
    for (double value : values) {
        if (!(value >= 0x1p+128))
            continue;
        first_limb_lengths[(c_library("%.0f", value).size() - 1) % 9 + 1] = true;
        for (const char *format : formats) {
            ASSERT_EQ(ours(format, value), cut(c_library(format, value))) << "format \"" << format << "\" with " << value;
            ASSERT_EQ(ours(format, -value), cut(c_library(format, -value))) << "format \"" << format << "\" with " << -value;
        }
    }
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(first_limb_lengths[n]) << "no value whose first limb has " << n << " digits";
}

// A whole number's limbs cut by the limit at every byte: after literal
// text that leaves less room than a limb's digits, a piece of sixteen or
// a fill of zeros takes, each piece is cut where the room ends.
TEST(WholeLimbs, CutAtTheLimitAsTheCLibrary)
{
    for (double value : {DBL_MAX, 1e300, std::ldexp(1.0, 130), std::ldexp(9007199254740991.0, 900)}) {
        std::string text = c_library("%.40f", value);
        for (size_t before = quorfel::output_limit - text.size() - 20; before < quorfel::output_limit; ++before) {
            std::string literal(before, 'x');
            ASSERT_EQ(ours(literal + "%.40f", value), cut(literal + text)) << before << " bytes before " << value;
        }
    }
}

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
