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
// moves for longer pieces, which that bound rules out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
// The two moves of a piece, the second unless the piece is known to be
// the size of one: the compiler cannot tell that the first store leaves
// the source as it was, and would load and store the same bytes again.
template <size_t size>
QUORFEL_ALWAYS_INLINE void copy_ends(char *to, const char *from, size_t n)
{
    memcpy(to, from, size);
    if (!(__builtin_constant_p(n) && n == size))
        memcpy(to + n - size, from + n - size, size);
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
