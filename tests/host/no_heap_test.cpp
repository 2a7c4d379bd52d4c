// Per message, the module formats into a stack buffer, interns and sends:
// nothing of it may reach the heap.  This binary replaces the C library's
// allocator with counting hooks (they see the C library's own allocations
// too, and the host's), and counts around each formatting and each message.
#include "case_table.h"
#include "pd_host.h"
#include "formatter_call.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}

namespace {

bool counting;
long allocations;

void note_allocation()
{
    if (counting)
        ++allocations;
}

// Allocations made while `fn` runs.
template <typename Fn>
long allocations_during(Fn fn)
{
    allocations = 0;
    counting = true;
    fn();
    counting = false;
    return allocations;
}

} // namespace

extern "C" void *malloc(size_t n)
{
    note_allocation();
    return __libc_malloc(n);
}

extern "C" void *calloc(size_t count, size_t n)
{
    note_allocation();
    return __libc_calloc(count, n);
}

extern "C" void *realloc(void *p, size_t n)
{
    note_allocation();
    return __libc_realloc(p, n);
}

extern "C" void free(void *p)
{
    __libc_free(p);
}

namespace {

TEST(NoHeap, HooksSeeTheCLibrarysOwnAllocations)
{
    // Called through a pointer the compiler cannot see through, or it may
    // treat the copy as its own built-in and move it past the counting.
    char *(*volatile duplicate)(const char *) = strdup;
    char *copy = nullptr;
    EXPECT_EQ(allocations_during([&] { copy = duplicate("kick"); }), 1);
    free(copy);
    // An uncapped precision is what would make the floating path allocate.
    static char big[200000];
    int (*volatile print)(char *, size_t, const char *, ...) = snprintf;
    EXPECT_GT(allocations_during([&] { print(big, sizeof big, "%.99999f", 1e300); }), 0);
}

struct format_row
{
    std::string format;
    quorfel::argument arg;
    std::string text; // keeps a symbol's text alive
    std::string where;
};

std::vector<format_row> format_rows()
{
    std::vector<format_row> rows;
    std::vector<cases::row> table;
    std::string error;
    EXPECT_TRUE(cases::load(QUORFEL_CASES_PATH, table, error)) << error;
    for (const cases::row &c : table)
        rows.push_back({c.format, {}, c.argument, "cases.tsv:" + std::to_string(c.line)});
    for (format_row &r : rows)
        r.arg = quorfel::number_argument((float)strtod(r.text.c_str(), nullptr));
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].kind == 's')
            rows[i].arg = quorfel::text_argument(rows[i].text.c_str());
    // Floating conversions at and far past the precision the formatter hands
    // to the C library, on the values with the most digits.
    const struct { const char *format; double value; } floats[] = {
        {"%.99999f", 3.4028234663852886e38}, {"%.99999f", 1.401298464324817e-45},
        {"%#.99999g", 1.0 / 3}, {"%.99999e", -3.4028234663852886e38},
        {"%.99999a", 1.401298464324817e-45}, {"%099999.99999f", 1e38},
        {"%-99999.1100F", -1e-38},
    };
    for (const auto &f : floats)
        rows.push_back({f.format, quorfel::number_argument(f.value), "", f.format});
    return rows;
}

TEST(NoHeap, FormattingAllocatesNothing)
{
    std::vector<format_row> rows = format_rows();
    ASSERT_FALSE(rows.empty());
    // A decimal point other than '.' takes its own path.
    const char *locales[] = {"C", "de_DE.UTF-8", "ps_AF.UTF-8"};
    for (const char *locale : locales) {
        if (!setlocale(LC_NUMERIC, locale))
            continue;
        char buf[quorfel::output_size];
        // One pass first: what the C library sets up once is not per message.
        for (const format_row &r : rows)
            quorfel_test::format(buf, r.format.c_str(), r.arg);
        for (const format_row &r : rows) {
            long n = allocations_during([&] { quorfel_test::format(buf, r.format.c_str(), r.arg); });
            EXPECT_EQ(n, 0) << r.where << ": format \"" << r.format << "\" in locale " << locale;
        }
    }
    setlocale(LC_NUMERIC, "C");
}

t_symbol *last_received;

t_pd *new_receiver()
{
    static t_class *c = [] {
        t_class *c = class_new(gensym("no-heap-receiver"), nullptr, nullptr, sizeof(t_object),
            CLASS_DEFAULT, A_NULL);
        class_addsymbol(c, reinterpret_cast<t_method>(+[](t_pd *, t_symbol *s) { last_received = s; }));
        return c;
    }();
    return pd_new(c);
}

TEST(NoHeap, MessageWhoseSymbolExistsAllocatesNothing)
{
    char err[512] = "";
    ASSERT_EQ(host_load_module(QUORFEL_MODULE_PATH, err, sizeof err), 0) << err;
    struct row
    {
        const char *format;
        const char *word; // a symbol message, or null for the number
        t_float number;
    } rows[] = {
        {"file.%d", nullptr, 3}, {"x-%03d", nullptr, 7}, {"%#010x", nullptr, 255},
        {"%.2f", nullptr, 3.25f}, {"%5.1e", nullptr, 12345.0f}, {"100%%", nullptr, 1},
        {"%s.wav", "kick", 0}, {"%-12s|", "snare", 0}, {"%d", "kick", 0},
    };
    t_pd *receiver = new_receiver();
    for (const row &r : rows) {
        t_pd *box = host_new_object("quorfel", 1, &r.format);
        ASSERT_NE(box, nullptr);
        host_connect(reinterpret_cast<t_object *>(box)->ob_outlet, receiver);
        t_symbol *word = r.word ? gensym(r.word) : nullptr;
        auto send = [&] { word ? pd_symbol(box, word) : pd_float(box, r.number); };
        send(); // makes the output symbol
        t_symbol *first = last_received;
        EXPECT_EQ(allocations_during(send), 0) << r.format;
        EXPECT_EQ(last_received, first) << r.format;
        host_free_object(box);
    }
    host_free_object(receiver);
}

} // namespace
