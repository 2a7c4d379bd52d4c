// Where a text may be cut: a cut never splits a UTF-8 character, so that
// the host never shows half of one.  Used wherever the formatter shortens a
// text, at the 999-byte limit and at a symbol's precision.
#ifndef QUORFEL_UTF8_H
#define QUORFEL_UTF8_H

#include <stddef.h>

#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// How many of the first n bytes at `text` stay when the text is cut after
// them and `next` is the first byte cut off: when `next` continues a
// character whose lead byte is among the last three kept, and that
// character is longer than what is kept of it, it is dropped whole.  A
// character's length is read from its lead byte alone, nothing further
// checked, so an overlong form, a surrogate or a code past U+10FFFF is cut
// as any character is.  Bytes that are not UTF-8 (a stray continuation, a
// lead byte of 0xf8 or more) are kept.
QUORFEL_ALWAYS_INLINE size_t whole_characters(const char *text, size_t n, unsigned char next)
{
    if ((next & 0xc0) != 0x80)
        return n;
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        unsigned char b = (unsigned char)text[n - back];
        if ((b & 0xc0) == 0x80)
            continue;
        size_t need = b >= 0xf8 ? 0 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
        return need > back ? n - back : n;
    }
    return n;
}

} // namespace detail
} // namespace quorfel

#endif
