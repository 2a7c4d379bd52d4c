// Reads the shared table of formatter cases.  Each line holds, separated by
// tabs: the format, the argument kind (f: a float message, s: a symbol
// message), the argument and the expected text.  An optional further field
// marks a row whose result differs and gives that result: "float64:" and a
// text where a host with 64-bit floats passes the number without rounding
// it to 32 bits first; every system gives the same bytes.  Lines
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
    std::string float64_expected; // from a host with 64-bit floats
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

// A float row's number.  The sign is read apart from the rest, since some C
// libraries (musl, which WebAssembly builds use) read "-nan" as a positive NaN.
inline double number(const row &r)
{
    const char *text = r.argument.c_str();
    return *text == '-' ? -std::strtod(text + 1, nullptr) : std::strtod(text, nullptr);
}

// Where a row is and what it asks, for a failing check's message.
inline std::string describe(const row &r)
{
    return "cases.tsv:" + std::to_string(r.line) + ": format \"" + r.format + "\" with "
        + (r.kind == 's' ? "symbol " : "float ") + r.argument;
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
        static const std::string float64_note = "float64:";
        bool float64_noted = false, notes_ok = true;
        std::string float64_expected;
        // The note at most once.
        for (size_t i = 4; i < fields.size(); ++i) {
            const std::string &note = fields[i];
            bool read = false;
            if (!float64_noted && !note.compare(0, float64_note.size(), float64_note))
                read = float64_noted = unescape(note.substr(float64_note.size()), float64_expected);
            notes_ok = notes_ok && read;
        }
        if (fields.size() < 4 || !notes_ok || fields[1].size() != 1 || (fields[1][0] != 'f' && fields[1][0] != 's')
            || !unescape(fields[0], r.format) || !unescape(fields[2], r.argument)
            || !unescape(fields[3], r.expected)) {
            error = std::string(path) + ":" + std::to_string(number) + ": malformed case";
            ok = false;
            break;
        }
        r.kind = fields[1][0];
        r.float64_expected = float64_noted ? float64_expected : r.expected;
        rows.push_back(r);
    }
    std::fclose(f);
    return ok;
}

// For the tools run as `TOOL CASES.tsv OUTPUT_DIR`: reads the table the
// command line names, or says why not on stderr and returns false.
inline bool load_tool_arguments(int argc, char **argv, std::vector<row> &rows)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CASES.tsv OUTPUT_DIR\n", argv[0]);
        return false;
    }
    std::string error;
    if (!load(argv[1], rows, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace cases

#endif
