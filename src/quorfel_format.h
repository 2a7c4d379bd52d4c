// The formatter: one printf-style format applied to one argument, a number or
// a text, into a fixed buffer of output_size bytes.
//
// Every format text has a defined result, because formats come from patch
// files that people share.  All output goes through one bounded sink, so the
// 999-byte limit and the zero byte that ends a result are handled in one place,
// and no width or precision can make the work grow past what the buffer shows.
#ifndef QUORFEL_FORMAT_H
#define QUORFEL_FORMAT_H

#include <locale.h>
#include <math.h>
#if defined(__unix__) || defined(__APPLE__)
#include <langinfo.h>
#endif
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorfel_digits.h"
#include "quorfel_float.h"

namespace quorfel {

// Room for 999 characters and the terminating zero.
constexpr size_t output_size = 1000;
constexpr size_t output_limit = output_size - 1;

// A number arrives with both forms: the wrapped integer for the integer and
// text conversions, the value as it came for the floating ones.
struct argument
{
    const char *text; // a symbol's text; null for a number
    int32_t integer;
    double real;
};

// Truncate toward zero to 64 bits and keep the low 32; NaN, infinities and
// magnitudes of 2^63 or more give 0.  Written so that no input is undefined.
inline int32_t integer_from_float(double v)
{
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0))
        return 0;
    uint32_t low = (uint32_t)(uint64_t)(int64_t)v;
    return low <= 0x7fffffffu ? (int32_t)low : (int32_t)(low - 0x80000000u) - 0x7fffffff - 1;
}

inline argument number_argument(double value)
{
    return argument{nullptr, integer_from_float(value), value};
}

inline argument integer_argument(int32_t value)
{
    return argument{nullptr, value, (double)value};
}

inline argument text_argument(const char *text)
{
    return argument{text ? text : "", 0, 0.0};
}

namespace detail {

// Fields and runs are mostly a few bytes long, too short to be worth a
// call to the C library: two overlapping fixed-size moves cover them.
inline void copy_bytes(char *to, const char *from, size_t n)
{
    if (n > 16) {
        memcpy(to, from, n);
    } else if (n >= 8) {
        memcpy(to, from, 8);
        memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        memcpy(to, from, 4);
        memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

inline void set_bytes(char *to, char c, size_t n)
{
    if (n > 16) {
        memset(to, c, n);
        return;
    }
    uint64_t pattern = (uint64_t)(unsigned char)c * 0x0101010101010101u;
    if (n >= 8) {
        memcpy(to, &pattern, 8);
        memcpy(to + n - 8, &pattern, 8);
    } else if (n >= 4) {
        memcpy(to, &pattern, 4);
        memcpy(to + n - 4, &pattern, 4);
    } else if (n > 0) {
        to[0] = c;
        to[n / 2] = c;
        to[n - 1] = c;
    }
}

// Copies format text up to its next '%' or its end, at most n bytes, one
// at a time so that nothing past the terminating zero is read; moves both
// pointers past what it copied.
inline void copy_run(char *&to, const char *&p, size_t n)
{
    size_t i = 0;
    for (; i < n; ++i) {
        unsigned char c = (unsigned char)p[i];
        // Both bytes that end a run sort at or below '%', most text above.
        if (c <= '%' && (c == '%' || c == '\0'))
            break;
        to[i] = (char)c;
    }
    to += i;
    p += i;
}

// The one place where output is bounded.  Bytes past the limit are dropped,
// the first zero byte ends the text, and once either happens nothing more
// can change the result, so the caller may stop.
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
        overflow((unsigned char)s[r]);
    }

    // Copies format text up to its next '%' or its end and returns where it
    // stopped.  Runs between conversions are mostly short, so they go byte by
    // byte; a longer run is measured once and copied whole.
    const char *put_literal(const char *p)
    {
        if (stopped_)
            return p;
        char *at = buf_ + len_;
        size_t r = room();
        size_t n = r < short_run ? r : short_run;
        char *end = at;
        copy_run(end, p, n);
        size_t i = (size_t)(end - at);
        len_ += i;
        if (i < n || *p == '%' || *p == '\0')
            return p;
        if (n == r) {
            overflow((unsigned char)*p);
            return p;
        }
        const char *percent = strchr(p, '%');
        size_t rest = percent ? (size_t)(percent - p) : strlen(p);
        put(p, rest);
        return p + rest;
    }

    // Claims n bytes at the cursor for the caller to fill, or gives null
    // when fewer are left; the caller then hands its bytes to put(), which
    // cuts them.
    char *claim(size_t n)
    {
        if (stopped_ || n > room())
            return nullptr;
        char *at = buf_ + len_;
        len_ += n;
        return at;
    }

    void put_char(char c)
    {
        if (stopped_)
            return;
        if (c == '\0')
            stopped_ = true;
        else if (len_ < output_limit)
            buf_[len_++] = c;
        else
            overflow((unsigned char)c);
    }

    void fill(char c, uint64_t n)
    {
        if (stopped_ || n == 0)
            return;
        size_t r = room();
        if (n <= r) {
            set_bytes(buf_ + len_, c, (size_t)n);
            len_ += (size_t)n;
            return;
        }
        memset(buf_ + len_, c, r);
        len_ += r;
        overflow((unsigned char)c);
    }

    // Takes in text already written at cursor(): `written` bytes are there,
    // `total` is what the field would hold without the limit.  Only ASCII
    // reaches here, so the dropped byte never splits a character.
    void commit(size_t written, uint64_t total)
    {
        len_ += written;
        if (total > written)
            overflow('0');
    }

    // Ends the text; a cut that would split a UTF-8 character drops it whole.
    size_t finish()
    {
        if (dropped_continuation_) {
            for (size_t back = 1; back <= 3 && back <= len_; ++back) {
                unsigned char b = (unsigned char)buf_[len_ - back];
                if ((b & 0xc0) == 0x80)
                    continue;
                size_t need = b >= 0xf8 ? 0 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
                if (need > back)
                    len_ -= back;
                break;
            }
        }
        buf_[len_] = '\0';
        return len_;
    }

    // Runs of format text up to this long are copied byte by byte.
    static constexpr size_t short_run = 16;

private:
    void overflow(unsigned char first_dropped)
    {
        stopped_ = true;
        dropped_continuation_ = (first_dropped & 0xc0) == 0x80;
    }

    char *buf_;
    size_t len_ = 0;
    bool stopped_ = false;
    bool dropped_continuation_ = false;
};

// Widths and precisions saturate here: far beyond anything the buffer can
// show, yet small enough that sums of them cannot overflow.
constexpr uint64_t field_cap = (uint64_t)1 << 62;

// Precision handed to the C library for floating conversions: more digits
// than any visible field needs, and well below where it starts to allocate.
constexpr uint64_t float_precision_cap = 1100;

struct directive
{
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    bool has_precision = false;
    int h_count = 0;
    uint64_t width = 0;
    uint64_t precision = 0;
};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline const char *parse_number(const char *p, uint64_t &n)
{
    n = 0;
    for (; is_digit(*p); ++p) {
        unsigned d = (unsigned)(*p - '0');
        n = n <= (field_cap - d) / 10 ? n * 10 + d : field_cap;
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

inline char *write_signed_decimal(char *end, int32_t v)
{
    uint32_t magnitude = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
    char *first = write_decimal(end, magnitude);
    if (v < 0)
        *--first = '-';
    return first;
}

inline void put_signed_decimal(sink &out, int32_t v)
{
    uint32_t magnitude = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
    size_t length = decimal_length(magnitude) + (v < 0 ? 1 : 0);
    if (char *at = out.claim(length)) {
        char *first = write_decimal(at + length, magnitude);
        if (v < 0)
            first[-1] = '-';
        return;
    }
    char digits[digits_size];
    char *first = write_signed_decimal(digits + digits_size, v);
    out.put(first, (size_t)(digits + digits_size - first));
}

inline void pad_left(sink &out, const directive &d, uint64_t length, char fill)
{
    if (!d.minus && d.width > length)
        out.fill(fill, d.width - length);
}

inline void pad_right(sink &out, const directive &d, uint64_t length)
{
    if (d.minus && d.width > length)
        out.fill(' ', d.width - length);
}

inline char text_fill(const directive &d) { return d.zero && !d.minus ? '0' : ' '; }

inline void convert_text(sink &out, const directive &d, const char *text)
{
    // Scanning further than the larger of width and buffer cannot change
    // the result, so a long symbol costs no more than it can show.
    uint64_t limit = d.width > output_size ? d.width : output_size;
    if (d.has_precision && d.precision < limit)
        limit = d.precision;
    size_t n = strnlen(text, limit < (uint64_t)SIZE_MAX ? (size_t)limit : SIZE_MAX);
    pad_left(out, d, n, text_fill(d));
    out.put(text, n);
    pad_right(out, d, n);
}

inline void convert_char(sink &out, const directive &d, int32_t v)
{
    pad_left(out, d, 1, text_fill(d));
    out.put_char((char)(unsigned char)v);
    pad_right(out, d, 1);
}

// Sign-extends or zero-extends the low `bits` bits, as hh and h narrow.
inline uint32_t narrow(uint32_t u, int h_count, bool is_signed)
{
    if (h_count == 0)
        return u;
    uint32_t width_mask = h_count == 1 ? 0xffffu : 0xffu;
    uint32_t sign_bit = width_mask ^ (width_mask >> 1);
    u &= width_mask;
    return is_signed ? (u ^ sign_bit) - sign_bit : u;
}

inline void convert_integer(sink &out, const directive &d, char conv, int32_t value)
{
    bool is_signed = conv == 'd' || conv == 'i';
    uint32_t u = narrow((uint32_t)value, d.h_count, is_signed);

    char sign = 0;
    if (is_signed) {
        if (u & 0x80000000u) {
            sign = '-';
            u = 0u - u;
        } else if (d.plus) {
            sign = '+';
        } else if (d.space) {
            sign = ' ';
        }
    }

    // An explicit zero precision prints no digits for zero.
    unsigned shift = conv == 'o' ? 3 : conv == 'x' || conv == 'X' ? 4 : conv == 'b' || conv == 'B' ? 1 : 0;
    uint64_t ndigits = 0;
    if (!(u == 0 && d.has_precision && d.precision == 0))
        ndigits = shift ? power_of_two_length(u, shift) : decimal_length(u);
    uint64_t zeros = d.has_precision && d.precision > ndigits ? d.precision - ndigits : 0;

    const char *prefix = "";
    size_t prefix_len = 0;
    if (d.hash) {
        if (conv == 'o') {
            // The alternate form makes the first digit a zero.
            if (zeros == 0 && (ndigits == 0 || u != 0))
                zeros = 1;
        } else if (u != 0 && conv != 'u' && !is_signed) {
            static const char prefixes[] = "0x0X0b0B";
            prefix = prefixes + (conv == 'x' ? 0 : conv == 'X' ? 2 : conv == 'b' ? 4 : 6);
            prefix_len = 2;
        }
    }

    uint64_t length = (sign ? 1 : 0) + prefix_len + zeros + ndigits;
    bool zero_pad = d.zero && !d.minus && !d.has_precision;
    if (!zero_pad)
        pad_left(out, d, length, ' ');
    if (sign)
        out.put_char(sign);
    out.put(prefix, prefix_len);
    if (zero_pad && d.width > length)
        out.fill('0', d.width - length);
    out.fill('0', zeros);
    if (ndigits != 0) {
        // Digits go straight into the result when they fit, the usual case;
        // near the limit they are made aside and cut by the sink.
        char digits[digits_size];
        char *at = out.claim((size_t)ndigits);
        char *end = (at ? at : digits) + ndigits;
        if (shift)
            write_power_of_two(end, u, shift, conv == 'X');
        else
            write_decimal(end, u);
        if (!at)
            out.put(digits, (size_t)ndigits);
    }
    pad_right(out, d, length);
}

// Longest text the C library makes for one floating conversion here: the
// integer digits of the largest double, the capped precision, sign, point
// (up to a multibyte one) and exponent.
constexpr size_t float_text_size = 1536;

inline bool decimal_point_is_dot(const char *point)
{
    return !point || !*point || (point[0] == '.' && point[1] == '\0');
}

// A locale whose decimal point is not '.' (rare: a host may set one) renders
// into scratch first, so that the dot that replaces a longer point still
// leaves the field exactly as long as it is meant to be.  Kept out of line so
// the usual path keeps its small stack.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline size_t render_with_foreign_point(char *at, size_t room, const char *spec, double value,
                                        const char *point, uint64_t &length)
{
    char scratch[float_text_size];
    int produced = snprintf(scratch, sizeof scratch, spec, value);
    if (produced <= 0) {
        length = 0;
        return 0;
    }
    size_t n = (size_t)produced < sizeof scratch ? (size_t)produced : sizeof scratch - 1;
    size_t plen = strlen(point);
    length = (uint64_t)produced;
    for (size_t i = 0; i + plen <= n; ++i) {
        if (memcmp(scratch + i, point, plen) == 0) {
            scratch[i] = '.';
            memmove(scratch + i + 1, scratch + i + plen, n - i - plen);
            n -= plen - 1;
            length -= plen - 1;
            break;
        }
    }
    size_t written = n < room ? n : room;
    memcpy(at, scratch, written);
    return written;
}

// The C library's text for one floating conversion, as render_float gives
// it.  Kept out of line, so that the exact conversion's usual path does not
// carry its frame.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline size_t render_with_c_library(char *at, size_t room, const directive &d, char conv, double value,
                                    uint64_t &length)
{
    // The C library gets only a conversion built here from what was parsed:
    // no width (padding is ours, so it can be bounded) and a capped precision.
    char spec[24];
    char *s = spec;
    *s++ = '%';
    if (d.plus)
        *s++ = '+';
    if (d.space)
        *s++ = ' ';
    if (d.hash)
        *s++ = '#';
    if (d.has_precision) {
        uint64_t prec = d.precision < float_precision_cap ? d.precision : float_precision_cap;
        *s++ = '.';
        char digits[digits_size];
        char *end = digits + digits_size;
        char *first = write_decimal(end, (uint32_t)prec);
        memcpy(s, first, (size_t)(end - first));
        s += end - first;
    }
    *s++ = conv;
    *s = '\0';

#if defined(__unix__) || defined(__APPLE__)
    // The same text as localeconv()'s, without filling in all of its fields.
    const char *point = nl_langinfo(RADIXCHAR);
#else
    const char *point = localeconv()->decimal_point;
#endif
    if (!decimal_point_is_dot(point))
        return render_with_foreign_point(at, room, spec, value, point, length);
    // snprintf rather than strfromd: the module then needs nothing newer of
    // glibc than its oldest supported release, and only the rare values the
    // exact conversion declines come this way.
    int produced = snprintf(at, room + 1, spec, value);
    length = produced > 0 ? (uint64_t)produced : 0;
    return length < room ? (size_t)length : room;
}

// Writes the text of one floating conversion at `at`, at most `room` bytes,
// with '.' as the decimal point; `length` gets the whole text's length.
inline size_t render_float(char *at, size_t room, const directive &d, char conv, double value,
                           uint64_t &length)
{
    // The exact conversion first: it needs no locale, since its point is
    // always '.'.  It writes in place, so the last few bytes before the
    // limit, where it might not fit, are left to the C library.
    if (room >= exact_float_size) {
        if (size_t n = exact_float(at, value, conv, d.plus ? '+' : d.space ? ' ' : 0, d.hash,
                                   d.has_precision ? d.precision : 6)) {
            length = n;
            return n;
        }
    }
    return render_with_c_library(at, room, d, conv, value, length);
}

inline void convert_float(sink &out, const directive &d, char conv, double value)
{
    if (out.stopped())
        return;
    char *at = out.cursor();
    size_t room = out.room();
    uint64_t length;
    size_t written = render_float(at, room, d, conv, value, length);
    // Past the capped precision a double has only zeros left, and they lie
    // beyond the limit; %g drops them unless '#' keeps them.  They still
    // count in the length that the padding in front is measured against.
    if (d.has_precision && d.precision > float_precision_cap && isfinite(value)
        && (d.hash || (conv != 'g' && conv != 'G')))
        length += d.precision - float_precision_cap;

    uint64_t pad = d.width > length ? d.width - length : 0;
    if (pad == 0 || d.minus) {
        out.commit(written, length);
        pad_right(out, d, length);
        return;
    }
    // Right-justified: move the text right by the padding.  Zeros go after
    // the sign and the 0x of %a; infinities and NaN are padded with spaces.
    size_t head = 0;
    char fill = ' ';
    if (d.zero && isfinite(value)) {
        fill = '0';
        if (written > 0 && (at[0] == '-' || at[0] == '+' || at[0] == ' '))
            head = 1;
        if ((conv == 'a' || conv == 'A') && written >= head + 2)
            head += 2;
    }
    if (head + pad < room) {
        size_t keep = written - head;
        size_t space = room - head - (size_t)pad;
        memmove(at + head + pad, at + head, keep < space ? keep : space);
    }
    uint64_t gap = room - head < pad ? room - head : pad;
    memset(at + head, fill, (size_t)gap);
    uint64_t total = length + pad;
    out.commit(total < room ? (size_t)total : room, total);
}

// Writes one conversion of a number: its integer, its character, the value
// as it arrived, or for %s the decimal text of its integer.
inline void convert_number(sink &out, const directive &d, char conv, const argument &arg)
{
    switch (conv) {
    case 'c':
        convert_char(out, d, arg.integer);
        break;
    case 's': {
        char digits[digits_size + 1];
        digits[digits_size] = '\0';
        convert_text(out, d, write_signed_decimal(digits + digits_size, arg.integer));
        break;
    }
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        convert_float(out, d, conv, arg.real);
        break;
    default:
        convert_integer(out, d, conv, arg.integer);
        break;
    }
}

// Parses one conversion after its '%' and writes its result; returns where
// the format goes on, or null when the format ends inside the conversion.
inline const char *convert(sink &out, const char *p, const argument &arg)
{
    // The usual conversions come bare, as in file.%d or %s.wav: with no
    // flag, width or precision they are written straight away.
    switch (*p) {
    case '%':
        out.put_char('%');
        return p + 1;
    case 'd': case 'i': case 's':
        if (arg.text)
            out.put(arg.text, strnlen(arg.text, output_size));
        else
            put_signed_decimal(out, arg.integer);
        return p + 1;
    default:
        break;
    }

    directive d;
    p = skip_position(p);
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
    // An asterisk would take an argument of its own; there is only one, so
    // it counts as absent.
    if (*p == '*')
        p = skip_position(p + 1);
    else
        p = parse_number(p, d.width);
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            p = skip_position(p + 1);
        } else {
            d.has_precision = true;
            p = parse_number(p, d.precision);
        }
    }
    for (;; ++p) {
        switch (*p) {
        case 'h': ++d.h_count; continue;
        case 'l': case 'j': case 'z': case 't': case 'L': case 'q': continue;
        default: break;
        }
        break;
    }

    char conv = *p;
    switch (conv) {
    case '\0':
        return nullptr;
    case '%':
        out.put_char('%');
        break;
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'b': case 'B':
    case 'c': case 's':
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        // A text takes every conversion as %s would.
        if (arg.text)
            convert_text(out, d, arg.text);
        else
            convert_number(out, d, conv, arg);
        break;
    default:
        // Not a conversion: the character itself is kept.
        out.put_char(conv);
        break;
    }
    return p + 1;
}

// How far past its width a common conversion may store: 16 bytes of text,
// then padding of at least 16 bytes, so that a narrow field pads in one store.
constexpr size_t widest_common = 32;

// Writes one conversion of the common kinds straight into the result: flags
// among '-', '0' and '#', a width below 100, no precision, position or
// length, and d, i, u, x, X, or s for a text; the same text as the bounded
// way gives.  `p` is at the '%'.  Returns the end of what it wrote and moves
// `p` past the conversion; returns null, having written nothing, for any
// other kind or when the `room` left might not hold the result.  Bytes past
// the field may change.
inline char *write_common(char *o, size_t room, const char *&p, const argument &arg)
{
    // The three flags sort at or below '0', and so does little else.
    const char *q = p + 1;
    bool minus = false, zero = false, hash = false;
    for (char c; (c = *q) <= '0'; ++q) {
        if (c == '0')
            zero = true;
        else if (c == '-')
            minus = true;
        else if (c == '#')
            hash = true;
        else
            break;
    }
    zero = zero && !minus;
    size_t width = 0;
    if (is_digit(*q)) {
        width = (size_t)(*q++ - '0');
        if (is_digit(*q))
            width = width * 10 + (size_t)(*q++ - '0');
    }
    char conv = *q;
    // The conversion letters as bits by distance from 'X'; a number as %s is
    // rare enough to leave to the bounded way.
    unsigned k = (unsigned)(unsigned char)conv - 'X';
    if (k > 32 || !(0x128021001ull >> k & 1) || width + widest_common > room || (conv == 's' && !arg.text))
        return nullptr;

    // Padding goes down in whole stores, under the contents or after them
    // when left justified; texts of up to 16 bytes and numbers have their
    // length known before any byte is written.
    char fill = zero ? '0' : ' ';
    size_t length = 0, field, pad = width < 16 ? 16 : width;
    if (const char *text = arg.text) {
        while (length < 16 && text[length] != '\0')
            ++length;
        if (text[length] != '\0')
            return nullptr; // longer texts are rare enough for the bounded way
        field = width > length ? width : length;
        set_bytes(minus ? o + length : o, fill, pad);
        // The zero flag fills text with zeros too.
        copy_bytes(minus ? o : o + field - length, text, length);
        p = q + 1;
        return o + field;
    }
    // Sign or 0x at the field's start, or just before the digits when spaces
    // pad in front; the digits end the field, or the text when left justified.
    uint32_t u = (uint32_t)arg.integer;
    bool negative = (unsigned)(conv - 'd') <= 'i' - 'd' && arg.integer < 0;
    if (negative)
        u = 0u - u;
    bool hex = (conv | 0x20) == 'x';
    unsigned ndigits = hex ? power_of_two_length(u, 4) : decimal_length(u);
    bool prefix = hex && hash && u != 0;
    length = ndigits + (negative ? 1 : 0) + (prefix ? 2 : 0);
    field = width > length ? width : length;
    if (!minus)
        set_bytes(o, fill, pad);
    char *at = minus || zero ? o : o + field - length;
    at[0] = negative ? '-' : '0';
    if (prefix)
        at[1] = conv;
    char *first = (minus ? o + length : o + field) - ndigits;
    if (hex)
        store_hex(first, u, ndigits, conv == 'X');
    else
        store_decimal(first, u, ndigits);
    if (minus)
        set_bytes(o + length, ' ', pad);
    p = q + 1;
    return o + field;
}

// The bounded way, from `p` on, with `len` bytes already written.  Out of
// line, so that the short formats the first loop finishes need not set up
// everything it uses.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline size_t format_bounded(char *buf, size_t len, const char *p, const argument &arg)
{
    sink out(buf, len);
    while (!out.stopped()) {
        p = out.put_literal(p);
        if (*p != '%')
            break;
        p = convert(out, p + 1, arg);
        if (!p)
            break;
    }
    return out.finish();
}

} // namespace detail

// Formats `arg` through `fmt` into `buf` and returns the length of the
// zero-terminated result (at most output_limit).  Always inlined, so that
// the argument stays in registers.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline size_t format(char (&buf)[output_size], const char *fmt, const argument &arg)
{
    const char *p = fmt ? fmt : "";

    // Short literal runs and the common conversions, which make up most
    // formats, are written straight away while they surely fit; the bounded
    // way below takes over from the first thing this loop leaves.
    char *o = buf;
    while ((size_t)(buf + output_limit - o) >= detail::sink::short_run + detail::widest_common) {
        detail::copy_run(o, p, detail::sink::short_run);
        if (*p == '\0') {
            *o = '\0';
            return (size_t)(o - buf);
        }
        if (*p != '%')
            break;
        switch (p[1]) {
        case '%':
            *o++ = '%';
            p += 2;
            continue;
        case 's':
            if (const char *text = arg.text) {
                // A bare text, as in %s.wav: copied while it surely fits.
                // Most texts are short, and the loop's room always holds
                // their first 16 bytes; the rest is measured by the C library.
                size_t room = (size_t)(buf + output_limit - o), k = 0;
                while (k < detail::sink::short_run && text[k] != '\0')
                    ++k;
                if (k == detail::sink::short_run)
                    k += strnlen(text + k, room - k);
                if (k == room)
                    return detail::format_bounded(buf, (size_t)(o - buf), p, arg);
                detail::copy_bytes(o, text, k);
                o += k;
                p += 2;
                continue;
            }
            break;
        case 'd': case 'i':
            if (!arg.text) {
                // A bare number, as in a numbered file name: sign and digits.
                uint32_t v = (uint32_t)arg.integer;
                if (arg.integer < 0) {
                    *o++ = '-';
                    v = 0u - v;
                }
                unsigned n = detail::decimal_length(v);
                detail::store_decimal(o, v, n);
                o += n;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        if (!arg.text) {
            // A number padded with zeros, as in take-%03d or %#010x: the
            // zeros are digits of a longer store, which gives leading zeros.
            const char *q = p + 1;
            bool hash = *q == '#';
            q += hash;
            if (*q == '0' && detail::is_digit(q[1])) {
                unsigned width = (unsigned)(q[1] - '0');
                q += 2;
                if (detail::is_digit(*q))
                    width = width * 10 + (unsigned)(*q++ - '0');
                char conv = *q;
                uint32_t v = (uint32_t)arg.integer;
                bool hex = (conv | 0x20) == 'x';
                bool negative = !hex && arg.integer < 0;
                if (negative)
                    v = 0u - v;
                // The sign or 0x, then the digits.
                unsigned head = negative ? 1 : hex && hash && v != 0 ? 2 : 0;
                unsigned n = hex ? detail::power_of_two_length(v, 4) : detail::decimal_length(v);
                unsigned fill = width > head ? width - head : 0;
                n = n < fill ? fill : n;
                if (hex ? n <= 8 : (conv == 'd' || conv == 'i') && !hash && n <= 10) {
                    o[0] = negative ? '-' : '0';
                    o[1] = conv;
                    if (hex)
                        detail::store_hex(o + head, v, n, conv == 'X');
                    else
                        detail::store_decimal(o + head, v, n);
                    o += head + n;
                    p = q + 1;
                    continue;
                }
            }
        }
        char *end = detail::write_common(o, (size_t)(buf + output_limit - o), p, arg);
        if (!end)
            break;
        o = end;
    }

    return detail::format_bounded(buf, (size_t)(o - buf), p, arg);
}

} // namespace quorfel

#endif // QUORFEL_FORMAT_H
