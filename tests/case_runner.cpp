// quorfel-cases: the case table run through the module as the host runs it.
// The module file is loaded by the host's loader (LoadLibrary and
// GetProcAddress on Windows, dlopen elsewhere), and each row becomes a box
// made with the row's format, one float or symbol message sent to it, and
// the symbol that leaves its outlet compared with the expected text.
// usage: quorfel-cases MODULE CASES.tsv
#include "case_table.h"
#include "pd_host.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

// Receives what a box sends: the last symbol and how many came.
struct capture
{
    t_object obj;
    t_symbol *last;
    int count;
};

void capture_symbol(capture *x, t_symbol *s)
{
    x->last = s;
    ++x->count;
}

// A field shown on one line, escaped as the table writes it, shortened.
std::string shown(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= 80) {
            out += "...";
            break;
        }
        if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7f)
            out += (char)c;
        else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + " (" + std::to_string(s.size()) + " bytes)";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: quorfel-cases MODULE CASES.tsv\n", stderr);
        return 2;
    }
    std::vector<cases::row> rows;
    std::string error;
    if (!cases::load(argv[2], rows, error) || rows.empty()) {
        fprintf(stderr, "quorfel-cases: %s\n", error.empty() ? "no cases" : error.c_str());
        return 2;
    }
    char err[1024];
    if (host_load_module(argv[1], err, sizeof err)) {
        fprintf(stderr, "quorfel-cases: %s\n", err);
        return 2;
    }
    t_class *quorfel = host_find_class("quorfel");
    if (!quorfel) {
        fprintf(stderr, "quorfel-cases: %s: no class quorfel\n", argv[1]);
        return 2;
    }
    t_class *capture_class = class_new(gensym("quorfel-cases"), nullptr, nullptr,
        sizeof(capture), CLASS_DEFAULT, A_NULL);
    class_addsymbol(capture_class, reinterpret_cast<t_method>(capture_symbol));
    capture *receiver = reinterpret_cast<capture *>(pd_new(capture_class));

    int passed = 0, failed = 0;
    for (const cases::row &r : rows) {
#if PD_FLOATSIZE == 64
        const std::string &expected = r.float64_expected;
#else
        const std::string &expected = r.expected;
#endif
        // Typed, so that formats no box text could hold (tabs, a leading
        // digit) reach the box as they are.
        t_host_arg format{A_SYMBOL, 0, gensym(r.format.c_str())};
        t_pd *box = host_construct(quorfel, 1, &format);
        std::string got;
        receiver->last = nullptr;
        receiver->count = 0;
        if (box) {
            host_connect(reinterpret_cast<t_object *>(box)->ob_outlet, &receiver->obj.ob_pd);
            if (r.kind == 's')
                pd_symbol(box, gensym(r.argument.c_str()));
            else
                pd_float(box, (t_float)strtod(r.argument.c_str(), nullptr));
            host_free_object(box);
            if (receiver->last)
                got = receiver->last->s_name;
        }
        if (receiver->count == 1 && got == expected) {
            ++passed;
            continue;
        }
        ++failed;
        printf("cases.tsv:%d: format %s, %s %s\n", r.line, shown(r.format).c_str(),
            r.kind == 's' ? "symbol" : "float", shown(r.argument).c_str());
        printf("  expected %s\n  got      %s (%d messages)\n", shown(expected).c_str(),
            shown(got).c_str(), receiver->count);
    }
    host_free_object(&receiver->obj.ob_pd);
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
