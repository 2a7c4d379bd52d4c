// Format texts and symbols end exactly where readable memory ends, with a
// page that cannot be read right after: any read past the terminating zero
// crashes the test.
#include "c_library_reference.h"
#include "formatter_call.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

class page_edge
{
public:
    page_edge()
    {
        page_ = (size_t)sysconf(_SC_PAGESIZE);
        void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base_ = static_cast<char *>(p);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            munmap(base_, 2 * page_);
            base_ = nullptr;
        }
    }
    ~page_edge()
    {
        if (base_)
            munmap(base_, 2 * page_);
    }
    page_edge(const page_edge &) = delete;
    page_edge &operator=(const page_edge &) = delete;

    bool ready() const { return base_ != nullptr; }

    // Copies s so that its terminating zero is the last readable byte.
    const char *place(const std::string &s)
    {
        char *at = base_ + page_ - (s.size() + 1);
        std::memcpy(at, s.c_str(), s.size() + 1);
        return at;
    }

private:
    size_t page_ = 0;
    char *base_ = nullptr;
};

const char *const unfinished[] = {
    "%", "%5", "%-", "%#", "%.", "%l", "%hh", "%1$", "%+", "% ", "%0", "%'", "%*", "%.*", "%*1$",
    "%.*1$", "%.5", "%99999999999", "%.99999999999", "%h", "%L", "%ll", "%-#5.3hh", "ab%", "%d%",
};

const char *const whole[] = {
    "", "x", "file.%d", "%%", "%d", "%i", "%o", "%u", "%x", "%X", "%b", "%c", "%s", "%f", "%e",
    "%g", "%a", "%y", "%n", "%-08.3hhx", "%1$d", "%*d", "%.*1$s", "%5.2f", "%#o", "%lld", "%5%",
    "%99999999s", "%-99999999s", "%.99999999s", "%.0s", "%.1500f", "%0999999f", "%s%s%s",
    // Precisions and a width about the part of a text measured byte by byte.
    "%.7s", "%.8s", "%.9s", "%-9s|",
    // Runs holding bytes that sort at or below '%' without ending them (a
    // tab, '!', '#', spaces), and runs longer than the byte-by-byte copy.
    "ab!", "a\tb%d#", "file.%d longer than a short run",
};

std::vector<std::string> every_format()
{
    std::vector<std::string> all(std::begin(unfinished), std::end(unfinished));
    all.insert(all.end(), std::begin(whole), std::end(whole));
    return all;
}

std::string run(const char *format, const quorfel::argument &arg)
{
    char buf[quorfel::output_size];
    size_t n = quorfel_test::format(buf, format, arg);
    return std::string(buf, n);
}

TEST(FormatPageEdge, FormatEndsAtAnUnreadablePage)
{
    page_edge edge;
    ASSERT_TRUE(edge.ready());
    const quorfel::argument args[] = {
        quorfel::integer_argument(42), quorfel::integer_argument(0), quorfel::number_argument(-1.5),
        quorfel::number_argument(NAN), quorfel::text_argument("kick"), quorfel::text_argument(""),
    };
    for (const std::string &format : every_format()) {
        const char *placed = edge.place(format);
        for (const quorfel::argument &arg : args)
            EXPECT_EQ(run(placed, arg), run(format.c_str(), arg)) << "format \"" << format << '"';
    }
}

// Runs are read a word at a time: runs of 0 to 17 bytes whose end, the
// zero or a last '%', is the page's last byte, so that it falls at every
// place in a word, alone and after a field or a %%, against the C library.
TEST(FormatPageEdge, RunEndsAtAnUnreadablePage)
{
    page_edge edge;
    ASSERT_TRUE(edge.ready());
    const std::string letters = "abcdefghijklmnopq";
    for (size_t length = 0; length <= letters.size(); ++length) {
        const std::string text = letters.substr(0, length);
        for (const std::string &format : {text, "%d" + text, "%%" + text, text + "%%", text + "%d", "%%" + text + "%d"}) {
            const char *placed = edge.place(format);
            EXPECT_EQ(run(placed, quorfel::integer_argument(42)), compare::reference(format, 42))
                << "format \"" << format << '"';
        }
        // A '%' as the last byte: a conversion unfinished.
        EXPECT_EQ(run(edge.place(text + "%"), quorfel::integer_argument(42)), text) << "format \"" << text << "%\"";
    }
}

TEST(FormatPageEdge, SymbolEndsAtAnUnreadablePage)
{
    page_edge edge;
    ASSERT_TRUE(edge.ready());
    // Lengths about the part measured byte by byte, too: its last byte, one
    // past it, and beyond.
    const std::string texts[] = {"", "a", "kick", "50%", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklmnopq",
                                 std::string(998, 'q') + "\xc3\xa9", std::string(1200, 'q')};
    for (const std::string &text : texts) {
        const char *placed = edge.place(text);
        for (const std::string &format : every_format())
            EXPECT_EQ(run(format.c_str(), quorfel::text_argument(placed)),
                      run(format.c_str(), quorfel::text_argument(text.c_str())))
                << "format \"" << format << "\" with a text of " << text.size() << " bytes";
    }
}

} // namespace
