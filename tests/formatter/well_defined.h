// Which formats have a result that POSIX fixes, and what glibc gives for
// them, cut the way the formatter cuts.  Shared by the exhaustive test and
// the fuzzer, so both hold the formatter to glibc on exactly the same ground.
//
// Left out, because the formatter's own rules apply there: the zero flag
// with s and c (it fills with zeros), a precision of s with a text beyond
// ASCII (it drops a UTF-8 character it would split), widening length
// modifiers (the value stays 32-bit), an asterisk (it counts as absent), an
// argument of the other kind, unknown or unfinished conversions, and
// anything C leaves undefined.
#ifndef QUORFEL_TESTS_WELL_DEFINED_H
#define QUORFEL_TESTS_WELL_DEFINED_H

#include "cut_check.h"
#include "quorfel_format.h"

#include <stdio.h>
#include <string.h>

#include <string>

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

inline bool is_ascii(const char *text)
{
    for (; *text; ++text)
        if ((unsigned char)*text >= 0x80)
            return false;
    return true;
}

// One conversion after its '%' (and any "1$"), for a text `text` if k is
// kind::text; advances p past it.
inline bool conversion(const char *&p, kind k, const char *text)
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
        return conv == 's' && !h && !l && !hash && !zero && !grouping && (!precision || is_ascii(text));
    }
    return false;
}

} // namespace detail

// Whether fmt, for an argument of kind k (with the text `text`, if one is
// given), holds at most one conversion and that one has a result POSIX
// defines; %% may appear any number of times.
inline bool classify(const char *fmt, kind k, const char *text = "")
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
        if (!detail::conversion(p, k, text))
            return false;
    }
    return true;
}

// glibc's text for a format that classify accepted, to its first zero byte
// and at most 4 bytes past the limit, which is enough to judge a cut there.
// False when glibc reports an error.
inline bool reference(std::string &out, const char *fmt, const quorfel::argument &arg, kind k)
{
    char full[quorfel::output_size + 4];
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
        return false;
    out.assign(full, strlen(full));
    return true;
}

// Empty when `got`, the formatter's result for a format that classify
// accepted, is glibc's text, cut at the limit as any cut must be
// (cut_check.h); else what differs.
inline std::string check(const std::string &got, const char *fmt, const quorfel::argument &arg, kind k)
{
    std::string glibc;
    if (!reference(glibc, fmt, arg, k))
        return "glibc reports an error";
    std::string faults = cut_check::faults(glibc, got, quorfel::output_limit);
    if (faults.empty())
        return faults;
    return "got \"" + got + "\", glibc gives \"" + glibc + "\": " + faults;
}

} // namespace well_defined

#endif
