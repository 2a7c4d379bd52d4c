// The peer built on fmtlib's fmt::format_to_n: each box turns its printf
// format into fmtlib's own format text once, when it is made, together with
// the type its argument is passed as; a message formats through
// fmt::runtime of that text straight into the result, cut at its limit.
#define FMT_HEADER_ONLY
#include "format_parts.h"
#include "ways.h"

#include <fmt/format.h>

#include <vector>

namespace bench {
namespace {

using limited_writer = size_t (*)(char *out, size_t room, const std::string &text, const input &in);

template <class T>
size_t format_n(char *out, size_t room, const std::string &text, T value)
{
    return fmt::format_to_n(out, room, fmt::runtime(text), value).size;
}

size_t take_nothing(char *out, size_t room, const std::string &text, const input &)
{
    return fmt::format_to_n(out, room, fmt::runtime(text)).size;
}
size_t take_int(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, hand::wrapped(in));
}
size_t take_unsigned(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, (uint32_t)hand::wrapped(in));
}
size_t take_long_long(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, wide_integer(in));
}
size_t take_unsigned_long_long(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, (unsigned long long)wide_integer(in));
}
size_t take_char(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, (char)hand::wrapped(in));
}
size_t take_double(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, in.number);
}
size_t take_text(char *out, size_t room, const std::string &text, const input &in)
{
    return format_n(out, room, text, in.text);
}

struct box
{
    std::string text;
    limited_writer write;
};

void put_literal(std::string &to, const std::string &text)
{
    for (char c : text) {
        to += c;
        if (c == '{' || c == '}') to += c;
    }
}

box make_box(const format_case &c)
{
    format_parts s = read_format_parts(c.format);
    box b;
    put_literal(b.text, s.before);
    bool wide = c.type == kind::wide;
    switch (s.letter) {
    case 0: b.write = take_nothing; break;
    case 'd': case 'i': b.write = wide ? take_long_long : take_int; break;
    case 'u': case 'o': case 'x': case 'X': case 'b': case 'B': b.write = wide ? take_unsigned_long_long : take_unsigned; break;
    case 'c': b.write = take_char; break;
    case 's': b.write = take_text; break;
    default: b.write = take_double; break;
    }
    if (s.letter) {
        bool numeric = s.letter != 's' && s.letter != 'c';
        std::string field;
        // fmtlib puts text to the left of its field by default, printf to the right.
        if (s.left) field += '<';
        else if (!numeric && s.width) field += '>';
        if (numeric && s.plus) field += '+';
        else if (numeric && s.space) field += ' ';
        if (s.alternate) field += '#';
        if (numeric && s.zero && !s.left) field += '0';
        if (s.width) field += std::to_string(s.width);
        // fmtlib's default precisions are printf's; it takes none for an
        // integer.
        if (s.precision >= 0 && (is_floating(s.letter) || s.letter == 's')) field += "." + std::to_string(s.precision);
        // A bare {} is fmtlib's quickest field: where the letter is what its
        // argument's type gives anyway, it is left out.
        bool type_default = s.letter == 'd' || s.letter == 'i' || s.letter == 'u' || s.letter == 's';
        if (!field.empty() || !type_default) field += s.letter == 'i' || s.letter == 'u' ? 'd' : s.letter;
        b.text += field.empty() ? "{}" : "{:" + field + "}";
    }
    put_literal(b.text, s.after);
    return b;
}

std::vector<box> boxes; // one a case, in the order of every_case()

} // namespace

void make_fmt_n_boxes()
{
    for (const format_case *c : every_case())
        boxes.push_back(make_box(*c));
}

void add_fmt_n_box(const format_case &c)
{
    boxes.push_back(make_box(c));
}

size_t run_fmt_n(char (&buf)[quorfel::output_size], const format_case &c, const input &in)
{
    const box &b = boxes[c.index];
    size_t n = b.write(buf, quorfel::output_limit, b.text, in);
    n = n < quorfel::output_limit ? n : quorfel::output_limit;
    buf[n] = '\0';
    return n;
}

} // namespace bench
