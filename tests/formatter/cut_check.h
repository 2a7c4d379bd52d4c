// What any cut of a text must be, checked by its properties rather than by
// working the cut out again: a text that fits is left whole; a longer one
// keeps a prefix of at most `limit` bytes and at most 3 fewer (a UTF-8
// character has at most four bytes); and where the text is valid UTF-8, the
// cut keeps it valid and drops nothing but the one character the limit
// splits.  Validity is judged by a strict decoder of its own, so these
// checks share nothing with the formatter's rule; the exact bytes kept where
// the text is not valid UTF-8 are pinned by rows of the case table.
// Shared by the agreement checks, the comparison with glibc and the cut's
// own test.
#ifndef QUORFEL_TESTS_CUT_CHECK_H
#define QUORFEL_TESTS_CUT_CHECK_H

#include <stddef.h>

#include <string>

namespace cut_check {

// The length of the well-formed UTF-8 character at `at` (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0 if none starts
// there or it runs past the end of `s`.
inline size_t character_at(const std::string &s, size_t at)
{
    auto byte = [&](size_t i) { return at + i < s.size() ? (unsigned)(unsigned char)s[at + i] : 0x100u; };
    auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    unsigned b0 = byte(0), b1 = byte(1);
    if (b0 <= 0x7f)
        return 1;
    if (in(b0, 0xc2, 0xdf))
        return in(b1, 0x80, 0xbf) ? 2 : 0;
    unsigned low = b0 == 0xe0 ? 0xa0 : b0 == 0xf0 ? 0x90 : 0x80;
    unsigned high = b0 == 0xed ? 0x9f : b0 == 0xf4 ? 0x8f : 0xbf;
    if (in(b0, 0xe0, 0xef))
        return in(b1, low, high) && in(byte(2), 0x80, 0xbf) ? 3 : 0;
    if (in(b0, 0xf0, 0xf4))
        return in(b1, low, high) && in(byte(2), 0x80, 0xbf) && in(byte(3), 0x80, 0xbf) ? 4 : 0;
    return 0;
}

// How far `s` is valid UTF-8 from its start, to the end of its last whole
// character.
inline size_t valid_length(const std::string &s)
{
    size_t at = 0;
    for (size_t n; at < s.size() && (n = character_at(s, at)) != 0;)
        at += n;
    return at;
}

// Empty when `got` is a cut of `uncut` to at most `limit` bytes as above,
// else what is wrong with it.
inline std::string faults(const std::string &uncut, const std::string &got, size_t limit)
{
    auto sizes = [&] {
        return " (" + std::to_string(got.size()) + " bytes kept of " + std::to_string(uncut.size())
            + ", limit " + std::to_string(limit) + ")";
    };
    if (uncut.size() <= limit)
        return got == uncut ? std::string() : "a text that fits is not kept whole" + sizes();
    if (got.size() > limit)
        return "longer than the limit" + sizes();
    if (got.size() + 3 < limit)
        return "more than 3 bytes short of the limit" + sizes();
    if (uncut.compare(0, got.size(), got) != 0)
        return "not a prefix of the uncut text" + sizes();
    if (got.size() <= valid_length(uncut)) {
        if (valid_length(got) != got.size())
            return "ends inside a UTF-8 character" + sizes();
        size_t next = character_at(uncut, got.size());
        if (got.size() < limit && next != 0 && got.size() + next <= limit)
            return "drops a whole character that fits" + sizes();
    }
    return std::string();
}

} // namespace cut_check

#endif
