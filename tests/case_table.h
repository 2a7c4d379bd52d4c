// Reads the shared table of formatter cases.  Each line holds, separated by
// tabs: the format, the argument kind (f: a float message, s: a symbol
// message), the argument and the expected text.  An optional fifth field,
// "windows:" and a text, marks a row whose result differs under the Windows
// C runtime and gives that result, which a build for Windows expects.  Lines
// starting with '#' and empty lines are skipped.  Fields use C-like escapes:
// \t \n \\ \xHH, and \{N} repeats the character after it N times (for the
// 999-byte cases).
#ifndef QUORFEL_TESTS_CASE_TABLE_H
#define QUORFEL_TESTS_CASE_TABLE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace cases {

struct row
{
    int line;
    std::string format;
    char kind;
    std::string argument;
    std::string expected;
};

inline bool unescape(const std::string &in, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size())
            return false;
        size_t repeat = 1;
        if (in[i] == '{') {
            size_t close = in.find('}', i);
            if (close == std::string::npos || close + 1 >= in.size())
                return false;
            repeat = std::strtoul(in.c_str() + i + 1, nullptr, 10);
            i = close + 1;
            if (in[i] != '\\') {
                out.append(repeat, in[i]);
                continue;
            }
            if (++i == in.size())
                return false;
        }
        char c;
        switch (in[i]) {
        case 't': c = '\t'; break;
        case 'n': c = '\n'; break;
        case '\\': c = '\\'; break;
        case 'x':
            if (i + 2 >= in.size())
                return false;
            c = (char)std::strtoul(in.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
            break;
        default: return false;
        }
        out.append(repeat, c);
    }
    return true;
}

// Returns false, with a message in `error`, on a malformed line.
inline bool load(const char *path, std::vector<row> &rows, std::string &error)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        error = std::string("cannot open ") + path;
        return false;
    }
    std::string line;
    int number = 0;
    bool ok = true;
    for (int c = 0; ok && c != EOF;) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line += (char)c;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        row r;
        r.line = number;
        static const std::string windows_note = "windows:";
        bool noted = fields.size() == 5 && fields[4].compare(0, windows_note.size(), windows_note) == 0;
        std::string windows_expected;
        if ((fields.size() != 4 && !noted) || fields[1].size() != 1 || (fields[1][0] != 'f' && fields[1][0] != 's')
            || !unescape(fields[0], r.format) || !unescape(fields[2], r.argument)
            || !unescape(fields[3], r.expected)
            || (noted && !unescape(fields[4].substr(windows_note.size()), windows_expected))) {
            error = std::string(path) + ":" + std::to_string(number) + ": malformed case";
            ok = false;
            break;
        }
        r.kind = fields[1][0];
#if defined(_WIN32)
        if (noted)
            r.expected = windows_expected;
#endif
        rows.push_back(r);
    }
    std::fclose(f);
    return ok;
}

} // namespace cases

#endif
