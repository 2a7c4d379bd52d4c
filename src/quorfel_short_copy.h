// The move of a few bytes, which most fields, runs and pieces of a
// floating text are: too short to be worth a call to the C library.
#ifndef QUORFEL_SHORT_COPY_H
#define QUORFEL_SHORT_COPY_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// Fields and runs are mostly a few bytes long, too short to be worth a
// call to the C library: two overlapping fixed-size moves cover them, up
// to 32 bytes (a %.17g text is 18 or 19).  Of 4 to 15 bytes, both pieces
// are loaded before either is stored, so that where n is known to be 4 or
// 8 the compiler sees the second move repeat the first, and drops it; it
// cannot when a store comes between, which might change what is loaded.
// GCC 12, inlining this where the bytes come from a short array and n is
// bounded by its length only through the caller's arithmetic, warns of the
// moves for longer pieces, which that bound rules out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
QUORFEL_ALWAYS_INLINE void copy_bytes(char *to, const char *from, size_t n)
{
    if (n > 32) {
        memcpy(to, from, n);
    } else if (n > 16) {
        memcpy(to, from, 16);
        memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        uint64_t first, last;
        memcpy(&first, from, 8);
        memcpy(&last, from + n - 8, 8);
        memcpy(to, &first, 8);
        memcpy(to + n - 8, &last, 8);
    } else if (n >= 4) {
        uint32_t first, last;
        memcpy(&first, from, 4);
        memcpy(&last, from + n - 4, 4);
        memcpy(to, &first, 4);
        memcpy(to + n - 4, &last, 4);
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
