// The ways each case is run: ours, the C library's snprintf, the other
// general-purpose printf implementations (stb_sprintf and fmtlib's printf),
// the peers that are given the format's parts when the box is made
// (std::to_chars and fmtlib's format_to_n), the hand-written conversion, and
// the floor that all of them stand on.  A peer's bytes are checked against
// snprintf's case by case (gives_c_library_bytes): where they differ, the
// report shows its speed but does not compare ours with it.
#ifndef QUORFEL_BENCH_WAYS_H
#define QUORFEL_BENCH_WAYS_H

#include "bench_cases.h"
#include "corpus.h"

namespace bench {

size_t run_stb(char (&buf)[quorfel::output_size], const format_case &c, const input &in);
size_t run_fmt(char (&buf)[quorfel::output_size], const format_case &c, const input &in);
size_t run_to_chars(char (&buf)[quorfel::output_size], const format_case &c, const input &in);
size_t run_fmt_n(char (&buf)[quorfel::output_size], const format_case &c, const input &in);

// What making a box is for these peers: each works out its conversion from
// the format once, for every case.  Called before any of them runs.
void make_to_chars_boxes();
void make_fmt_n_boxes();
inline void make_peer_boxes()
{
    make_to_chars_boxes();
    make_fmt_n_boxes();
}
// A box for a case made after them (the stream benchmark's), whose index
// is the next after the boxes made so far.
void add_to_chars_box(const format_case &c);
void add_fmt_n_box(const format_case &c);

// The named cases and the corpus, in the order of their indices.
inline std::vector<const format_case *> every_case()
{
    std::vector<const format_case *> all;
    for (unsigned i = 0; i < case_count; ++i)
        all.push_back(&cases()[i]);
    for (const format_case &c : corpus())
        all.push_back(&c);
    return all;
}

using runner = size_t (*)(char (&)[quorfel::output_size], const format_case &, const input &);

struct way
{
    const char *name; // as in the benchmark's names, the driver's argument and the report
    runner fn;
};

inline constexpr way ways[] = {{"ours", run_ours}, {"snprintf", run_snprintf}, {"stb", run_stb},
    {"fmt", run_fmt}, {"to_chars", run_to_chars}, {"fmt_n", run_fmt_n}, {"hand", run_hand},
    {"floor", run_floor}};

// Whether a way gives snprintf's bytes, cut at the result's limit, on every
// input of a case.
inline bool gives_c_library_bytes(runner fn, const format_case &c)
{
    char a[quorfel::output_size], b[quorfel::output_size];
    for (const input &in : c.inputs) {
        size_t na = fn(a, c, in), nb = run_snprintf(b, c, in);
        // The printf-style ways give the length they would have written.
        na = na < quorfel::output_limit ? na : quorfel::output_limit;
        nb = nb < quorfel::output_limit ? nb : quorfel::output_limit;
        if (na != nb || memcmp(a, b, na) != 0)
            return false;
    }
    return true;
}

} // namespace bench

#endif
