// The quick ways and the careful ones agree on every row of the case table,
// with its numbers as either host passes them: each format gives the same
// text alone as behind literal text that brings it up to the limit and past
// it, the reader's quick reads give the records of the full reading, and
// each conversion's field is the same bytes from the quick way's layout and
// writer as from the careful way's.
#include "agreement.h"
#include "case_table.h"

#include <gtest/gtest.h>

namespace {

TEST(WritersAgree, EveryRowOfTheTableAloneAndAtTheLimit)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    ASSERT_FALSE(rows.empty());
    for (const cases::row &c : rows) {
        EXPECT_EQ(agreement::check(c.format.c_str(), quorfel_test::row_argument(c)), "") << cases::describe(c);
        // And as the double-precision host passes the number.
        EXPECT_EQ(agreement::check(c.format.c_str(), quorfel_test::row_argument(c, true)), "")
            << cases::describe(c) << " (double)";
    }
}

TEST(ReadersAgree, EveryConversionOfTheTable)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    for (const cases::row &c : rows)
        EXPECT_EQ(agreement::check_reader(c.format.c_str()), "") << cases::describe(c);
}

TEST(FieldsAgree, EveryConversionOfTheTable)
{
    std::vector<cases::row> rows;
    std::string error;
    ASSERT_TRUE(cases::load(QUORFEL_CASES_PATH, rows, error)) << error;
    for (const cases::row &c : rows) {
        EXPECT_EQ(agreement::check_fields(c.format.c_str(), quorfel_test::row_argument(c)), "") << cases::describe(c);
        EXPECT_EQ(agreement::check_fields(c.format.c_str(), quorfel_test::row_argument(c, true)), "")
            << cases::describe(c) << " (double)";
    }
}

} // namespace
