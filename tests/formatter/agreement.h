// The checks that the formatter's quick ways agree with its careful ones.
// The writers: a format's result alone (where the quick writer stores it),
// put behind literal text that brings it up to the 999-byte limit and past
// it (where the careful writer takes over), is what the same bytes give as
// literal text alone, and a sound cut of them (cut_check.h).  The reader:
// it gives the record that reading every part in turn, plainly, gives.
// The fields: what the quick way shapes and stores of each conversion is
// what the careful way shapes and places, and what the bare writer stores
// of a field without padding or zeros too.  Shared by the test over the case
// table and the fuzzer.
#ifndef QUORFEL_TESTS_AGREEMENT_H
#define QUORFEL_TESTS_AGREEMENT_H

#include "cut_check.h"
#include "formatter_call.h"
#include "quorfel_format.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace agreement {

// What `text` gives as a format of literal text alone (each '%' doubled):
// the sink's own cut at the limit, with no field in it.
inline std::string as_literal(const std::string &text)
{
    std::string format;
    for (char c : text) {
        format += c;
        if (c == '%')
            format += '%';
    }
    char buf[quorfel::output_size];
    return std::string(buf, quorfel_test::format(buf, format.c_str(), quorfel::integer_argument(0)));
}

// Empty when the two ways agree for `format` with `arg`, else what differs.
// Every length of literal text is tried from some 40 bytes before the
// result meets the limit to past the limit; `sparse` tries only lengths
// around where the writers hand over (for the fuzzer, which runs this often).
inline std::string check(const char *format, const quorfel::argument &arg, bool sparse = false)
{
    const size_t limit = quorfel::output_limit;
    char buf[quorfel::output_size];
    std::string alone(buf, quorfel_test::format(buf, format, arg));
    size_t n = alone.size();
    // A result cut at the limit is known only up to its cut, so the text in
    // front must push the cut inside what is known.
    bool maybe_cut = n + 3 >= limit;
    size_t first = maybe_cut ? limit + 1 - n : n + 40 < limit ? limit - n - 40 : 0;
    std::string prefixed;
    for (size_t k = first; k <= limit + 2; ++k) {
        size_t meet = limit > n ? limit - n : 0; // where the result alone would end at the limit
        if (sparse && k - first >= 3 && (k + 20 < meet || k > meet + 1) && k + 2 < limit)
            continue;
        prefixed.assign(k, 'a');
        prefixed += format;
        std::string got(buf, quorfel_test::format(buf, prefixed.c_str(), arg));
        std::string uncut = std::string(k, 'a') + alone;
        std::string faults = cut_check::faults(uncut, got, limit);
        if (!faults.empty())
            return "behind " + std::to_string(k) + " bytes of literal text: " + faults;
        std::string expected = as_literal(uncut);
        if (got != expected)
            return "behind " + std::to_string(k) + " bytes of literal text: " + std::to_string(got.size())
                + " bytes \"" + got.substr(k < got.size() ? k : got.size()) + "\" after them, expected "
                + std::to_string(expected.size()) + " bytes \""
                + expected.substr(k < expected.size() ? k : expected.size()) + "\"";
    }
    return std::string();
}

// The conversion after a '%' at `p` read every part in turn, plainly, as
// the reader's table must read it: a position (digits and '$') at the start,
// then flags, a width or '*', a precision, length modifiers and the letter.
template <class Use>
auto read_in_turn(const char *p, Use &&use) -> decltype(use(quorfel::detail::directive(), p))
{
    using namespace quorfel::detail;
    auto number = [](const char *q, uint64_t &n) {
        for (n = 0; is_digit(*q); ++q)
            n = n < field_cap / 10 ? n * 10 + (unsigned)(*q - '0') : field_cap;
        return q;
    };
    auto star = [](const char *q) {
        const char *r = q;
        while (is_digit(*r))
            ++r;
        return r != q && *r == '$' ? r + 1 : q;
    };
    directive d;
    uint64_t ignored;
    const char *q = number(p, ignored);
    if (q != p && *q == '$')
        p = q + 1;
    for (;; ++p) {
        if (*p == '-') d.minus = true;
        else if (*p == '+') d.plus = true;
        else if (*p == ' ') d.space = true;
        else if (*p == '#') d.hash = true;
        else if (*p == '0') d.zero = true;
        else if (*p != '\'') break;
    }
    p = *p == '*' ? star(p + 1) : number(p, d.width);
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            p = star(p + 1);
        } else {
            d.has_precision = true;
            p = number(p, d.precision);
        }
    }
    for (; *p && strchr("hljztLq", *p); ++p)
        d.h_count += *p == 'h' && d.h_count < 2;
    d.letter = held_letter(*p);
    return use(d, p + 1);
}

// Empty when, after every '%' of `format`, the reader (as each caller takes
// it) gives the record and the place to go on that reading in turn gives,
// and the read of a bare d alone gives it for a bare d and declines every
// other, else the first that differs.
inline std::string check_reader(const char *format)
{
    using quorfel::detail::directive;
    using quorfel::detail::reading;
    struct record
    {
        directive d;
        const char *next;
    };
    auto keep = [](const directive &d, const char *next) { return record{d, next}; };
    auto describe = [](const record &r, const char *start) {
        const directive &d = r.d;
        return std::string("letter ") + std::to_string((unsigned char)d.letter) + " flags"
            + (d.minus ? " minus" : "") + (d.plus ? " plus" : "") + (d.space ? " space" : "")
            + (d.hash ? " hash" : "") + (d.zero ? " zero" : "") + ", width " + std::to_string(d.width) + " precision "
            + (d.has_precision ? std::to_string(d.precision) : "none") + " h " + std::to_string(d.h_count)
            + " going on after " + std::to_string(r.next - start) + " bytes";
    };
    for (const char *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        record full = read_in_turn(p + 1, keep);
        std::string b = describe(full, p + 1);
        record lean = quorfel::detail::read_directive<reading::bare_d_only>(p + 1, keep);
        bool bare_d = p[1] == 'd';
        if (bare_d ? describe(lean, p + 1) != b : lean.next != nullptr)
            return "the conversion at byte " + std::to_string(p - format) + ": the read of a bare d alone "
                + (bare_d ? "read " + describe(lean, p + 1) + ", full read " + b : std::string("did not decline it"));
        const record quick[] = {quorfel::detail::read_directive<reading::number>(p + 1, keep),
                                quorfel::detail::read_directive<reading::text>(p + 1, keep)};
        for (const record &r : quick) {
            std::string a = describe(r, p + 1);
            if (a != b)
                return "the conversion at byte " + std::to_string(p - format) + ": read " + a
                    + (&r == quick ? "" : " (text first)") + ", read in turn " + b;
        }
    }
    return std::string();
}

// Empty when every conversion of `format` that the quick writer takes
// (where the layout is given no place) gives, for `arg`, the bytes that
// the careful way's layout and writer give it with the whole result's
// room, else the first that differs.  The two ways shape some conversions
// apart: a number beyond 32 bits, a floating text the exact conversion
// declines.
inline std::string check_fields(const char *format, const quorfel::argument &arg)
{
    using namespace quorfel::detail;
    for (const char *p = strchr(format, '%'); p; p = strchr(p, '%')) {
        directive d;
        const char *next = read_directive_in_full(p + 1, [&](const directive &read, const char *after) {
            d = read;
            return after;
        });
        char scratch[scratch_size];
        field quick;
        bool beyond_32 = !arg.text && arg.integer == quorfel::beyond_32_mark;
        bool taken = beyond_32 ? shape<true>(quick, d, arg, scratch, nullptr, 0)
                               : shape<false>(quick, d, arg, scratch, nullptr, 0);
        if (taken && quick.total() + quick_slack <= quorfel::output_limit) {
            char out[quorfel::output_size];
            std::string a(out, (size_t)(store_field(out, quick) - out));
            char buf[quorfel::output_size], careful_scratch[scratch_size];
            sink s(buf, 0);
            field careful;
            shape(careful, d, arg, careful_scratch, s.cursor(), s.room());
            place_field(s, careful);
            std::string b(buf, s.finish());
            if (a != b || quick.ends != careful.ends)
                return "the conversion at byte " + std::to_string(p - format) + ": the quick way gives \"" + a
                    + "\", the careful way \"" + b + "\"";
            // A field with neither padding nor zeros, as the lean way stores
            // a bare %d: the same bytes from the bare writer, at every
            // alignment, and of the decimal digits of a number within 32
            // bits a zero byte after them, which may end the result.
            if (quick.left == 0 && quick.zeros == 0 && quick.right == 0) {
                for (size_t at = 0; at < 8; ++at) {
                    memset(out, '*', sizeof out);
                    char *end = store_field<true>(out + at, quick);
                    std::string bare(out + at, (size_t)(end - (out + at)));
                    if (bare != b || (quick.base == 10 && quick.number >> 32 == 0 && *end != '\0'))
                        return "the conversion at byte " + std::to_string(p - format) + ", stored bare at offset "
                            + std::to_string(at) + ": \"" + bare + "\"" + (*end != '\0' ? " and no zero after it" : "")
                            + ", the careful way \"" + b + "\"";
                }
            }
            // Given its place, as the quick way gives it where the room
            // allows: the same bytes, at every alignment, over whatever the
            // result held there.
            for (size_t at = 0; at < 8; ++at) {
                memset(out, '*', sizeof out);
                field placed;
                bool placed_taken = beyond_32 ? shape<true>(placed, d, arg, scratch, nullptr, 0, out + at)
                                              : shape<false>(placed, d, arg, scratch, nullptr, 0, out + at);
                if (placed_taken && !placed.in_place)
                    break; // stored as above: the quick writer's own field, which may be padded to the limit
                std::string in_place = "(not taken)";
                if (placed_taken)
                    in_place.assign(out + at, (size_t)(store_field(out + at, placed) - (out + at)));
                if (in_place != b)
                    return "the conversion at byte " + std::to_string(p - format) + ", made in its place at offset "
                        + std::to_string(at) + ": \"" + in_place + "\", the careful way \"" + b + "\"";
            }
        }
        if (d.letter == '\0') // the format ended inside the conversion
            break;
        p = next;
    }
    return std::string();
}

} // namespace agreement

#endif
