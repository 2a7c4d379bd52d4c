// Every format of up to four characters over an alphabet that reaches each
// part of a conversion, against integers at the edges of the 32-bit range
// and a few texts: the result is always bounded, terminated and repeatable,
// and equals glibc's wherever POSIX defines it.
#include "formatter_call.h"
#include "well_defined.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr char alphabet[] = "%-+ #019.*$diouxXcsbfegpnlhy";
constexpr size_t alphabet_size = sizeof alphabet - 1;
constexpr size_t longest_format = 4;

struct case_argument
{
    quorfel::argument arg;
    well_defined::kind kind;
    const char *shown;
};

const case_argument arguments[] = {
    {quorfel::integer_argument(0), well_defined::kind::integer, "0"},
    {quorfel::integer_argument(1), well_defined::kind::integer, "1"},
    {quorfel::integer_argument(-1), well_defined::kind::integer, "-1"},
    {quorfel::integer_argument(255), well_defined::kind::integer, "255"},
    {quorfel::integer_argument(2147483647), well_defined::kind::integer, "2147483647"},
    {quorfel::integer_argument(-2147483647 - 1), well_defined::kind::integer, "-2147483648"},
    {quorfel::text_argument(""), well_defined::kind::text, "\"\""},
    {quorfel::text_argument("ab"), well_defined::kind::text, "\"ab\""},
    {quorfel::text_argument("50%"), well_defined::kind::text, "\"50%\""},
};

class failures
{
public:
    void add(const char *format, const case_argument &a, const std::string &what)
    {
        if (++count_ <= shown_limit)
            ADD_FAILURE() << "format \"" << format << "\" with " << a.shown << ": " << what;
    }
    int count() const { return count_; }

private:
    static constexpr int shown_limit = 20;
    int count_ = 0;
};

void check(const char *format, const case_argument &a, bool defined, failures &fail)
{
    char first[quorfel::output_size], second[quorfel::output_size];
    size_t n = quorfel_test::format(first, format, a.arg);
    if (n > quorfel::output_limit || std::memchr(first, '\0', n + 1) != first + n) {
        fail.add(format, a, "length " + std::to_string(n) + " is not that of a terminated result");
        return;
    }
    if (quorfel_test::format(second, format, a.arg) != n || std::memcmp(first, second, n) != 0)
        fail.add(format, a, "a second run differs");
    if (!defined)
        return;
    std::string differs = well_defined::check(std::string(first, n), format, a.arg, a.kind);
    if (!differs.empty())
        fail.add(format, a, differs);
}

TEST(FormatExhaustive, EveryShortFormat)
{
    failures fail;
    size_t formats = 0, compared = 0;
    char format[longest_format + 1];
    for (size_t length = 0; length <= longest_format; ++length) {
        size_t digit[longest_format] = {};
        format[length] = '\0';
        for (;;) {
            for (size_t i = 0; i < length; ++i)
                format[i] = alphabet[digit[i]];
            ++formats;
            bool integer_defined = well_defined::classify(format, well_defined::kind::integer);
            bool text_defined = well_defined::classify(format, well_defined::kind::text);
            for (const case_argument &a : arguments) {
                bool defined = a.kind == well_defined::kind::integer ? integer_defined : text_defined;
                compared += defined && std::strchr(format, '%');
                check(format, a, defined, fail);
            }
            size_t i = 0;
            while (i < length && ++digit[i] == alphabet_size)
                digit[i++] = 0;
            if (i == length)
                break;
        }
    }
    EXPECT_EQ(fail.count(), 0) << "failures in all";
    // Guards the classifier against quietly comparing no conversion at all.
    EXPECT_GT(compared, 10000u) << "of " << formats << " formats";
}

// Single-precision values as the host hands them over, at a stride that
// meets every exponent and many significands of each: %a in both cases and
// with a rounding precision, precisions long enough to show every digit,
// and the e, f and g texts that the exact conversion's table gives.
TEST(FormatExhaustive, Float32Patterns)
{
    struct sweep
    {
        const char *format;
        uint32_t stride;
    };
    const sweep sweeps[] = {{"%a", 4099}, {"%.2A", 4099}, {"%#.0a", 4099}, {"%.1100f", 65537}, {"%.1100e", 65537},
        {"%#.1100g", 65537}, {"%g", 16411}, {"%.9e", 16411}, {"%.0E", 65537}, {"%#.17g", 65537}, {"%.3f", 65537},
        {"%+.12e", 65537}};
    for (const sweep &s : sweeps) {
        int failed = 0;
        for (uint64_t bits = 0; bits <= UINT32_MAX && failed < 5; bits += s.stride) {
            uint32_t pattern = (uint32_t)bits;
            float f;
            std::memcpy(&f, &pattern, sizeof f);
            char ours[quorfel::output_size];
            size_t n = quorfel_test::format(ours, s.format, quorfel::number_argument(f));
            std::string fault = well_defined::check(std::string(ours, n), s.format, quorfel::number_argument(f),
                                                    well_defined::kind::real);
            if (!fault.empty()) {
                ++failed;
                ADD_FAILURE() << "format \"" << s.format << "\" with float bits 0x" << std::hex << pattern << std::dec
                              << ": " << fault;
            }
        }
    }
}

} // namespace
