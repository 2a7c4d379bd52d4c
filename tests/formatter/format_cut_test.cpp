// Cuts by the 999-byte limit and by a symbol's precision, held to the
// properties of any sound cut (cut_check.h) with the limit falling on every
// byte of texts that mix characters of each length with bytes that are not
// UTF-8, and reaching the limit every way a result can: literal text, a
// field, and a character split between a field and the literal text after
// it.  The exact bytes of each lead-byte case are rows of the case table.
#include "cut_check.h"
#include "formatter_call.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const size_t limit = quorfel::output_limit;

// Every way a character may end and begin, valid or not.
const char *const tails[] = {
    "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5z\xf0\x9f\x8e\xb5\xe2\x82\xac\xc3\xa9",
    "\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5",
    "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
    "\xc3\xa9\xa9\xa9\xc3\xa9\xc3z\xc3\xa9",                 // stray continuations, a lone lead byte
    "\xfb\x8f\x8f\x8f\xff\xc3\xa9\xe0\x80\x80\xed\xa0\x80z", // no lead byte, overlong, a surrogate
};

std::string formatted(const std::string &format, const std::string &text)
{
    char buf[quorfel::output_size];
    return std::string(buf, quorfel_test::format(buf, format.c_str(), quorfel::text_argument(text.c_str())));
}

TEST(Cut, TheLimitOnEveryByteEveryWayTheResultIsMade)
{
    for (const char *tail : tails) {
        const std::string t = tail;
        for (size_t k = limit - t.size() - 1; k <= limit + 1; ++k) {
            const std::string a(k, 'a'), spaces(k, ' ');
            // Each split of the text between a field and literal text.
            for (size_t split = 0; split <= t.size(); ++split) {
                const std::string field = t.substr(0, split), literal = t.substr(split);
                struct { std::string format, text, uncut; } ways[] = {
                    {a + field + literal, "", a + t},
                    {"%s", a + field + literal, a + t},
                    {a + "%s" + literal, field, a + t},
                    {"%s" + literal, a + field, a + t},
                    {"%" + std::to_string(k + split) + "s" + literal, field, spaces + t},
                };
                for (const auto &w : ways)
                    EXPECT_EQ(cut_check::faults(w.uncut, formatted(w.format, w.text), limit), "")
                        << "format of " << w.format.size() << " bytes with a text of " << w.text.size()
                        << ", the limit after " << k << " bytes of 'a' and then \"" << t.substr(0, limit - k)
                        << "\"";
            }
        }
    }
}

TEST(Cut, APrecisionOnEveryByteAndAWidthCountingBytes)
{
    for (const char *tail : tails) {
        const std::string t = tail;
        for (size_t precision = 0; precision <= t.size() + 1; ++precision) {
            const std::string p = std::to_string(precision);
            const std::string body = formatted("%." + p + "s", t);
            EXPECT_EQ(cut_check::faults(t, body, precision), "") << "%." << p << "s of \"" << t << "\"";
            // The width is in bytes, whatever the characters.
            const size_t width = t.size() + 2;
            const std::string w = std::to_string(width);
            EXPECT_EQ(formatted("%" + w + "." + p + "s", t), std::string(width - body.size(), ' ') + body)
                << "%" << w << "." << p << "s of \"" << t << "\"";
            EXPECT_EQ(formatted("%-" + w + "." + p + "s", t), body + std::string(width - body.size(), ' '))
                << "%-" << w << "." << p << "s of \"" << t << "\"";
        }
    }
}

// The checker itself, on cuts whose soundness is plain to see.
TEST(Cut, TheCheckerTellsSoundCutsFromUnsoundOnes)
{
    const std::string a(997, 'a');
    struct { std::string uncut, got; bool sound; } rows[] = {
        {"abc", "abc", true},
        {"abc", "ab", false},
        {a + "bcd", a + "bc", true},
        {a + "bcd", a + "b", false},
        {a + "bcd", a + "xc", false},
        {a + "b\xc3\xa9", a + "b", true},
        {a + "b\xc3\xa9", a + "b\xc3", false},
        {a + "\xc3\xa9\xa9", a + "\xc3\xa9", true},
        {a + "\xc3\xa9\xa9", a, false},
        {a + "\xf0\x9f\x8e\xb5", a, true},
        {a.substr(3) + "\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5", a.substr(3) + "\xf0\x9f\x8e\xb5", true},
        {a.substr(3) + "\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5", a.substr(3), false},
        // Not UTF-8: only the prefix and the length count.
        {a.substr(3) + "\xa9\xa9\xa9\xa9\xa9\xa9", a.substr(3) + "\xa9\xa9", true},
        {a.substr(3) + "\xa9\xa9\xa9\xa9\xa9\xa9", a.substr(3), false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(cut_check::faults(r.uncut, r.got, limit).empty(), r.sound)
            << r.got.size() << " bytes kept of " << r.uncut.size();
}

} // namespace
