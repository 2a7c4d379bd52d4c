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

// How each byte reads inside a conversion, before its letter, in one byte:
// a flag's bit with flag set (the grouping flag ' has no bit: the C locale
// groups nothing), length, or other for the digits 1-9 and . * $; 0 for a
// byte that ends the conversion as its letter.  '0' reads as a flag where
// flags may stand and as a digit after them.
namespace reads {
constexpr uint8_t minus = 1, plus = 2, space = 4, hash = 8, zero = 16, flag = 32, length = 64, other = 128;
}

constexpr uint8_t describe_byte(unsigned char c)
{
    switch (c) {
    case '-': return reads::flag | reads::minus;
    case '+': return reads::flag | reads::plus;
    case ' ': return reads::flag | reads::space;
    case '#': return reads::flag | reads::hash;
    case '0': return reads::flag | reads::zero;
    case '\'': return reads::flag;
    case 'h': case 'l': case 'j': case 'z': case 't': case 'L': case 'q': return reads::length;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '.': case '*': case '$': return reads::other;
    default: return 0;
    }
}

struct letter_info
{
    kind what;
    uint8_t base;   // of the digits: 2, 8, 10 or 16
    bool is_signed; // d and i
    bool upper;     // the upper-case forms: X B E F G A
    char exponent;  // of e E g G, the exponent's letter, in the case of the conversion
};

constexpr letter_info describe_letter(unsigned char c)
{
    switch (c) {
    case 'd': case 'i': return {kind::integer, 10, true, false, 0};
    case 'u': return {kind::integer, 10, false, false, 0};
    case 'o': return {kind::integer, 8, false, false, 0};
    case 'x': case 'X': return {kind::integer, 16, false, c == 'X', 0};
    case 'b': case 'B': return {kind::integer, 2, false, c == 'B', 0};
    case 'c': return {kind::character, 0, false, false, 0};
    case 's': return {kind::text, 0, false, false, 0};
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        return {kind::real, 10, false, c < 'a', c < 'a' ? 'E' : 'e'};
    case 'a': case 'A': return {kind::real, 16, false, c == 'A', 0};
    default: return {kind::kept, 0, false, false, 0};
    }
}

// Both tables, one entry a byte: the reader's classes apart from the
// letters' rows, so that reading a conversion touches one byte a character.
struct letter_table
{
    letter_info of[256];
    uint8_t reads[256];
    constexpr letter_table() : of(), reads()
    {
        for (unsigned c = 0; c < 256; ++c) {
            of[c] = describe_letter((unsigned char)c);
            reads[c] = describe_byte((unsigned char)c);
        }
    }
};

constexpr letter_table letters{};

QUORFEL_ALWAYS_INLINE const letter_info &letter_of(char c) { return letters.of[(unsigned char)c]; }
QUORFEL_ALWAYS_INLINE unsigned reads_as(char c) { return letters.reads[(unsigned char)c]; }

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

// The digits from `p` on read as field_cap at most.  Apart, as only a
// count of more than 18 digits can reach the cap.
inline uint64_t saturated_count(const char *p, const char *end)
{
    uint64_t n = 0;
    for (; p != end; ++p)
        n = n < field_cap / 10 ? n * 10 + (unsigned)(*p - '0') : field_cap;
    return n;
}

// Reads the digits at `p` into `n` (0 if there are none) and returns what
// follows them.  Most counts have one or two digits, read without a loop;
// eighteen cannot reach field_cap, nor wrap, so the loop for longer ones
// adds without a test and only a count of more is read again, saturating.
QUORFEL_ALWAYS_INLINE const char *read_count(const char *p, uint64_t &n)
{
    unsigned first = (unsigned)(unsigned char)p[0] - '0';
    if (first > 9) {
        n = 0;
        return p;
    }
    unsigned second = (unsigned)(unsigned char)p[1] - '0';
    if (second > 9) {
        n = first;
        return p + 1;
    }
    const char *start = p;
    uint64_t v = first * 10 + second;
    for (p += 2; is_digit(*p); ++p)
        v = v * 10 + (unsigned)(*p - '0');
    static_assert(999999999999999999u < field_cap, "18 digits stay below the cap");
    if (QUORFEL_RARELY(p - start > 18))
        v = saturated_count(start, p);
    n = v;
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

// Whether the bytes from `p` to `end` are digits, one at least: a position.
inline bool is_position(const char *p, const char *end)
{
    if (p == end)
        return false;
    for (; p != end; ++p)
        if (!is_digit(*p))
            return false;
    return true;
}

// Which reads a caller takes: any conversion, or a bare d alone, every other
// conversion left unread, as the value-initialised result says, for a caller
// that keeps to the commonest form and so carries none of the others.
// number and text read alike.
enum class reading { number, text, bare_d_only };

// Reads the conversion that starts after a '%' at `p` and returns
// use(record, where the format goes on).  The format may end inside the
// conversion: the record's letter is then '\0' and nothing after it is
// read.  Each byte's class comes from one table, the flags gather as its
// bits, and the record is made from the parts at the end, so that an
// inlined `use` keeps them in registers.
// Hands the record that `parts` makes with the letter `c` to `use`: the
// usual letters go as constants, so that an inlined `use` is specialised to
// each of them.
template <class Parts, class Use>
QUORFEL_ALWAYS_INLINE auto hand_over(char c, const char *next, Parts &&parts, Use &&use) -> decltype(use(directive(), next))
{
    switch (c) {
    case 'd': case 'i': return use(parts('d'), next);
    case 's': return use(parts('s'), next);
    case 'x': return use(parts('x'), next);
    case '%': return use(parts('%'), next);
    default: return use(parts(c), next);
    }
}

template <reading first = reading::number, class Use>
QUORFEL_ALWAYS_INLINE auto read_directive(const char *p, Use &&use) -> decltype(use(directive(), p))
{
    if (first == reading::bare_d_only && *p != 'd')
        return decltype(use(directive(), p))();
    // A letter at once (%d, %s, %%): a record with no other part, made
    // as such, so that `use` is specialised to that too.
    if (reads_as(*p) == 0) {
        auto bare = [](char letter) QUORFEL_INLINE_LAMBDA {
            directive d;
            d.letter = letter;
            return d;
        };
        return hand_over(*p, p + 1, bare, use);
    }
    unsigned flags = 0, h_count = 0;
    bool has_precision = false;
    uint64_t width = 0, precision = 0;
    const char *origin = p;
    unsigned c = reads_as(*p);
    for (;;) {
        for (; c & reads::flag; c = reads_as(*++p))
            flags |= c;
        // An asterisk would take an argument of its own; there is only
        // one, so it counts as absent.
        if (QUORFEL_RARELY(*p == '*'))
            p = skip_position(p + 1);
        else
            p = read_count(p, width);
        // Digits alone and a '$' at the start are a position, which means
        // nothing with one argument: what follows reads afresh.
        if (QUORFEL_RARELY(*p == '$') && is_position(origin, p)) {
            flags = 0;
            width = 0;
            c = reads_as(*++p);
            continue;
        }
        break;
    }
    // Most conversions end at their width: a letter's class is 0.
    if (reads_as(*p) != 0) {
        if (*p == '.') {
            ++p;
            if (QUORFEL_RARELY(*p == '*')) {
                p = skip_position(p + 1);
            } else {
                has_precision = true;
                p = read_count(p, precision);
            }
        }
        for (; reads_as(*p) & reads::length; ++p)
            h_count += *p == 'h' && h_count < 2;
    }
    auto parts = [&](char letter) QUORFEL_INLINE_LAMBDA {
        directive d;
        d.minus = flags & reads::minus;
        d.plus = flags & reads::plus;
        d.space = flags & reads::space;
        d.hash = flags & reads::hash;
        d.zero = flags & reads::zero;
        d.has_precision = has_precision;
        d.h_count = (uint8_t)h_count;
        d.letter = letter;
        d.width = width;
        d.precision = precision;
        return d;
    };
    return hand_over(*p, p + 1, parts, use);
}

} // namespace detail
} // namespace quorfel

#endif
