// Runs one formatting case a given number of times, for counting
// instructions under callgrind: format_count_driver WAY CASE COUNT, with WAY
// one of bench::ways (ours, snprintf, stb, fmt, hand).  Only the loop in
// count_loop is meant to be collected (--toggle-collect), so start-up costs
// stay out of the figure.
#include "ways.h"

#include <stdlib.h>
#include <string.h>

extern "C" __attribute__((noinline)) size_t count_loop(bench::runner fn, const bench::format_case *c, unsigned long count)
{
    char buf[quorfel::output_size];
    size_t total = 0;
    for (unsigned long i = 0; i < count; ++i)
        total += fn(buf, *c, c->inputs[i % bench::input_count]);
    return total;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s WAY CASE COUNT\n", argv[0]);
        return 2;
    }
    bench::runner fn = nullptr;
    for (const bench::way &way : bench::ways)
        if (!strcmp(way.name, argv[1]))
            fn = way.fn;
    const bench::format_case *c = nullptr;
    for (unsigned i = 0; i < bench::case_count; ++i)
        if (!strcmp(bench::cases()[i].id, argv[2]))
            c = &bench::cases()[i];
    if (!fn || !c) {
        fprintf(stderr, "unknown way or case\n");
        return 2;
    }
    // A pass outside the counted loop, so that lazy symbol binding and
    // first-touch costs are not charged to it.
    char buf[quorfel::output_size];
    size_t total = 0;
    for (const bench::input &in : c->inputs)
        total += fn(buf, *c, in);
    total += count_loop(fn, c, strtoul(argv[3], nullptr, 10));
    printf("%zu\n", total);
    return 0;
}
