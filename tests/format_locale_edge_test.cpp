// A decimal point of more than one byte, as some locales have, must not
// change a result that meets the 999-byte limit: the dot that replaces it is
// shorter, so what comes after it must still be there, and padding must be
// measured on the dotted text.
#include "formatter_call.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Puts the numeric locale back whichever way the test ends.
struct numeric_locale_reset
{
    ~numeric_locale_reset() { setlocale(LC_NUMERIC, "C"); }
};

std::string run(const std::string &format, double value)
{
    char buf[quorfel::output_size];
    size_t n = quorfel_test::format(buf, format.c_str(), quorfel::number_argument(value));
    return std::string(buf, n);
}

TEST(FormatLocaleEdge, LongerDecimalPointAtTheLimit)
{
    const std::string formats[] = {
        "%.1100f", "%.997f", "%#.998e", "%-1000.1f|", "%01000.1f",
        std::string(997, 'x') + "%6.1f",  // the point falls past the limit
        std::string(990, 'x') + "%12.3f",
    };
    const double values[] = {1.5, 123.5, -123.25, 1e300};
    std::string expected[std::size(formats)][std::size(values)];
    for (size_t i = 0; i < std::size(formats); ++i)
        for (size_t j = 0; j < std::size(values); ++j)
            expected[i][j] = run(formats[i], values[j]);

    numeric_locale_reset reset;
    if (!setlocale(LC_NUMERIC, "ps_AF.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal point of several bytes is installed";
    ASSERT_GT(std::strlen(localeconv()->decimal_point), 1u);
    for (size_t i = 0; i < std::size(formats); ++i)
        for (size_t j = 0; j < std::size(values); ++j)
            EXPECT_EQ(run(formats[i], values[j]), expected[i][j])
                << "format \"" << formats[i].substr(formats[i].size() > 20 ? formats[i].size() - 20 : 0)
                << "\" with " << values[j];
}

} // namespace
