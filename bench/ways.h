// The ways each case is run: ours, the C library's snprintf, the other
// general-purpose printf implementations (stb_sprintf and fmtlib's printf),
// and the hand-written conversion.  The peers' speed alone is compared:
// their floating text is not always glibc's, so their bytes are never checked.
#ifndef QUORFEL_BENCH_WAYS_H
#define QUORFEL_BENCH_WAYS_H

#include "bench_cases.h"

namespace bench {

size_t run_stb(char (&buf)[quorfel::output_size], const format_case &c, const input &in);
size_t run_fmt(char (&buf)[quorfel::output_size], const format_case &c, const input &in);

using runner = size_t (*)(char (&)[quorfel::output_size], const format_case &, const input &);

struct way
{
    const char *name; // as in the benchmark's names, the driver's argument and the report
    runner fn;
};

inline constexpr way ways[] = {
    {"ours", run_ours}, {"snprintf", run_snprintf}, {"stb", run_stb}, {"fmt", run_fmt}, {"hand", run_hand}};

} // namespace bench

#endif
