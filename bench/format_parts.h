// A box's format as the peers that are not printf-style read it when the box
// is made: the literal text before and after its one conversion (each %%
// already one %), and that conversion's flags, width, precision and letter.
// Only the peers' boxes use it, once each; the module reads its format on
// every message.
#ifndef QUORFEL_BENCH_FORMAT_PARTS_H
#define QUORFEL_BENCH_FORMAT_PARTS_H

#include <string>

namespace bench {

struct format_parts
{
    std::string before, after;
    char letter = 0; // 0: the format holds no conversion
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    unsigned width = 0;
    int precision = -1; // -1: none given
};

inline format_parts read_format_parts(const char *f)
{
    format_parts s;
    std::string *text = &s.before;
    while (*f) {
        if (*f != '%') {
            *text += *f++;
            continue;
        }
        ++f;
        if (*f == '%') {
            *text += *f++;
            continue;
        }
        for (;; ++f) {
            if (*f == '-') s.left = true;
            else if (*f == '+') s.plus = true;
            else if (*f == ' ') s.space = true;
            else if (*f == '#') s.alternate = true;
            else if (*f == '0') s.zero = true;
            else break;
        }
        while (*f >= '0' && *f <= '9')
            s.width = s.width * 10 + (unsigned)(*f++ - '0');
        if (*f == '.') {
            ++f;
            s.precision = 0;
            while (*f >= '0' && *f <= '9')
                s.precision = s.precision * 10 + (*f++ - '0');
        }
        s.letter = *f ? *f++ : 0;
        text = &s.after;
    }
    return s;
}

inline bool is_floating(char letter)
{
    switch (letter) {
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': return true;
    default: return false;
    }
}

} // namespace bench

#endif
