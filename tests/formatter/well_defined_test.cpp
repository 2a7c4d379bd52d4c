// The classifier decides where the exhaustive test and the fuzzer hold the
// formatter to glibc; a classifier that said "no" too often would quietly
// weaken both, one that said "yes" too often would flag our own rules.
#include "well_defined.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using well_defined::kind;

TEST(WellDefined, ClassifiesFormats)
{
    struct { const char *format; kind k; bool defined; } rows[] = {
        {"", kind::integer, true},
        {"file.wav", kind::text, true},
        {"100%%", kind::real, true},
        {"%d", kind::integer, true},
        {"%%%-+ 08.3hhx%%", kind::integer, true},
        {"%1$05d", kind::integer, true},
        {"%'d", kind::integer, true},
        {"%#o", kind::integer, true},
        {"%#B", kind::integer, true},
        {"%-5c", kind::integer, true},
        {"%.9999d", kind::integer, true},
        {"%#.3lf", kind::real, true},
        {"%'g", kind::real, true},
        {"%-5.2s", kind::text, true},
        {"%d%d", kind::integer, false},     // a second conversion has no argument
        {"%2$d", kind::integer, false},
        {"%*d", kind::integer, false},
        {"%.*d", kind::integer, false},
        {"%ld", kind::integer, false},      // the value stays 32-bit
        {"%hhhd", kind::integer, false},
        {"%#d", kind::integer, false},
        {"%'x", kind::integer, false},
        {"%05c", kind::integer, false},     // we fill with zeros
        {"%.2c", kind::integer, false},
        {"%05s", kind::text, false},
        {"%#s", kind::text, false},
        {"%Lf", kind::real, false},
        {"%hf", kind::real, false},
        {"%'e", kind::real, false},
        {"%10000d", kind::integer, false},  // past the cap glibc is only slower
        {"%s", kind::integer, false},       // the other kind
        {"%d", kind::text, false},
        {"%f", kind::integer, false},
        {"%d", kind::real, false},
        {"%5%", kind::integer, false},
        {"%y", kind::integer, false},
        {"%n", kind::integer, false},
        {"%p", kind::integer, false},
        {"%", kind::integer, false},
        {"%5", kind::integer, false},
        {"%1$", kind::integer, false},
        {"%hh", kind::integer, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(well_defined::classify(r.format, r.k), r.defined) << '"' << r.format << '"';
}

TEST(WellDefined, APrecisionOfSWithATextBeyondAsciiIsOurOwnRule)
{
    struct { const char *format; const char *text; bool defined; } rows[] = {
        {"%s", "caf\xc3\xa9", true},
        {"%8s", "caf\xc3\xa9", true},
        {"%.4s", "cafe", true},
        {"%.4s", "caf\xc3\xa9", false},
        {"%.9s", "caf\xc3\xa9", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(well_defined::classify(r.format, kind::text, r.text), r.defined) << '"' << r.format << '"';
}

TEST(WellDefined, CheckHoldsTheResultToGlibcUpToASoundCut)
{
    std::string long_text(1200, 'q');
    quorfel::argument long_arg = quorfel::text_argument(long_text.c_str());
    EXPECT_EQ(well_defined::check(std::string(999, 'q'), "%s", long_arg, kind::text), "");
    EXPECT_NE(well_defined::check(std::string(998, 'q'), "%s", long_arg, kind::text), "");
    EXPECT_EQ(well_defined::check("a", "a%cb", quorfel::integer_argument(0), kind::integer), "");
    EXPECT_NE(well_defined::check("ab", "a%cb", quorfel::integer_argument(0), kind::integer), "");
    // A two-byte character that would straddle the cut is dropped whole.
    std::string straddling = std::string(998, 'a') + "\xc3\xa9";
    quorfel::argument straddling_arg = quorfel::text_argument(straddling.c_str());
    EXPECT_EQ(well_defined::check(std::string(998, 'a'), "%s", straddling_arg, kind::text), "");
    EXPECT_NE(well_defined::check(straddling.substr(0, 999), "%s", straddling_arg, kind::text), "");
}

} // namespace
