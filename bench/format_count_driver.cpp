// Runs one formatting case a given number of times, for counting
// instructions under callgrind: format_count_driver WAY CASE COUNT, with WAY
// one of bench::ways (ours, snprintf, stb, fmt, to_chars, fmt_n, hand,
// floor).  Only the loop in count_loop is meant to be collected
// (--toggle-collect), so start-up costs stay out of the figure.
//   format_count_driver exact     prints, for every case and way but the
//                                 floor, whether it gives snprintf's bytes
//   format_count_driver versions  prints the versions of the peers that
//                                 say theirs to a program (stb_sprintf does not)
// and for the format corpus (bench/corpus.h):
//   format_count_driver corpus        prints each format: id, family, format
//   format_count_driver corpus-exact  as exact, for the corpus
//   format_count_driver corpus-count WAY COUNT
//                                 runs every corpus format COUNT and then
//                                 3 x COUNT times, under callgrind with
//                                 --collect-atstart=no: each loop alone is
//                                 collected and dumped, named ID/1 and ID/3
#include "ways.h"

#include <valgrind/callgrind.h>

#include <fmt/core.h>
#include <gnu/libc-version.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" __attribute__((noinline)) size_t count_loop(bench::runner fn, const bench::format_case *c, unsigned long count)
{
    char buf[quorfel::output_size];
    size_t total = 0;
    for (unsigned long i = 0; i < count; ++i)
        total += fn(buf, *c, c->inputs[i % bench::input_count]);
    return total;
}

namespace {

void print_exactness(bool of_corpus)
{
    for (const bench::format_case *each : bench::every_case()) {
        const bench::format_case &c = *each;
        if ((c.index >= bench::case_count) != of_corpus)
            continue;
        for (const bench::way &way : bench::ways) {
            if (way.fn == bench::run_floor || (way.fn == bench::run_hand && !c.hand))
                continue;
            printf("%s %s %s\n", c.id, way.name, bench::gives_c_library_bytes(way.fn, c) ? "exact" : "inexact");
        }
    }
}

void print_corpus()
{
    for (unsigned i = 0; i < bench::corpus_count; ++i)
        printf("%s\t%s\t%s\n", bench::corpus()[i].id, bench::family_name(bench::corpus_family(i)),
            bench::corpus()[i].format);
}

// One pass over the inputs outside the collected loops, so that lazy
// symbol binding and first-touch costs are not charged to them.
size_t warm(bench::runner fn, const bench::format_case &c)
{
    char buf[quorfel::output_size];
    size_t total = 0;
    for (const bench::input &in : c.inputs)
        total += fn(buf, c, in);
    return total;
}

size_t count_corpus(bench::runner fn, unsigned long count)
{
    size_t total = 0;
    for (const bench::format_case &c : bench::corpus()) {
        total += warm(fn, c);
        for (unsigned long times : {count, 3 * count}) {
            CALLGRIND_TOGGLE_COLLECT;
            total += count_loop(fn, &c, times);
            CALLGRIND_TOGGLE_COLLECT;
            std::string name = std::string(c.id) + (times == count ? "/1" : "/3");
            CALLGRIND_DUMP_STATS_AT(name.c_str());
        }
    }
    return total;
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
    if (argc == 2 && (!strcmp(argv[1], "exact") || !strcmp(argv[1], "corpus-exact"))) {
        print_exactness(!strcmp(argv[1], "corpus-exact"));
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "corpus")) {
        print_corpus();
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "versions")) {
        print_versions();
        return 0;
    }
    if (argc != 4) {
        fprintf(stderr, "usage: %s WAY CASE COUNT | exact | versions | corpus | corpus-exact | corpus-count WAY COUNT\n", argv[0]);
        return 2;
    }
    bench::runner fn = nullptr;
    for (const bench::way &way : bench::ways)
        if (!strcmp(way.name, argv[argc == 4 && !strcmp(argv[1], "corpus-count") ? 2 : 1]))
            fn = way.fn;
    if (!strcmp(argv[1], "corpus-count") && fn) {
        printf("%zu\n", count_corpus(fn, strtoul(argv[3], nullptr, 10)));
        return 0;
    }
    const bench::format_case *c = nullptr;
    for (const bench::format_case *each : bench::every_case())
        if (!strcmp(each->id, argv[2]))
            c = each;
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
