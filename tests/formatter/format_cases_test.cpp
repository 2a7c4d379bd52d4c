// Runs the shared case table straight through the formatter.
#include "case_table.h"
#include "formatter_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string run(const cases::row &c, bool float64 = false)
{
    char buf[quorfel::output_size];
    size_t n = quorfel_test::format(buf, c.format.c_str(), quorfel_test::row_argument(c, float64));
    EXPECT_EQ(n, std::strlen(buf));
    return std::string(buf, n);
}

// The numbers as the usual host passes them, rounded to 32 bits, against the
// table's results, and as the double-precision host passes them, not
// rounded, against its float64 results.
struct precision {
    const char *name;
    bool float64;
};

class FormatCasesTable : public testing::TestWithParam<precision>
{
};

TEST_P(FormatCasesTable, EveryRow)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    ASSERT_FALSE(rows.empty());
    const precision &p = GetParam();
    for (const cases::row &c : rows)
        EXPECT_EQ(run(c, p.float64), p.float64 ? c.float64_expected : c.expected)
            << cases::describe(c) << " (" << p.name << ")";
}

// Literal runs are read a word at a time from the word that holds their
// first byte: each row again with its format at every offset from a
// boundary of two words, so that each run starts and ends at each place
// in a word.
TEST(FormatCases, EveryRowAtEveryAlignment)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    constexpr size_t span = 2 * sizeof(void *);
    for (const cases::row &c : rows) {
        std::vector<char> copy(c.format.size() + 1 + 2 * span);
        char *aligned = copy.data() + (span - (uintptr_t)copy.data() % span);
        for (size_t offset = 0; offset < span; ++offset) {
            std::memcpy(aligned + offset, c.format.c_str(), c.format.size() + 1);
            char buf[quorfel::output_size];
            size_t n = quorfel_test::format(buf, aligned + offset, quorfel_test::row_argument(c));
            EXPECT_EQ(std::string(buf, n), c.expected) << cases::describe(c) << " at offset " << offset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, FormatCasesTable, testing::Values(precision{"float32", false}, precision{"float64", true}),
                         [](const testing::TestParamInfo<precision> &info) { return std::string(info.param.name); });

TEST(FormatCases, IntegerEntryCoversTheFullRange)
{
    // Floats cannot carry every 32-bit integer; the integer entry can.
    struct { const char *format; int32_t value; const char *expected; } rows[] = {
        {"%d", 2147483647, "2147483647"},
        {"%d", -2147483647 - 1, "-2147483648"},
        {"%x", 2147483647, "7fffffff"},
        {"%s", -2147483647 - 1, "-2147483648"},
        {"%.3f", 16777217, "16777217.000"},
    };
    for (const auto &r : rows) {
        char buf[quorfel::output_size];
        quorfel_test::format(buf, r.format, quorfel::integer_argument(r.value));
        EXPECT_STREQ(buf, r.expected) << r.format << " with " << r.value;
    }
}

// A number's integer is its integer part where that fits 32 bits, and
// beyond_32_mark where it does not; where the processor's own conversion
// gives it, it must give the same at each edge of that range.
TEST(FormatCases, NumberArgumentCarriesTheIntegerPartOrTheMark)
{
    const double edges[] = {0.0, -0.0, 0.99, -0.99, 2147483647.0, 2147483647.99, 2147483648.0,
        -2147483648.0, -2147483648.99, -2147483649.0, 4294967296.5, -1e300, 1e300, 4.9e-324,
        HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (double v : edges) {
        int32_t expected = quorfel::integer_part_fits_32(v) ? (int32_t)v : quorfel::beyond_32_mark;
        EXPECT_EQ(quorfel::number_argument(v).integer, expected) << v;
    }
}

TEST(FormatCases, DecimalPointIsADotInAnyLocale)
{
    // A host may switch the numeric locale; the text of a name must not change.
    const char *locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ps_AF.UTF-8"};
    int tried = 0;
    for (const char *name : locales) {
        if (!setlocale(LC_NUMERIC, name))
            continue;
        ++tried;
        char buf[quorfel::output_size];
        quorfel_test::format(buf, "%08.2f|%g|%a", quorfel::number_argument(-2.5));
        EXPECT_STREQ(buf, "-0002.50|-2.5|-0x1.4p+1") << name;
        // A point longer than one byte must not shorten a field cut at the limit.
        quorfel_test::format(buf, "%.1500f", quorfel::number_argument(1.5));
        EXPECT_EQ(std::string(buf), "1.5" + std::string(996, '0')) << name;
    }
    setlocale(LC_NUMERIC, "C");
    EXPECT_GT(tried, 0) << "no locale with another decimal point is installed; scripts/install-packages makes "
                           "de_DE.UTF-8 and ps_AF.UTF-8 (scripts/setup runs it)";
}

TEST(FormatCases, NullFormatAndNullTextAreEmpty)
{
    char buf[quorfel::output_size];
    EXPECT_EQ(quorfel_test::format(buf, nullptr, quorfel::number_argument(1)), 0u);
    quorfel_test::format(buf, "[%s]", quorfel::text_argument(nullptr));
    EXPECT_STREQ(buf, "[]");
}

} // namespace
