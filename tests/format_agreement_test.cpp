// The quick ways and the careful ones agree on every row of the case table:
// each format gives the same text alone as behind literal text that brings
// it up to the limit and past it, and the reader's quick reads give the
// records of the full reading.
#include "agreement.h"
#include "case_table.h"
#include "quorfel_format.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WritersAgree, EveryRowOfTheTableAloneAndAtTheLimit)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    ASSERT_FALSE(rows.empty());
    for (const cases::row &c : rows) {
        quorfel::argument arg = c.kind == 's'
            ? quorfel::text_argument(c.argument.c_str())
            : quorfel::number_argument((float)std::strtod(c.argument.c_str(), nullptr));
        EXPECT_EQ(agreement::check(c.format.c_str(), arg), "")
            << "cases.tsv:" << c.line << ": format \"" << c.format << "\" with "
            << (c.kind == 's' ? "symbol " : "float ") << c.argument;
    }
}

TEST(ReadersAgree, EveryConversionOfTheTable)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    for (const cases::row &c : rows)
        EXPECT_EQ(agreement::check_reader(c.format.c_str()), "") << "cases.tsv:" << c.line << ": format "" << c.format << """;
}

} // namespace
