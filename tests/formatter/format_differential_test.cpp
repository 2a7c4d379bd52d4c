// Draws many valid single-conversion formats from a fixed seed and requires
// the C library's snprintf to give the same bytes.
#include "c_library_reference.h"
#include "quorfel_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

class format_source
{
public:
    explicit format_source(uint32_t seed) : rng_(seed) {}

    // Flags, width, precision, a length modifier and the conversion, with a
    // little literal text around it.  The zero flag is left out for s and c,
    // whose zero fill is ours rather than the C library's.
    std::string draw(const char *conversions, bool lengths, bool long_precisions = false)
    {
        const char *conv_set = conversions;
        char conv = conv_set[pick(std::strlen(conv_set))];
        std::string f = pick(4) == 0 ? "x-" : "";
        f += '%';
        if (pick(8) == 0)
            f += "1$";
        const char flags[] = "-+ #0'";
        for (int i = 0, n = (int)pick(4); i < n; ++i) {
            char flag = flags[pick(6)];
            if (flag == '0' && (conv == 's' || conv == 'c'))
                continue;
            f += flag;
        }
        if (pick(2))
            f += std::to_string(pick(30));
        if (pick(2)) {
            f += '.';
            if (long_precisions && pick(3) == 0)
                f += std::to_string(19 + pick(1082)); // past the exact conversion, up to 1100
            else if (pick(6))
                f += std::to_string(pick(25));
        }
        if (lengths && conv != 's' && conv != 'c') {
            static const char *mods[] = {"", "", "", "hh", "h", "l", "ll", "j", "z", "t"};
            f += mods[pick(10)];
        }
        f += conv;
        if (pick(4) == 0)
            f += ".wav";
        return f;
    }

    int32_t integer()
    {
        static const int32_t special[] = {0, 1, -1, 7, 255, -255, 2147483647, -2147483647 - 1, 65, 300};
        if (pick(3) == 0)
            return special[pick(10)];
        uint32_t bits = (uint32_t)rng_();
        return pick(2) ? (int32_t)(bits >> pick(32)) : (int32_t)bits;
    }

    std::string text()
    {
        std::string t;
        for (size_t i = 0, n = pick(12); i < n; ++i)
            t += (char)(' ' + pick(95));
        return t;
    }

    float real()
    {
        switch (pick(6)) {
        case 0: return (float)integer();
        case 1: return (float)(int)pick(2000) / 8.0f - 100.0f;
        default: {
            uint32_t bits = (uint32_t)rng_();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        }
    }

    // Any bit pattern, and now and then the values at the ends of the range.
    double wide_real()
    {
        static const double special[] = {0.0, -0.0, 5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
            1.7976931348623157e308, 1e308, -1e-300, 0.5, 1.5, 9.5};
        if (pick(8) == 0)
            return special[pick(11)];
        uint64_t bits = (uint64_t)rng_() << 32 | rng_();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

private:
    std::mt19937 rng_;
};

using compare::ours;
using compare::reference;

// A widening modifier leaves the 32-bit value as it is: the C library gets
// the same value at the width the modifier names.
std::string integer_reference(std::string format, int32_t v)
{
    size_t mod = format.find_first_of("ljzt");
    if (mod == std::string::npos)
        return reference(format, v);
    size_t conv = format.find_first_not_of("ljzt", mod);
    format.replace(mod, conv - mod, "ll");
    char c = format[mod + 2];
    if (c == 'd' || c == 'i')
        return reference(format, (long long)v);
    return reference(format, (unsigned long long)(uint32_t)v);
}

TEST(FormatDifferential, IntegerConversions)
{
    format_source src(20261222);
    for (int i = 0; i < 200000; ++i) {
        std::string f = src.draw("diouxXcbB", true);
        int32_t v = src.integer();
        ASSERT_EQ(ours(f, quorfel::integer_argument(v)), integer_reference(f, v)) << "format \"" << f << "\" with " << v;
    }
}

TEST(FormatDifferential, TextConversion)
{
    format_source src(7);
    for (int i = 0; i < 100000; ++i) {
        std::string f = src.draw("s", false);
        std::string t = src.text();
        ASSERT_EQ(ours(f, quorfel::text_argument(t.c_str())), reference(f, t.c_str()))
            << "format \"" << f << "\" with \"" << t << "\"";
    }
}

// The C library's text cut at the limit, as a result is (floating texts are
// ASCII, so no character is split).
std::string floating_reference(const std::string &format, double value)
{
    return reference(format, value).substr(0, quorfel::output_limit);
}

// The floating conversions, with precisions from 19 to 1100, past what the
// exact conversion takes, over the numbers as each host hands them over: a
// single-precision host's floats, and a double-precision host's every bit
// pattern, subnormals, NaN of either sign and the largest values among them.
struct number_source {
    const char *name;
    uint32_t seed;
    double (*draw)(format_source &);
};

class FloatingConversions : public testing::TestWithParam<number_source>
{
};

TEST_P(FloatingConversions, MatchTheCLibrary)
{
    format_source src(GetParam().seed);
    for (int i = 0; i < 100000; ++i) {
        std::string f = src.draw("eEfFgGaA", false, true);
        double v = GetParam().draw(src);
        ASSERT_EQ(ours(f, quorfel::number_argument(v)), floating_reference(f, v))
            << "format \"" << f << "\" with " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(FormatDifferential, FloatingConversions,
                         testing::Values(number_source{"float", 1234, [](format_source &s) { return (double)s.real(); }},
                                         number_source{"double", 4321, [](format_source &s) { return s.wide_real(); }}),
                         [](const testing::TestParamInfo<number_source> &info) { return std::string(info.param.name); });

} // namespace
