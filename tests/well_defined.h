// Which formats have a result that POSIX fixes, and what glibc gives for
// them, cut the way the formatter cuts.  Shared by the exhaustive test and
// the fuzzer, so both hold the formatter to glibc on exactly the same ground.
//
// Left out, because the formatter's own rules apply there: the zero flag
// with s and c (it fills with zeros), widening length modifiers (the value
// stays 32-bit), an asterisk (it counts as absent), an argument of the other
// kind, unknown or unfinished conversions, and anything C leaves undefined.
#ifndef QUORFEL_TESTS_WELL_DEFINED_H
#define QUORFEL_TESTS_WELL_DEFINED_H

#include "quorfel_format.h"

#include <stdio.h>
#include <string.h>

namespace well_defined {

enum class kind { integer, real, text };

// Widths and precisions beyond this are not handed to glibc: past 999 bytes
// a larger one shows nothing new, and glibc's time grows with it.
constexpr unsigned long number_cap = 9999;

namespace detail {

inline bool number_within_cap(const char *&p)
{
    unsigned long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (unsigned long)(*p - '0');
        if (n > number_cap)
            return false;
    }
    return true;
}

inline bool is_one_of(char c, const char *set) { return c != '\0' && strchr(set, c) != nullptr; }

// One conversion after its '%' (and any "1$"); advances p past it.
inline bool conversion(const char *&p, kind k)
{
    bool hash = false, zero = false, grouping = false;
    for (;; ++p) {
        if (*p == '-' || *p == '+' || *p == ' ')
            continue;
        if (*p == '#')
            hash = true;
        else if (*p == '0')
            zero = true;
        else if (*p == '\'')
            grouping = true;
        else
            break;
    }
    if (!number_within_cap(p))
        return false;
    bool precision = *p == '.';
    if (precision && !number_within_cap(++p))
        return false;
    int h = 0, l = 0;
    for (; *p == 'h'; ++p)
        ++h;
    for (; *p == 'l'; ++p)
        ++l;
    char conv = *p;
    if (conv == '\0')
        return false;
    ++p;
    if (h > 2 || l > 1 || (h && l))
        return false;
    switch (k) {
    case kind::integer:
        // C23 adds b and B, and glibc has them.
        if (is_one_of(conv, "diouxXbB"))
            return !l && (!hash || is_one_of(conv, "oxXbB")) && (!grouping || is_one_of(conv, "diu"));
        // Precision, the alternate form and the zero flag are undefined for c.
        return conv == 'c' && !h && !l && !hash && !zero && !grouping && !precision;
    case kind::real:
        // l has no effect on the floating conversions; h and hh are undefined.
        return is_one_of(conv, "eEfFgGaA") && !h && (!grouping || is_one_of(conv, "fFgG"));
    case kind::text:
        return conv == 's' && !h && !l && !hash && !zero && !grouping;
    }
    return false;
}

inline bool is_continuation(unsigned char b) { return (b & 0xc0) == 0x80; }

inline size_t utf8_sequence_length(unsigned char b)
{
    return b >= 0xc0 && b < 0xe0 ? 2 : b >= 0xe0 && b < 0xf0 ? 3 : b >= 0xf0 && b < 0xf8 ? 4 : 1;
}

} // namespace detail

// Whether fmt, for an argument of kind k, holds at most one conversion and
// that one has a result POSIX defines; %% may appear any number of times.
inline bool classify(const char *fmt, kind k)
{
    bool converted = false;
    for (const char *p = fmt; *p;) {
        if (*p++ != '%')
            continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        if (converted)
            return false;
        converted = true;
        if (p[0] == '1' && p[1] == '$')
            p += 2;
        if (!detail::conversion(p, k))
            return false;
    }
    return true;
}

// glibc's result for a format that classify accepted, cut at the first zero
// byte and at 999 bytes, where a cut that would split a UTF-8 character drops
// that character whole.  Returns the length written to out, or SIZE_MAX when
// glibc reports an error.
inline size_t reference(char (&out)[quorfel::output_size], const char *fmt, const quorfel::argument &arg, kind k)
{
    // One byte beyond what a result can hold shows whether a cut splits a character.
    char full[quorfel::output_size + 1];
    int n;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (k) {
    case kind::integer: n = snprintf(full, sizeof full, fmt, (int)arg.integer); break;
    case kind::real: n = snprintf(full, sizeof full, fmt, arg.real); break;
    default: n = snprintf(full, sizeof full, fmt, arg.text); break;
    }
#pragma GCC diagnostic pop
    if (n < 0)
        return SIZE_MAX;
    size_t len = strlen(full);
    if (len > quorfel::output_limit) {
        len = quorfel::output_limit;
        if (detail::is_continuation((unsigned char)full[len])) {
            for (size_t back = 1; back <= 3; ++back) {
                unsigned char b = (unsigned char)full[len - back];
                if (detail::is_continuation(b))
                    continue;
                if (detail::utf8_sequence_length(b) > back)
                    len -= back;
                break;
            }
        }
    }
    memcpy(out, full, len);
    out[len] = '\0';
    return len;
}

} // namespace well_defined

#endif
