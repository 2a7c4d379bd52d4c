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
#include "quorfel_literal_run.h"
#include "quorfel_short_copy.h"
#include "quorfel_utf8.h"

namespace quorfel {
namespace detail {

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
    // stopped.
    const char *put_literal(const char *p)
    {
        if (stopped_)
            return p;
        const char *end = run_end(p);
        put(p, (size_t)(end - p));
        return end;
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
