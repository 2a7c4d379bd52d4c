// Runs one formatting case a given number of times, for counting
// instructions under callgrind: format_count_driver WAY CASE COUNT, with WAY
// one of bench::ways (ours, snprintf, stb, fmt, to_chars, fmt_n, hand,
// floor).  Only the loop in count_loop is meant to be collected
// (--toggle-collect), so start-up costs stay out of the figure.
//   format_count_driver exact     prints, for every case and way but the
//                                 floor, whether it gives snprintf's bytes
//   format_count_driver versions  prints the versions of the peers that
//                                 say theirs to a program (stb_sprintf does not)
#include "ways.h"

#include <fmt/core.h>
#include <gnu/libc-version.h>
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

namespace {

void print_exactness()
{
    for (unsigned i = 0; i < bench::case_count; ++i) {
        const bench::format_case &c = bench::cases()[i];
        for (const bench::way &way : bench::ways) {
            if (way.fn == bench::run_floor || (way.fn == bench::run_hand && !c.hand))
                continue;
            printf("%s %s %s\n", c.id, way.name, bench::gives_c_library_bytes(way.fn, c) ? "exact" : "inexact");
        }
    }
}

void print_versions()
{
    printf("snprintf: GNU C library %s\n", gnu_get_libc_version());
    printf("fmt: fmtlib %d.%d.%d, fmt::sprintf\n", FMT_VERSION / 10000, FMT_VERSION / 100 % 100, FMT_VERSION % 100);
    printf("to_chars: std::to_chars of libstdc++ (GCC %d.%d.%d, %d)\n", __GNUC__, __GNUC_MINOR__,
        __GNUC_PATCHLEVEL__, __GLIBCXX__);
    printf("fmt_n: fmtlib %d.%d.%d, fmt::format_to_n\n", FMT_VERSION / 10000, FMT_VERSION / 100 % 100, FMT_VERSION % 100);
}

} // namespace

int main(int argc, char **argv)
{
    bench::make_peer_boxes();
    if (argc == 2 && !strcmp(argv[1], "exact")) {
        print_exactness();
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "versions")) {
        print_versions();
        return 0;
    }
    if (argc != 4) {
        fprintf(stderr, "usage: %s WAY CASE COUNT | exact | versions\n", argv[0]);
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
    // A case without a hand-written way counts nothing for it.
    if (fn == bench::run_hand && !c->hand)
        return 0;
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
