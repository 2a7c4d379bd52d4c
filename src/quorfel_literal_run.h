// Finding and copying a literal run: the format text from a point up to its
// next '%' or its terminating zero.  The instance keeps nothing but its
// format, so every message finds its runs again.  Most runs are a few
// bytes: they are counted a byte at a time and copied in a move or two.
// The rest of a longer one is found by the C library's search, which reads
// nothing past the terminating zero that could fault and is vectorised
// where the machine allows, and copied in as few moves.
//
// Measured by instructions per message (callgrind, GCC 12 and clang 14),
// against reading aligned words and testing each for both bytes at once:
// that costs about 40 instructions for the first word and 18 for each
// further one, its constants held in registers; glibc's strchrnul and the
// copy cost about 25 for a rest of up to 32 bytes.
#ifndef QUORFEL_LITERAL_RUN_H
#define QUORFEL_LITERAL_RUN_H

#include <stddef.h>
#include <string.h>

#include "quorfel_inline.h"
#include "quorfel_short_copy.h"

namespace quorfel {
namespace detail {

// Whether a byte of format text ends a run of it: the '%' that begins a
// directive, or the zero that ends the format.
QUORFEL_ALWAYS_INLINE bool ends_run(unsigned char c) { return c == '%' || c == '\0'; }

// Where the run from `p` ends: its first '%' or its terminating zero, in
// one search where the C library has one (glibc's strchrnul); elsewhere
// the module may take only strchr and strlen from it, which search the
// last run of a format twice.
inline const char *run_end(const char *p)
{
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return strchrnul(p, '%');
#else
    const char *percent = strchr(p, '%');
    return percent ? percent : p + strlen(p);
#endif
}

// Runs of format text up to this long are counted byte by byte and copied
// in a move or two; most are shorter, and the rest of a longer one, or of
// one that holds a byte at or below '%' that does not end it, is searched
// for and copied whole.
constexpr size_t short_run = 8;

// The length of the format text from `p`, at most short_run bytes, before
// its first byte at or below '%': both bytes that end a run sort there, and
// most text above, so that what stops the count is mostly the run's end.
// One byte at a time, so that nothing past the terminating zero is read.
// GCC 12, inlining this with a constant format shorter than short_run,
// warns of the offset although the zero ends the loop before it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
QUORFEL_ALWAYS_INLINE size_t plain_length(const char *p)
{
    size_t i = 0;
    while (i < short_run && !QUORFEL_RARELY((unsigned char)p[i] <= '%'))
        ++i;
    return i;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Copies the format text from `p` up to its first byte at or below '%', at
// most short_run bytes, to `to`, which has room for short_run; moves both
// pointers past it, and returns whether the run ends there.  The count's
// loop is unrolled, and each of its exits knows its length: a case for
// each lets that exit copy a constant length, in a move or two.
QUORFEL_ALWAYS_INLINE bool copy_short(char *&to, const char *&p)
{
    static_assert(short_run == 8, "a case for each length up to short_run");
    size_t n = plain_length(p);
    switch (n) {
    case 8: copy_bytes(to, p, 8); break;
    case 7: copy_bytes(to, p, 7); break;
    case 6: copy_bytes(to, p, 6); break;
    case 5: copy_bytes(to, p, 5); break;
    case 4: copy_bytes(to, p, 4); break;
    case 3: copy_bytes(to, p, 3); break;
    case 2: copy_bytes(to, p, 2); break;
    case 1: copy_bytes(to, p, 1); break;
    default: break;
    }
    to += n;
    p += n;
    return ends_run((unsigned char)*p);
}

// Copies the run from `p` to its end to `to`, and moves both past it,
// unless its bytes would pass `to_end`: then false, and neither moves.
// Inlined: out of line, the corpus's texts cost 0.17 more of the fastest
// peer at the median (GCC 12), though the quick loop then keeps fewer
// registers and the named cases gain 3 to 16 instructions each.
QUORFEL_ALWAYS_INLINE bool copy_rest(char *&to, const char *&p, const char *to_end)
{
    size_t n = (size_t)(run_end(p) - p);
    if (QUORFEL_RARELY(n > (size_t)(to_end - to)))
        return false;
    copy_bytes(to, p, n);
    to += n;
    p += n;
    return true;
}

} // namespace detail
} // namespace quorfel

#endif
