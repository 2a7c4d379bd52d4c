// The peer built on the C++ library's std::to_chars: the digits come from
// to_chars (an integer of the argument's width; a floating value with a
// precision and fixed, scientific, general or hex), and what printf adds
// around them (the sign, '#', the width and its padding) is done here by
// hand.  Each box works out, when it is made, what its conversion takes and
// which writer and to_chars form it uses, so a message pays for neither; a
// field without flags or width has a writer that puts to_chars' text
// straight into the result.
#include "format_parts.h"
#include "ways.h"

#include <charconv>
#include <math.h>
#include <vector>

namespace bench {
namespace {

struct box;
using field_writer = char *(*)(char *p, char *end, const box &, const input &);

// A text with room to read a short run's whole width past its end.
struct padded_text
{
    const char *data;
    size_t size;
};

struct box
{
    format_parts parts;
    padded_text before, after;
    field_writer write = nullptr; // null: the format holds no conversion
    std::chars_format form = std::chars_format::general;
    int precision = -1; // what to_chars is given; -1 for the shortest
    bool upper = false;
};

// Most fields' copies and fills are a few bytes: where the source and the
// result have room, a copy or fill of a constant short run goes as a store
// or two instead of a call into the C library.
constexpr size_t short_run = 16;

char *put(char *p, char *end, const char *s, size_t n)
{
    n = n < (size_t)(end - p) ? n : (size_t)(end - p);
    if (n) memcpy(p, s, n);
    return p + n;
}

// s has short_run bytes to read past its n.
char *put_padded(char *p, char *end, const char *s, size_t n)
{
    if (n <= short_run && end - p >= (ptrdiff_t)short_run) {
        memcpy(p, s, short_run);
        return p + n;
    }
    return put(p, end, s, n);
}

char *fill(char *p, char *end, char c, size_t n)
{
    if (n <= short_run && end - p >= (ptrdiff_t)short_run) {
        memset(p, c, short_run);
        return p + n;
    }
    n = n < (size_t)(end - p) ? n : (size_t)(end - p);
    memset(p, c, n);
    return p + n;
}

padded_text make_padded(const std::string &s)
{
    char *data = new char[s.size() + short_run](); // kept as long as the boxes
    memcpy(data, s.data(), s.size());
    return padded_text{data, s.size()};
}

void to_upper(char *p, char *end)
{
    for (; p < end; ++p)
        if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
}

// The longest text to_chars is asked for: %.1100f of the largest double.
constexpr size_t scratch_size = 1536;

// One field before its padding: the sign or 0x, the zeros a precision or
// '#' asks for, and the digits or text.
struct parts
{
    char head[3]; // a sign and 0x
    size_t head_size = 0;
    size_t zeros = 0;
    const char *body;
    size_t body_size;
    bool numeric = true;
    bool body_padded = true; // in the scratch, which has room past it
};

void put_sign(parts &f, const box &b, bool negative)
{
    if (negative) f.head[f.head_size++] = '-';
    else if (b.parts.plus) f.head[f.head_size++] = '+';
    else if (b.parts.space) f.head[f.head_size++] = ' ';
}

// The argument of an integer conversion, and its pattern as u, o, x and X
// read it: an int's in 32 bits, a wider integer's in 64.
template <bool wide>
struct integer_type
{
    using type = int32_t;
    using pattern = uint32_t;
    static type of(const input &in) { return hand::wrapped(in); }
};

template <>
struct integer_type<true>
{
    using type = long long;
    using pattern = unsigned long long;
    static type of(const input &in) { return wide_integer(in); }
};

// The digits of an integer's magnitude, then the zeros its precision asks
// for; precision 0 writes nothing for 0.
template <int base, class Unsigned>
void put_magnitude(parts &f, char *scratch, const box &b, Unsigned u)
{
    char *end = std::to_chars(scratch, scratch + scratch_size, u, base).ptr;
    if (b.upper) to_upper(scratch, end);
    f.body = scratch;
    f.body_size = (size_t)(end - scratch);
    if (b.parts.precision == 0 && u == 0) f.body_size = 0;
    if (b.parts.precision > 0 && (size_t)b.parts.precision > f.body_size) f.zeros = (size_t)b.parts.precision - f.body_size;
}

template <bool wide>
struct signed_decimal
{
    static void write(parts &f, char *scratch, const box &b, const input &in)
    {
        using integer = integer_type<wide>;
        typename integer::type v = integer::of(in);
        typename integer::pattern u = (typename integer::pattern)v;
        put_sign(f, b, v < 0);
        put_magnitude<10>(f, scratch, b, v < 0 ? 0 - u : u);
    }
};

template <bool wide, int base>
struct unsigned_integer
{
    static void write(parts &f, char *scratch, const box &b, const input &in)
    {
        auto u = (typename integer_type<wide>::pattern)integer_type<wide>::of(in);
        put_magnitude<base>(f, scratch, b, u);
        if (base == 8 && b.parts.alternate && f.zeros == 0 && (f.body_size == 0 || f.body[0] != '0')) f.zeros = 1;
        if ((base == 16 || base == 2) && b.parts.alternate && u != 0) {
            f.head[0] = '0';
            f.head[1] = base == 2 ? (b.upper ? 'B' : 'b') : b.upper ? 'X' : 'x';
            f.head_size = 2;
        }
    }
};

struct character
{
    static void write(parts &f, char *scratch, const box &, const input &in)
    {
        scratch[0] = (char)hand::wrapped(in);
        f.body = scratch;
        f.body_size = 1;
        f.numeric = false;
    }
};

struct text
{
    static void write(parts &f, char *, const box &b, const input &in)
    {
        f.body = in.text;
        f.body_size = b.parts.precision < 0 ? strlen(in.text) : strnlen(in.text, (size_t)b.parts.precision);
        f.numeric = false;
        f.body_padded = false;
    }
};

char *real_digits(char *p, char *end, const box &b, double magnitude, std::to_chars_result &r)
{
    r = b.precision < 0 ? std::to_chars(p, end, magnitude, b.form) : std::to_chars(p, end, magnitude, b.form, b.precision);
    return r.ptr;
}

struct real
{
    static void write(parts &f, char *scratch, const box &b, const input &in)
    {
        double v = in.number;
        bool finite = isfinite(v);
        put_sign(f, b, signbit(v));
        if (b.form == std::chars_format::hex && finite) {
            f.head[f.head_size++] = '0';
            f.head[f.head_size++] = b.upper ? 'X' : 'x';
        }
        std::to_chars_result r;
        char *p = real_digits(scratch, scratch + scratch_size, b, fabs(v), r);
        // '#' keeps the point when no digit follows it.
        if (b.parts.alternate && b.parts.precision == 0 && finite && b.form != std::chars_format::general) {
            char *mark = p;
            if (b.form != std::chars_format::fixed)
                mark = (char *)memchr(scratch, b.form == std::chars_format::hex ? 'p' : 'e', (size_t)(p - scratch));
            memmove(mark + 1, mark, (size_t)(p - mark));
            *mark = '.';
            ++p;
        }
        if (b.upper) to_upper(scratch, p);
        f.body = scratch;
        f.body_size = (size_t)(p - scratch);
        f.numeric = finite;
    }
};

// Any field: its parts, then the width's padding around them.
template <class Conversion>
char *padded(char *p, char *end, const box &b, const input &in)
{
    char scratch[scratch_size + short_run];
    parts f;
    Conversion::write(f, scratch, b, in);
    size_t size = f.head_size + f.zeros + f.body_size;
    size_t pad = b.parts.width > size ? b.parts.width - size : 0;
    bool zero_pad = b.parts.zero && !b.parts.left && f.numeric && (b.parts.precision < 0 || is_floating(b.parts.letter));
    if (!b.parts.left && !zero_pad) p = fill(p, end, ' ', pad);
    for (size_t i = 0; i < f.head_size && p < end; ++i)
        *p++ = f.head[i];
    p = fill(p, end, '0', f.zeros + (zero_pad ? pad : 0));
    p = f.body_padded ? put_padded(p, end, f.body, f.body_size) : put(p, end, f.body, f.body_size);
    if (b.parts.left) p = fill(p, end, ' ', pad);
    return p;
}

// A field without flags, width or (for an integer) precision, with room
// for the longest integer: the digits go straight into the result.
constexpr ptrdiff_t integer_room = 24;

template <bool wide>
char *bare_signed(char *p, char *end, const box &b, const input &in)
{
    if (end - p < integer_room) return padded<signed_decimal<wide>>(p, end, b, in);
    using integer = integer_type<wide>;
    typename integer::type v = integer::of(in);
    typename integer::pattern u = (typename integer::pattern)v;
    if (v < 0) *p++ = '-';
    return std::to_chars(p, end, v < 0 ? 0 - u : u).ptr;
}

template <bool wide, int base>
char *bare_unsigned(char *p, char *end, const box &b, const input &in)
{
    if (end - p < integer_room) return padded<unsigned_integer<wide, base>>(p, end, b, in);
    char *digits = p;
    p = std::to_chars(p, end, (typename integer_type<wide>::pattern)integer_type<wide>::of(in), base).ptr;
    if (b.upper) to_upper(digits, p);
    return p;
}

char *bare_text(char *p, char *end, const box &, const input &in)
{
    return put(p, end, in.text, strlen(in.text));
}

// Straight into the result where the text fits, through the scratch (and
// cut) where it does not.
char *bare_real(char *p, char *end, const box &b, const input &in)
{
    char *start = p;
    double v = in.number;
    if (p < end && signbit(v)) *p++ = '-';
    if (b.form == std::chars_format::hex && isfinite(v) && end - p >= 2) {
        *p++ = '0';
        *p++ = b.upper ? 'X' : 'x';
    }
    std::to_chars_result r;
    char *digits = p;
    p = real_digits(p, end, b, fabs(v), r);
    if (r.ec != std::errc()) return padded<real>(start, end, b, in);
    if (b.upper) to_upper(digits, p);
    return p;
}

// Whether the text of any double at the box's precision fits in the result
// after the literal before it: the largest has 309 digits before the point.
bool fits_any_double(const box &b, const format_parts &s)
{
    return (size_t)(b.precision < 0 ? 0 : b.precision) + 320 <= quorfel::output_limit - s.before.size();
}

template <bool wide>
field_writer integer_writer(char letter, bool bare)
{
    switch (letter) {
    case 'u': return bare ? bare_unsigned<wide, 10> : padded<unsigned_integer<wide, 10>>;
    case 'o': return bare ? bare_unsigned<wide, 8> : padded<unsigned_integer<wide, 8>>;
    case 'x': case 'X': return bare ? bare_unsigned<wide, 16> : padded<unsigned_integer<wide, 16>>;
    case 'b': case 'B': return bare ? bare_unsigned<wide, 2> : padded<unsigned_integer<wide, 2>>;
    default: return bare ? bare_signed<wide> : padded<signed_decimal<wide>>;
    }
}

box make_box(const format_case &c)
{
    box b;
    b.parts = read_format_parts(c.format);
    const format_parts &s = b.parts;
    b.before = make_padded(s.before);
    b.after = make_padded(s.after);
    char letter = s.letter;
    b.upper = letter >= 'A' && letter <= 'Z';
    bool plain = !s.left && !s.plus && !s.space && !s.alternate && !s.zero && s.width == 0;
    switch (letter) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'b': case 'B':
        b.write = c.type == kind::wide ? integer_writer<true>(letter, plain && s.precision < 0)
                                       : integer_writer<false>(letter, plain && s.precision < 0);
        break;
    case 'c': b.write = padded<character>; break;
    case 's': b.write = plain && s.precision < 0 ? bare_text : padded<text>; break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        b.form = letter == 'f' || letter == 'F' ? std::chars_format::fixed
               : letter == 'e' || letter == 'E' ? std::chars_format::scientific
               : letter == 'g' || letter == 'G' ? std::chars_format::general
                                                : std::chars_format::hex;
        // printf's default precision is 6 but for %a, whose default is every
        // digit, to_chars' shortest form of a hex value.
        b.precision = s.precision >= 0 ? s.precision : b.form == std::chars_format::hex ? -1 : 6;
        b.write = plain && fits_any_double(b, s) ? bare_real : padded<real>;
        break;
    default: break;
    }
    return b;
}

std::vector<box> boxes; // one a case, in the order of every_case()

} // namespace

void make_to_chars_boxes()
{
    for (const format_case *c : every_case())
        boxes.push_back(make_box(*c));
}

void add_to_chars_box(const format_case &c)
{
    boxes.push_back(make_box(c));
}

size_t run_to_chars(char (&buf)[quorfel::output_size], const format_case &c, const input &in)
{
    const box &b = boxes[c.index];
    char *p = buf, *end = buf + quorfel::output_limit;
    p = put_padded(p, end, b.before.data, b.before.size);
    if (b.write) p = b.write(p, end, b, in);
    p = put_padded(p, end, b.after.data, b.after.size);
    *p = '\0';
    return (size_t)(p - buf);
}

} // namespace bench
