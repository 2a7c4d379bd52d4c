// One conversion read into one record.  The reader takes what stands
// between a '%' and its letter (position, flags, width, precision, length
// modifier) into a directive, and the letter table says what each letter
// converts.  First in the flow: format() reads each conversion here, then
// quorfel_layout.h shapes its field.
#ifndef QUORFEL_DIRECTIVE_H
#define QUORFEL_DIRECTIVE_H

#include <stddef.h>
#include <stdint.h>

#include "quorfel_inline.h"

namespace quorfel {
namespace detail {

// Widths and precisions saturate here: far beyond anything the buffer can
// show, yet small enough that sums of them cannot overflow.
constexpr uint64_t field_cap = (uint64_t)1 << 62;

enum class kind : uint8_t {
    kept,      // not a conversion ('%' and any unknown letter): the letter itself
    integer,   // d i o u x X b B
    character, // c
    text,      // s
    real,      // e E f F g G a A
};

// What a character may be inside a conversion, before its letter.
enum class part : uint8_t { none, flag, digit, mark /* . * $ */, length };

struct letter_info
{
    kind what;
    uint8_t base;   // of the digits: 2, 8, 10 or 16
    bool is_signed; // d and i
    bool upper;     // the upper-case forms: X B E F G A
    part inner;     // none: the character ends a conversion as its letter
    char exponent;  // of e E g G, the exponent's letter, in the case of the conversion
};

constexpr letter_info describe_letter(unsigned char c)
{
    switch (c) {
    case 'd': case 'i': return {kind::integer, 10, true, false, part::none, 0};
    case 'u': return {kind::integer, 10, false, false, part::none, 0};
    case 'o': return {kind::integer, 8, false, false, part::none, 0};
    case 'x': case 'X': return {kind::integer, 16, false, c == 'X', part::none, 0};
    case 'b': case 'B': return {kind::integer, 2, false, c == 'B', part::none, 0};
    case 'c': return {kind::character, 0, false, false, part::none, 0};
    case 's': return {kind::text, 0, false, false, part::none, 0};
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        return {kind::real, 10, false, c < 'a', part::none, c < 'a' ? 'E' : 'e'};
    case 'a': case 'A': return {kind::real, 16, false, c == 'A', part::none, 0};
    case '-': case '+': case ' ': case '#': case '\'':
        return {kind::kept, 0, false, false, part::flag, 0};
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        return {kind::kept, 0, false, false, part::digit, 0};
    case '.': case '*': case '$': return {kind::kept, 0, false, false, part::mark, 0};
    case 'h': case 'l': case 'j': case 'z': case 't': case 'L': case 'q':
        return {kind::kept, 0, false, false, part::length, 0};
    default: return {kind::kept, 0, false, false, part::none, 0};
    }
}

// The table, and its column of parts again on its own, one byte a
// character, for the reader's quick tests.
struct letter_table
{
    letter_info of[256];
    part inner[256];
    constexpr letter_table() : of(), inner()
    {
        for (unsigned c = 0; c < 256; ++c) {
            of[c] = describe_letter((unsigned char)c);
            inner[c] = of[c].inner;
        }
    }
};

constexpr letter_table letters{};

QUORFEL_ALWAYS_INLINE const letter_info &letter_of(char c) { return letters.of[(unsigned char)c]; }
QUORFEL_ALWAYS_INLINE part part_of(char c) { return letters.inner[(unsigned char)c]; }

struct directive
{
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    bool has_precision = false;
    uint8_t h_count = 0; // the length modifier: h narrows to 16 bits, hh to 8; l j z t L q change nothing
    char letter = '\0';  // '\0' when the format ends inside the conversion
    uint64_t width = 0;
    uint64_t precision = 0;
};

// The letter a record holds: i means the same as d, and is held as d.
QUORFEL_ALWAYS_INLINE char held_letter(char c) { return c == 'i' ? 'd' : c; }

QUORFEL_ALWAYS_INLINE bool is_digit(char c) { return c >= '0' && c <= '9'; }

QUORFEL_ALWAYS_INLINE const char *parse_number(const char *p, uint64_t &n)
{
    // Most widths and precisions have one or two digits.
    unsigned first = (unsigned)(unsigned char)p[0] - '0', second;
    if (first > 9) {
        n = 0;
        return p;
    }
    if ((second = (unsigned)(unsigned char)p[1] - '0') > 9) {
        n = first;
        return p + 1;
    }
    n = first * 10 + second;
    for (p += 2; is_digit(*p); ++p) {
        unsigned d = (unsigned)(*p - '0');
        n = n < field_cap / 10 ? n * 10 + d : field_cap;
    }
    return p;
}

// A position such as 1$ is accepted and means nothing with one argument.
inline const char *skip_position(const char *p)
{
    const char *q = p;
    while (is_digit(*q))
        ++q;
    return q != p && *q == '$' ? q + 1 : p;
}

// Hands `d` with its letter `c` to `use`; the letters of most formats go as
// constants, so that an inlined `use` is specialised to each of them.
template <class Use>
QUORFEL_ALWAYS_INLINE auto hand_over(directive &d, char c, const char *next, Use &&use)
    -> decltype(use(d, next))
{
    switch (c) {
    case 'd': case 'i': d.letter = held_letter(c); return use(d, next);
    case 'x': d.letter = 'x'; return use(d, next);
    case 's': d.letter = 's'; return use(d, next);
    default: d.letter = c; return use(d, next);
    }
}

// Reads the conversion that starts after a '%' at `p`, every part in
// turn, and returns use(record, where the format goes on).  The format may
// end inside the conversion: the record's letter is then '\0' and nothing
// after it is read.  Its letter goes over as read, not as a constant: the
// forms read here are rare, and each constant would add a copy of the
// whole conversion to the caller, which is then laid out worse for every
// format.
template <class Use>
QUORFEL_ALWAYS_INLINE auto read_directive_in_full(const char *p, Use &&use) -> decltype(use(directive(), p))
{
    directive d;
    // Past the flags and the width: a precision alone (.*, or one that a
    // length modifier follows) has neither to read.
    bool past_width = *p == '.';
    if (is_digit(*p)) {
        // A position such as 1$ means nothing with one argument; other
        // digits are the width, unless a zero flag leads them.
        uint64_t n;
        const char *q = parse_number(p, n);
        if (*q == '$') {
            p = q + 1;
        } else if (*p != '0') {
            d.width = n;
            p = q;
            past_width = true;
        }
    }
    if (!past_width) {
        for (;; ++p) {
            switch (*p) {
            case '-': d.minus = true; continue;
            case '+': d.plus = true; continue;
            case ' ': d.space = true; continue;
            case '#': d.hash = true; continue;
            case '0': d.zero = true; continue;
            case '\'': continue; // grouping: the C locale groups nothing
            default: break;
            }
            break;
        }
        // An asterisk would take an argument of its own; there is only
        // one, so it counts as absent.
        if (*p == '*')
            p = skip_position(p + 1);
        else
            p = parse_number(p, d.width);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            p = skip_position(p + 1);
        } else {
            d.has_precision = true;
            p = parse_number(p, d.precision);
        }
    }
    for (; part_of(*p) == part::length; ++p)
        d.h_count += *p == 'h' && d.h_count < 2;
    d.letter = held_letter(*p);
    return use(d, p + 1);
}

// Which of the usual forms a reader tests first: a number's (d, then s),
// a text's (s, then d), or a bare d alone, every other conversion left
// unread, as the value-initialised result says, for a caller that keeps
// to the commonest form and so carries none of the others.
enum class reading { number, text, bare_d_only };

// Reads the conversion that starts after a '%' at `p` as
// read_directive_in_full does, and returns what it would.  The usual forms
// are read first: the bare letters d, s and % (file.%d, %s.wav, 100%%),
// each tested on its own and the likeliest first, where a switch would
// test them in the order of their codes; any other bare letter; then, by
// the first character, a zero-padded width ([#]0N, as in x-%03d or
// %#010x), a precision alone (.N, as in %.2f), a left-justified width
// (-N, as in %-12s, whose s is tested before the letters table) and a
// width with a precision of %e (N.Me, as in %5.1e).  Each exit
// hands over its own record, so that an inlined `use` is specialised to
// what that exit knows.  The other bare letters and the precision's exit
// hand over their letter as read, as the full reading does: they are
// mostly floating ones, which a constant would gain little.  `first` says
// which is likeliest (see `reading`).
template <reading first = reading::number, class Use>
QUORFEL_ALWAYS_INLINE auto read_directive(const char *p, Use &&use) -> decltype(use(directive(), p))
{
    directive d;
    if (first != reading::text && *p == 'd') {
        d.letter = 'd';
        return use(d, p + 1);
    }
    if (first == reading::bare_d_only)
        return decltype(use(d, p))();
    if (*p == 's') {
        d.letter = 's';
        return use(d, p + 1);
    }
    if (first == reading::text && *p == 'd') {
        d.letter = 'd';
        return use(d, p + 1);
    }
    if (*p == '%') {
        d.letter = '%';
        return use(d, p + 1);
    }
    if (part_of(*p) == part::none) {
        d.letter = held_letter(*p);
        return use(d, p + 1);
    }
    switch (*p) {
    case '#': case '0': {
        const char *q = p;
        d.hash = *q == '#';
        q += d.hash;
        if (*q != '0')
            break;
        d.zero = true;
        q = parse_number(q + 1, d.width);
        if (part_of(*q) == part::none)
            return hand_over(d, *q, q + 1, use);
        break;
    }
    case '.': {
        d.has_precision = true;
        const char *q = parse_number(p + 1, d.precision);
        if (part_of(*q) == part::none) {
            d.letter = held_letter(*q);
            return use(d, q + 1);
        }
        break;
    }
    case '-': {
        if (p[1] < '1' || p[1] > '9')
            break;
        d.minus = true;
        const char *q = parse_number(p + 1, d.width);
        if (*q == 's') {
            d.letter = 's';
            return use(d, q + 1);
        }
        if (part_of(*q) == part::none)
            return hand_over(d, *q, q + 1, use);
        break;
    }
    }
    // A width and a precision of %e (%5.1e), after the switch: a case of
    // its own there would make the switch a table, at a cost to the forms
    // above.  Its letter goes as a constant, so that the copy of `use` it
    // adds to the caller is of one conversion alone.
    if (*p >= '1' && *p <= '9') {
        const char *q = parse_number(p, d.width);
        if (*q == '.') {
            d.has_precision = true;
            q = parse_number(q + 1, d.precision);
            if (*q == 'e') {
                d.letter = 'e';
                return use(d, q + 1);
            }
        }
    }
    return read_directive_in_full(p, use);
}

} // namespace detail
} // namespace quorfel

#endif
