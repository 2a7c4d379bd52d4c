// The formatter: one printf-style format applied to one argument, a number or
// a text, into a fixed buffer of output_size bytes.
//
// Every format text has a defined result, because formats come from patch
// files that people share.  The flow, one conversion at a time: the reader
// (quorfel_directive.h) reads it into a record, the layout
// (quorfel_layout.h) shapes its field, and one of two writers
// (quorfel_writers.h) stores that field.
//
// The words used throughout:
// - The quick way stores literal runs and fields straight into the result
//   while they surely fit; the careful way, through the bounded sink
//   (quorfel_sink.h), takes everything from the first run or field that
//   might not, and cuts the result at the limit.  Both shape each
//   conversion with the same layout; they differ in what they give it (a
//   place in the result and its room, or none) and in how they store.
// - To hand on is for the quick way to stop at a run or a directive and
//   have the careful way go on from there, with what it has written kept.
// - Room: how many bytes of the result are left before the limit.
// - Slack: how many bytes past the end of what it writes a store may
//   change.  The quick writer stores whole words and 16-byte pieces, so it
//   takes a field only where its length and quick_slack (16) more fit in
//   the room.  The rule for those bytes, everywhere: what a store leaves
//   past the end of its piece is garbage that the next piece, or the zero
//   that ends the result, covers, and no store reaches past the room plus
//   the slack it was given.  A piece of digits has seven bytes of slack, a
//   padding or a copy from scratch fifteen.  The careful way writes nothing
//   past the room.
// - Scratch: a buffer on the stack (scratch_size) where the layout makes a
//   body's bytes (a character, the exact floating text, a number's digits
//   for %s), with room for the slack of the stores that make them and of
//   the 16-byte copy that moves them.
#ifndef QUORFEL_FORMAT_H
#define QUORFEL_FORMAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_argument.h"
#include "quorfel_directive.h"
#include "quorfel_inline.h"
#include "quorfel_layout.h"
#include "quorfel_sink.h"
#include "quorfel_wide_integer.h"
#include "quorfel_writers.h"

namespace quorfel {

namespace detail {

static_assert(hex_in_scratch + 8 < scratch_size, "room for %a's text and the zero after it");

// One field of the careful way, of `d`, into `out`.
QUORFEL_ALWAYS_INLINE void careful_field(sink &out, const directive &d, const argument &arg, char *scratch)
{
    field f;
    shape(f, d, arg, scratch, out.cursor(), out.room());
    // A field that surely fits goes down through the quick writer, as the
    // quick way would store it (a field the quick way handed on may be
    // followed by fields it would have taken), unless its body was made
    // where the field goes, which only the careful writer, working back to
    // front, moves into place.
    if (quick_fits(f, out.room()) && (f.base != 0 || !made_at(f, out.cursor()))) {
        out.advance((size_t)(store_field(out.cursor(), f) - out.cursor()), false, 0);
        if (f.ends)
            out.stop();
        return;
    }
    place_field(out, f);
}

// The careful way, from `p` on, with `len` bytes already written.  Out of
// line, so that the short formats the quick way finishes need not set up
// everything it uses.  It takes the argument's parts one by one, so that the
// quick way may keep them in registers rather than in memory whose address
// it hands on.
QUORFEL_NOINLINE size_t format_bounded(char *buf, size_t len, const char *p, const char *text, int32_t integer,
                                       double real)
{
    const argument arg{text, integer, real};
    sink out(buf, len);
    char scratch[scratch_size];
    while (!out.stopped()) {
        p = out.put_literal(p);
        if (*p != '%')
            break;
        directive d;
        p = read_directive(p + 1, [&](const directive &read, const char *next) QUORFEL_INLINE_LAMBDA {
            d = read;
            return next;
        });
        careful_field(out, d, arg, scratch);
    }
    return out.finish();
}

// The careful way from a directive `d` that the quick way has read and
// handed on, the format going on at `next`: it is not read again.
QUORFEL_NOINLINE size_t format_bounded_from(char *buf, size_t len, const directive &d, const char *next,
                                            const char *text, int32_t integer, double real)
{
    sink out(buf, len);
    char scratch[scratch_size];
    careful_field(out, d, argument{text, integer, real}, scratch);
    // Most formats end with their field: no run to look for after it.
    if (out.stopped() || *next == '\0')
        return out.finish();
    return format_bounded(buf, (size_t)(out.cursor() - buf), next, text, integer, real);
}

} // namespace detail

namespace detail {

// Ends the result at `o` and returns its length.
QUORFEL_ALWAYS_INLINE size_t end_result(char *buf, char *o)
{
    *o = '\0';
    return (size_t)(o - buf);
}

// Where a quick way begins: at a literal run, at the rest of one past
// its short count, or at the '%' of a directive, as a lean way may hand on.
enum class start { run, rest, directive };

template <start from>
size_t format_number_from(char (&buf)[output_size], const char *p, int32_t integer, double real, char *o);

// The quick way, while what comes surely fits, from `p` on with the result
// written up to `o`; the careful way takes over from the first literal run
// or field that might not.  `beyond_32`: the argument carries
// beyond_32_mark, and the usual integer conversions of it are shaped here
// too.  `first`: what its reader tests first.  With a bare d alone, the
// way is lean: a short run, a bare %d and a short run are taken, no loop,
// and anything else is handed on, where it stands, to the quick way that
// takes all; with no call, no loop and no floating layout on its path, the
// commonest formats need no saved register and no frame.
template <bool beyond_32, reading first = reading::number, start from = start::run>
QUORFEL_ALWAYS_INLINE size_t quick_way(char (&buf)[output_size], char *o, const char *p, const argument &arg)
{
    constexpr bool lean = first == reading::bare_d_only;
    char scratch[scratch_size];
    // A short run's bytes always fit: at the start, after a field, which
    // leaves quick_slack bytes, and after a long run, which ends where the
    // next copy stores nothing.
    static_assert(quick_slack >= short_run, "room for a short run after a field");
    // The rest of a run that the short count left, from `p`; false to
    // hand on there.
    auto take_rest = [&]() QUORFEL_INLINE_LAMBDA -> bool {
        if constexpr (lean)
            return false;
        return copy_rest(o, p, buf + output_limit);
    };
    // The run from `p`; false to hand on at its rest.
    auto take_run = [&]() QUORFEL_INLINE_LAMBDA -> bool {
        return QUORFEL_RARELY(!copy_short(o, p)) ? take_rest() : true;
    };
    // The directive whose '%' is at `p`; false to hand on there, unread.
    auto take_field = [&]() QUORFEL_INLINE_LAMBDA -> bool {
        const char *next = read_directive<first>(p + 1, [&](const directive &d, const char *after) QUORFEL_INLINE_LAMBDA -> const char * {
            size_t room = (size_t)(buf + output_limit - o);
            // Hands the record on as read, with the whole rest of the
            // format: the careful way's result ends where this one would,
            // at the zero it stored.  It is given a copy, made on this path
            // alone, so that the reader's record stays in registers.
            auto hand_on_read = [&]() QUORFEL_INLINE_LAMBDA -> const char * {
                directive record = d;
                o = buf + format_bounded_from(buf, (size_t)(o - buf), record, after, arg.text, arg.integer, arg.real);
                return "";
            };
            field f;
            // The lean way's one field, a bare %d (a sign and ten digits at
            // most) after a short run at most, surely fits.
            static_assert(short_run + 11 + quick_slack <= output_limit, "room for the lean way's field");
            // A field that the layout leaves to the careful way (a floating
            // one that needs the careful conversion, as %.1100f, or one
            // that quick_beyond_32_field leaves, as %d of 1e20 or %s) goes
            // on with its record from the quick way of a number beyond 32
            // bits, which holds the values whose long texts cost most; from
            // the usual number's, whose fields go on unread, GCC 12 would
            // lay out every floating field worse (a bare %a 219 -> 234
            // instructions a message, %f of random bits 286 -> 301).
            char *place = room >= in_place_room ? o : nullptr;
            if (QUORFEL_RARELY(!shape<beyond_32>(f, d, arg, scratch, nullptr, 0, place)))
                return beyond_32 ? hand_on_read() : nullptr;
            if (!lean && QUORFEL_RARELY(!quick_fits(f, room)))
                return nullptr;
            o = store_field<lean>(o, f);
            return f.ends ? "" : after;
        });
        if (QUORFEL_RARELY(!next))
            return false;
        p = next;
        return true;
    };
    if constexpr (lean) {
        // Many formats begin with their directive: no run to look at first.
        if (*p != '%') {
            if (QUORFEL_RARELY(!take_run()))
                return format_number_from<start::rest>(buf, p, arg.integer, arg.real, o);
            if (*p == '\0')
                return end_result(buf, o);
        }
        if (!take_field())
            return format_number_from<start::directive>(buf, p, arg.integer, arg.real, o);
        // A bare %d's digits are followed by a zero byte (store_field<true>),
        // which ends the result: no store of its own, whose address would
        // wait for the digits' count.
        if (*p == '\0')
            return (size_t)(o - buf);
        if (QUORFEL_RARELY(!take_run()))
            return format_number_from<start::rest>(buf, p, arg.integer, arg.real, o);
        if (*p == '\0')
            return end_result(buf, o);
        return format_number_from<start::directive>(buf, p, arg.integer, arg.real, o);
    }
    if (from == start::directive)
        goto directive;
    if (from == start::rest)
        goto rest;
    for (;;) {
        if (QUORFEL_RARELY(!take_run()))
            break;
        // Entered only from a lean way's hand-on: a run of this loop's
        // own goes to its rest through take_run.  Written so, as a branch
        // around the rest, GCC lays the loop out worse for every format.
        if (false) {
        rest:
            if (QUORFEL_RARELY(!take_rest()))
                break;
        }
        if (*p == '\0')
            return end_result(buf, o);
    directive:
        if (QUORFEL_RARELY(!take_field()))
            break;
        // Most formats end with a field: their end is seen here, before the
        // dearer look of a run.
        if (*p == '\0')
            return end_result(buf, o);
    }
    return format_bounded(buf, (size_t)(o - buf), p, arg.text, arg.integer, arg.real);
}

// The quick way of a number that carries beyond_32_mark (a text never
// does).  Out of line, so that the usual argument's quick way carries none
// of its integer fields.
QUORFEL_NOINLINE size_t format_beyond_32(char (&buf)[output_size], const char *p, double real)
{
    return quick_way<true>(buf, buf, p, argument{nullptr, beyond_32_mark, real});
}

// The quick way of any other number, from where its lean way handed on.
template <start from>
QUORFEL_NOINLINE size_t format_number_from(char (&buf)[output_size], const char *p, int32_t integer, double real,
                                          char *o)
{
    QUORFEL_ASSUME(integer != beyond_32_mark); // format() hands that to format_beyond_32
    return quick_way<false, reading::number, from>(buf, o, p, argument{nullptr, integer, real});
}

// The quick way of any other number, lean first.  Out of line as well, so
// that a text or a wide number is handed on before any of it is set up.
QUORFEL_NOINLINE size_t format_number(char (&buf)[output_size], const char *p, int32_t integer, double real)
{
    QUORFEL_ASSUME(integer != beyond_32_mark);
    return quick_way<false, reading::bare_d_only>(buf, buf, p, argument{nullptr, integer, real});
}

// The quick way of a text: every conversion of a text makes a text field,
// so that its quick way carries no other, and a number's none.
QUORFEL_NOINLINE size_t format_text(char (&buf)[output_size], const char *p, const char *text)
{
    QUORFEL_ASSUME(text != nullptr);
    return quick_way<false, reading::text>(buf, buf, p, argument{text, 0, 0.0});
}

} // namespace detail

// Formats `arg` through `fmt` into `buf` and returns the length of the
// zero-terminated result (at most output_limit).  Always inlined, so that
// the argument's parts go on in registers to the quick way of their kind.
QUORFEL_ALWAYS_INLINE size_t format(char (&buf)[output_size], const char *fmt, const argument &arg)
{
    using namespace detail;
    const char *p = fmt ? fmt : "";
    if (arg.text)
        return format_text(buf, p, arg.text);
    if (QUORFEL_RARELY(arg.integer == beyond_32_mark))
        return format_beyond_32(buf, p, arg.real);
    return format_number(buf, p, arg.integer, arg.real);
}

} // namespace quorfel

#endif // QUORFEL_FORMAT_H
