// The two writers of a field's shape, and only these: the quick one stores
// the pieces straight into the result when the whole field surely fits;
// the careful one places them through the sink near the 999-byte limit,
// cutting where the limit falls.  Third in the flow: after the layout
// (quorfel_layout.h) has shaped the field (quorfel_field.h).
#ifndef QUORFEL_WRITERS_H
#define QUORFEL_WRITERS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_inline.h"
#include "quorfel_field.h"
#include "quorfel_sink.h"

namespace quorfel {
namespace detail {

// What the quick writer may store past the end of its field: pieces of up
// to 16 bytes go down in whole 16-byte stores, whose tails the next piece
// covers.
constexpr size_t quick_slack = 16;

QUORFEL_ALWAYS_INLINE void quick_fill(char *o, char c, size_t n)
{
    // Stored even when n is 0, unless that is known here: a branch on how
    // much padding a value needs would be guessed wrong as values change.
    // Without this test of a known length, the head's below and
    // copy_ends' (quorfel_short_copy.h), GCC 12 took file.%d from 69 to 75
    // instructions, x-%03d from 166 to 187, %.2f from 262 to 284.
    if (__builtin_constant_p(n) && n == 0)
        return;
    if (n > 16) {
        memset(o, c, n);
        return;
    }
    char run[16];
    memset(run, c, sizeof run);
    memcpy(o, run, sizeof run);
}

// Whether the quick writer may store `f` where `room` bytes are left: its
// bytes and the slack fit.
QUORFEL_ALWAYS_INLINE bool quick_fits(const field &f, size_t room) { return f.total() + quick_slack <= room; }

// The quick writer: the caller has checked that the field quick_fits at
// `o`.  Returns the end of the field.  `bare`: the caller knows that the
// field has no padding and no zeros, so that nothing is stored after its
// body, and the digits of a decimal number within 32 bits are followed by
// a zero byte, which may end the result.
template <bool bare = false>
QUORFEL_ALWAYS_INLINE char *store_field(char *o, const field &f)
{
    // Made there already (real_field), with nothing around it.
    if (f.in_place)
        return o + f.head_len + f.body_len;
    if (!bare)
        quick_fill(o, ' ', (size_t)f.left);
    o += f.left;
    // Stored whatever its length, unless known here to be empty (a text).
    if (!(__builtin_constant_p(f.head_len) && f.head_len == 0))
        memcpy(o, &f.head, sizeof f.head);
    o += f.head_len;
    if (!bare)
        quick_fill(o, '0', (size_t)f.zeros);
    o += f.zeros;
    size_t n = (size_t)f.body_len;
    QUORFEL_ASSUME(f.base != 0 || f.body != nullptr); // a body is digits or bytes
    if (f.base != 0)
        write_digits<bare>(o, f);
    else if (f.body_in_scratch && n == 1)
        *o = *f.body; // a byte just stored, read back as it was stored
    else if (f.body_in_scratch && n <= 16)
        memcpy(o, f.body, 16);
    else
        copy_bytes(o, f.body, n); // not a byte past a text's end is read
    o += n;
    if (!bare)
        quick_fill(o, ' ', (size_t)f.right);
    return o + f.right;
}

// The byte at `offset` of the field's whole text, its body at `body`.
inline unsigned char field_byte(const field &f, const char *body, uint64_t offset)
{
    if (offset < f.left)
        return ' ';
    offset -= f.left;
    if (offset < f.head_len)
        return (unsigned char)(f.head >> 8 * offset);
    offset -= f.head_len;
    if (offset < f.zeros)
        return '0';
    offset -= f.zeros;
    if (offset < f.body_len)
        return (unsigned char)body[offset];
    return ' ';
}

// How many of the n bytes of a piece at `offset` lie within `room`.
inline size_t within(uint64_t offset, uint64_t n, size_t room)
{
    if (offset >= room)
        return 0;
    return n < room - offset ? (size_t)n : room - (size_t)offset;
}

// The careful writer: as much of the field as the sink has room for.
inline void place_field(sink &out, const field &f)
{
    if (out.stopped())
        return;
    char *at = out.cursor();
    size_t room = out.room();
    uint64_t head_at = f.left, zeros_at = head_at + f.head_len, body_at = zeros_at + f.zeros;
    uint64_t right_at = body_at + f.body_len, total = right_at + f.right;
    char head[sizeof f.head], digits[digits_size + 8];
    memcpy(head, &f.head, sizeof head);
    const char *body = f.body;
    if (f.base != 0) {
        write_digits(digits, f);
        body = digits;
    }
    bool cut = total > room;
    unsigned char dropped = cut ? field_byte(f, body, room) : 0;
    // Back to front: a body made at the cursor (the careful floating text,
    // a wide number's digits) moves right, to where its field puts it,
    // before anything is stored over it.
    if (size_t n = within(right_at, f.right, room))
        memset(at + right_at, ' ', n);
    if (size_t n = within(body_at, f.body_len, room))
        memmove(at + body_at, body, n);
    if (size_t n = within(zeros_at, f.zeros, room))
        memset(at + zeros_at, '0', n);
    if (size_t n = within(head_at, f.head_len, room))
        memcpy(at + head_at, head, n);
    if (size_t n = within(0, f.left, room))
        memset(at, ' ', n);
    out.advance(cut ? room : (size_t)total, cut, dropped);
    if (f.ends)
        out.stop();
}

} // namespace detail
} // namespace quorfel

#endif
