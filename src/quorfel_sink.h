// The bounded sink and the moves of format text under it.  Last in the flow: the
// careful writer (quorfel_writers.h) and the literal text between
// conversions reach the result through the sink, which is the one place
// where the 999-byte limit and the zero byte that ends a result are
// handled; its cut keeps UTF-8 characters whole (quorfel_utf8.h).
#ifndef QUORFEL_SINK_H
#define QUORFEL_SINK_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_argument.h"
#include "quorfel_inline.h"
#include "quorfel_short_copy.h"
#include "quorfel_utf8.h"

namespace quorfel {
namespace detail {

// Runs of format text up to this long are counted byte by byte and copied
// in a move or two; most are shorter, and the rest of a longer one, or of
// one that holds a byte at or below '%' that does not end it, is measured
// and copied whole.
constexpr size_t short_run = 8;

// Whether a byte of format text ends a run of it: the '%' that begins a
// directive, or the zero that ends the format.
QUORFEL_ALWAYS_INLINE bool ends_run(unsigned char c) { return c == '%' || c == '\0'; }

// The length of the format text from `p`, at most n bytes, before its
// first byte at or below '%': both bytes that end a run sort there, and
// most text above, so that what stops the count is mostly the run's end.
// One byte at a time, so that nothing past the terminating zero is read.
// GCC 12, inlining this with a constant format shorter than n, warns of
// the offset n although the zero ends the loop before it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
QUORFEL_ALWAYS_INLINE size_t plain_length(const char *p, size_t n)
{
    size_t i = 0;
    while (i < n && !QUORFEL_RARELY((unsigned char)p[i] <= '%'))
        ++i;
    return i;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Copies the format text from `p` up to its first byte at or below '%', at
// most short_run bytes, to `to`, which has room for short_run; moves both
// pointers past it.  The count's loop is unrolled, and each of its exits
// knows its length: a case for each lets that exit copy a constant length,
// in a move or two.
QUORFEL_ALWAYS_INLINE void copy_run(char *&to, const char *&p)
{
    static_assert(short_run == 8, "a case for each length up to short_run");
    size_t n = plain_length(p, short_run);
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
}

// The length of the format text from `p` to its next '%' or its end, for
// the rest of a run that the byte-by-byte count left.
inline size_t run_length(const char *p)
{
    const char *percent = strchr(p, '%');
    return percent ? (size_t)(percent - p) : strlen(p);
}

// Bytes past the limit are dropped, the first zero byte ends the text, and
// once either happens nothing more can change the result, so the caller may
// stop.
class sink
{
public:
    // `len` bytes at buf are already written and within the limit.
    sink(char *buf, size_t len) : buf_(buf), len_(len) {}

    bool stopped() const { return stopped_; }
    size_t room() const { return output_limit - len_; }
    char *cursor() { return buf_ + len_; }

    void put(const char *s, size_t n)
    {
        if (stopped_ || n == 0)
            return;
        size_t r = room();
        if (n <= r) {
            copy_bytes(buf_ + len_, s, n);
            len_ += n;
            return;
        }
        memcpy(buf_ + len_, s, r);
        len_ += r;
        cut((unsigned char)s[r]);
    }

    // Copies format text up to its next '%' or its end and returns where it
    // stopped: a short run counted byte by byte, a longer one measured.
    const char *put_literal(const char *p)
    {
        if (stopped_)
            return p;
        size_t r = room();
        size_t n = plain_length(p, r < short_run ? r : short_run);
        if (ends_run((unsigned char)p[n])) {
            put(p, n);
            return p + n;
        }
        n += run_length(p + n);
        put(p, n);
        return p + n;
    }

    // Takes in `written` bytes that the caller stored at cursor(); when
    // `cut_here` more would have followed, the first of them `first_dropped`.
    void advance(size_t written, bool cut_here, unsigned char first_dropped)
    {
        len_ += written;
        if (cut_here)
            cut(first_dropped);
    }

    // A zero byte: the text ends here.
    void stop() { stopped_ = true; }

    // Ends the text.
    size_t finish()
    {
        buf_[len_] = '\0';
        return len_;
    }

private:
    // The limit falls here, before `first_dropped`; what is written stays,
    // less a character the limit splits.
    void cut(unsigned char first_dropped)
    {
        stopped_ = true;
        len_ = whole_characters(buf_, len_, first_dropped);
    }

    char *buf_;
    size_t len_ = 0;
    bool stopped_ = false;
};

} // namespace detail
} // namespace quorfel

#endif
