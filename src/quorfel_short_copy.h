// The move of a few bytes, which most fields, runs and pieces of a
// floating text are: too short to be worth a call to the C library.
#ifndef QUORFEL_SHORT_COPY_H
#define QUORFEL_SHORT_COPY_H

#include <stddef.h>
#include <string.h>

#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// Fields and runs are mostly a few bytes long, too short to be worth a
// call to the C library: two overlapping fixed-size moves cover them, up
// to 32 bytes (a %.17g text is 18 or 19).
// GCC 12, inlining this where the bytes come from a short array and n is
// bounded by its length only through the caller's arithmetic, warns of the
// moves for longer pieces, which that bound rules out, and for 32-bit
// targets of the bytes they would read past what the array holds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Both moves load before either stores: the compiler cannot tell that a
// store leaves the source as it was, and would load again after it, and
// where n is the size of one move it sees the second move as the first.
template <size_t size>
QUORFEL_ALWAYS_INLINE void copy_ends(char *to, const char *from, size_t n)
{
    char first[size], last[size];
    memcpy(first, from, size);
    memcpy(last, from + n - size, size);
    memcpy(to, first, size);
    memcpy(to + n - size, last, size);
}

QUORFEL_ALWAYS_INLINE void copy_bytes(char *to, const char *from, size_t n)
{
    if (n > 32) {
        memcpy(to, from, n);
    } else if (n > 16) {
        copy_ends<16>(to, from, n);
    } else if (n >= 8) {
        copy_ends<8>(to, from, n);
    } else if (n >= 4) {
        copy_ends<4>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace detail
} // namespace quorfel

#endif
