// Reading the host's text patch format.  Records end with an unescaped ';';
// a backslash makes the next character literal; an unescaped ',' inside a box
// record starts the box's display options (", f WIDTH"), which only matter on
// screen.
#include "patch_file.h"

#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace patch {
namespace {

struct word
{
    std::string text;
    bool escaped;   // some character of it came after a backslash
    bool separator; // an unescaped ',' (display options follow)
    int line;
};

// Numbers as the format writes them: an optional sign, digits with at most
// one dot, an optional exponent.  Anything else (hex, inf, nan) is a symbol.
bool is_number(const std::string &s)
{
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        i++;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9')
        i++, digits++;
    if (i < n && s[i] == '.') {
        i++;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            i++, digits++;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            i++;
        size_t exponent = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            i++, exponent++;
        if (exponent == 0)
            return false;
    }
    return i == n;
}

// Out-of-range magnitudes give 0 rather than failing the file.
double read_number(const char *first, const char *last)
{
    double v = 0;
#if defined(__cpp_lib_to_chars)
    std::from_chars(first, last, v);
#else
    // A C++ library without from_chars for floating point (Emscripten's)
    // has a C library whose strtod reads in the C locale whatever is set.
    std::string text(first, last);
    errno = 0;
    v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE)
        v = 0;
#endif
    return v;
}

atom to_atom(const word &w)
{
    if (w.escaped && w.text == ",")
        return atom{atom::comma, 0, ","};
    if (w.escaped && w.text == ";")
        return atom{atom::semicolon, 0, ";"};
    if (!w.escaped && is_number(w.text)) {
        const char *first = w.text.data(), *last = first + w.text.size();
        if (*first == '+')
            first++;
        return atom{atom::number, read_number(first, last), {}};
    }
    return atom{atom::symbol, 0, w.text};
}

// A word quoted in an error message: short, and on one line whatever it holds.
std::string quoted(const std::string &s)
{
    std::string q = "'";
    for (size_t i = 0; i < s.size() && i < 40; i++) {
        unsigned char c = (unsigned char)s[i];
        q += (c < 0x20 || c == 0x7f) ? '?' : (char)c;
    }
    if (s.size() > 40)
        q += "...";
    return q + "'";
}

const char zero_byte[] = "a zero byte: this is not a text file";

enum class token { word, comma, semicolon };

// Splits text as the host does a box's or a patch's text: words end at
// spaces, tabs and line ends; an unescaped ',' or ';' is a token of its own;
// a backslash makes the next character part of a word.  Calls on(token, word)
// for each (the word's line alone matters for ',' and ';') and stops when it
// returns false.  Returns false when stopped, or at a zero byte, whose line
// goes to zero_line.
template <class On>
bool lex(const std::string &text, int &zero_line, On on)
{
    word w{{}, false, false, 0};
    bool in_word = false;
    int line = 1;

    auto end_word = [&] {
        bool go_on = !in_word || on(token::word, w);
        w = word{{}, false, false, 0};
        in_word = false;
        return go_on;
    };
    auto start_word = [&] {
        if (!in_word) {
            w.line = line;
            in_word = true;
        }
    };

    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\0' || (c == '\\' && i + 1 < text.size() && text[i + 1] == '\0')) {
            zero_line = line;
            return false;
        }
        if (c == '\\') {
            start_word();
            if (i + 1 < text.size()) {
                char next = text[++i];
                if (next == '\n')
                    line++;
                w.text += next;
                w.escaped = true;
            } else {
                w.text += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!end_word())
                return false;
            if (c == '\n')
                line++;
        } else if (c == ',' || c == ';') {
            if (!end_word() || !on(c == ',' ? token::comma : token::semicolon, word{{}, false, false, line}))
                return false;
        } else {
            start_word();
            w.text += c;
        }
    }
    return end_word();
}

class reader
{
public:
    reader(file &out, error &err) : out_(out), err_(err) {}

    bool record(const std::vector<word> &words)
    {
        line_ = words[0].line;
        const word &head = words[0];
        if (head.escaped || head.separator ||
            (head.text != "#N" && head.text != "#X" && head.text != "#A"))
            return fail("expected a record starting with #N, #X or #A, found " + quoted(head.text));
        if (out_.canvases.empty() && head.text != "#N")
            return fail("not a patch: it must begin with #N canvas");
        if (head.text == "#A")
            return true; // array contents: nothing to create
        if (words.size() < 2 || words[1].separator)
            return fail("record " + head.text + " without a name");
        const std::string &name = words[1].text;

        // Box contents stop at the display options.
        std::vector<atom> atoms;
        for (size_t i = 2; i < words.size() && !words[i].separator; i++)
            atoms.push_back(to_atom(words[i]));

        if (head.text == "#N") {
            if (name == "canvas")
                return open_canvas(atoms);
            if (name == "struct")
                return true; // a data structure's fields: nothing to create
            return fail("unknown record '#N " + quoted(name).substr(1));
        }
        if (out_.canvases.empty())
            return fail("not a patch: it must begin with #N canvas");
        if (name == "obj")
            return add_box(box::object, atoms);
        if (name == "msg")
            return add_box(box::message, atoms);
        if (name == "text")
            return add_box(box::comment, atoms);
        if (name == "floatatom" || name == "symbolatom" || name == "listbox")
            return add_box(box::atom_box, atoms);
        if (name == "scalar")
            return add_box(box::scalar, atoms);
        if (name == "restore")
            return restore(atoms);
        if (name == "connect")
            return connect(atoms);
        if (name == "coords" || name == "declare" || name == "f" || name == "array")
            return true; // how a canvas shows, or what it loads: nothing to create
        return fail("unknown record '#X " + quoted(name).substr(1));
    }

    bool finish()
    {
        if (out_.canvases.empty())
            return fail("not a patch: it must begin with #N canvas");
        if (open_.size() > 1) {
            line_ = open_lines_.back();
            return fail("subpatch " + quoted(out_.canvases[open_.back()].name) + " is never restored");
        }
        return true;
    }

    bool fail(const std::string &message)
    {
        err_ = error{line_, message};
        return false;
    }

    void at_line(int line) { line_ = line; }

private:
    canvas &current() { return out_.canvases[open_.back()]; }

    bool position_given(const std::vector<atom> &atoms)
    {
        if (atoms.size() < 2 || atoms[0].kind != atom::number || atoms[1].kind != atom::number)
            return fail("a box needs its position: two numbers");
        return true;
    }

    bool open_canvas(const std::vector<atom> &atoms)
    {
        for (size_t i = 0; i < 4; i++)
            if (i >= atoms.size() || atoms[i].kind != atom::number)
                return fail("#N canvas needs its position and size: four numbers");
        canvas c;
        if (!out_.canvases.empty())
            c.name = atoms.size() > 4 && atoms[4].kind == atom::symbol ? atoms[4].text : "";
        out_.canvases.push_back(c);
        open_.push_back(out_.canvases.size() - 1);
        open_lines_.push_back(line_);
        return true;
    }

    bool add_box(box::kind_t kind, const std::vector<atom> &atoms)
    {
        // A scalar is placed by its own fields; every other box by X and Y.
        if (kind != box::scalar && !position_given(atoms))
            return false;
        box b{kind, line_, {}, 0};
        if (kind == box::object || kind == box::message || kind == box::comment)
            b.atoms.assign(atoms.begin() + 2, atoms.end());
        current().boxes.push_back(b);
        if (kind == box::message)
            out_.messages.push_back(box_ref{open_.back(), current().boxes.size() - 1});
        return true;
    }

    bool restore(const std::vector<atom> &atoms)
    {
        if (open_.size() < 2)
            return fail("#X restore without a subpatch to close");
        if (!position_given(atoms))
            return false;
        size_t closed = open_.back();
        open_.pop_back();
        open_lines_.pop_back();
        box b{box::subpatch, line_, {atoms.begin() + 2, atoms.end()}, closed};
        current().boxes.push_back(b);
        return true;
    }

    bool connect(const std::vector<atom> &atoms)
    {
        size_t n[4];
        for (size_t i = 0; i < 4; i++) {
            // Indices past any real patch are refused here rather than
            // turned into huge or wrapped integers.
            if (i >= atoms.size() || atoms[i].kind != atom::number || atoms[i].value < 0 ||
                atoms[i].value > 1e9 || atoms[i].value != (double)(int64_t)atoms[i].value)
                return fail("#X connect needs four whole numbers: source, outlet, sink, inlet");
            n[i] = (size_t)atoms[i].value;
        }
        current().connections.push_back(connection{line_, n[0], n[1], n[2], n[3]});
        return true;
    }

    file &out_;
    error &err_;
    int line_ = 1;
    std::vector<size_t> open_;     // canvases not yet restored, innermost last
    std::vector<int> open_lines_;  // the lines where they began
};

} // namespace

bool parse(const std::string &text, file &out, error &err)
{
    out = file{};
    reader r(out, err);
    std::vector<word> words;
    int zero_line = 0;
    bool read = lex(text, zero_line, [&](token t, const word &w) {
        if (t == token::word) {
            words.push_back(w);
        } else if (t == token::comma) {
            words.push_back(word{",", false, true, w.line});
        } else {
            if (!words.empty() && !r.record(words))
                return false;
            words.clear();
        }
        return true;
    });
    if (!read) {
        if (!zero_line)
            return false;
        r.at_line(zero_line);
        return r.fail(zero_byte);
    }
    if (!words.empty()) {
        r.at_line(words[0].line);
        return r.fail("the last record has no closing ';'");
    }
    return r.finish();
}

bool read_box_text(const std::string &text, std::vector<atom> &out, error &err)
{
    out.clear();
    int zero_line = 0;
    lex(text, zero_line, [&](token t, const word &w) {
        // In a file a comma atom is written \, (a bare one starts display
        // options); in typed text a bare ',' is the comma atom and \, is text.
        if (t == token::word && w.escaped && (w.text == "," || w.text == ";"))
            out.push_back(atom{atom::symbol, 0, w.text});
        else if (t == token::word)
            out.push_back(to_atom(w));
        else
            out.push_back(t == token::comma ? atom{atom::comma, 0, ","} : atom{atom::semicolon, 0, ";"});
        return true;
    });
    if (zero_line)
        err = error{zero_line, zero_byte};
    return !zero_line;
}

} // namespace patch
