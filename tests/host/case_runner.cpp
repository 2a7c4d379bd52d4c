// quorfel-cases: the case table run through the module as the host runs it.
// Built on the library quorfel-host, it loads the module file with the
// host's loader (LoadLibrary and GetProcAddress on Windows, dlopen
// elsewhere); built on quorfel-host-linked, MODULE names a module linked
// into the program.  Each row becomes a box made with the row's format, one
// float or symbol message sent to it, and the symbol that leaves its outlet
// compared with the expected text.
// With --instances N, N host instances run the whole table at once, each on
// a thread of its own with its own symbols and boxes.
// usage: quorfel-cases [--instances N] MODULE CASES.tsv
#include "case_table.h"
#include "pd_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#if defined(QUORFEL_CASES_INSTANCES)
#include <atomic>
#include <thread>
#endif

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

// What one instance's run of the table found.
struct table_run
{
    int passed = 0;
    int failed = 0;
    std::string report; // a few lines for each failing row
};

// Runs every row in the instance current on this thread.
table_run run_table(t_class *quorfel, t_class *capture_class, const std::vector<cases::row> &rows)
{
    table_run run;
    capture *receiver = reinterpret_cast<capture *>(pd_new(capture_class));
    // The box's outlet type must be a symbol of its own instance.
    t_symbol *symbol_type = gensym("symbol");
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
        bool typed = true;
        if (box) {
            t_outlet *outlet = reinterpret_cast<t_object *>(box)->ob_outlet;
            typed = outlet && outlet->o_type == symbol_type;
            host_connect(outlet, &receiver->obj.ob_pd);
            if (r.kind == 's')
                pd_symbol(box, gensym(r.argument.c_str()));
            else
                pd_float(box, (t_float)cases::number(r));
            host_free_object(box);
            if (receiver->last)
                got = receiver->last->s_name;
        }
        if (typed && receiver->count == 1 && got == expected) {
            ++run.passed;
            continue;
        }
        ++run.failed;
        run.report += "cases.tsv:" + std::to_string(r.line) + ": format " + shown(r.format)
            + ", " + (r.kind == 's' ? "symbol " : "float ") + shown(r.argument) + "\n";
        if (!typed)
            run.report += "  the outlet's type is not this instance's symbol \"symbol\"\n";
        run.report += "  expected " + shown(expected) + "\n  got      " + shown(got) + " ("
            + std::to_string(receiver->count) + " messages)\n";
    }
    host_free_object(&receiver->obj.ob_pd);
    return run;
}

#if defined(QUORFEL_CASES_INSTANCES)
// Each thread makes its own instance and waits for the others, so that all
// of them format at once.
std::vector<table_run> run_instances(int count, t_class *quorfel, t_class *capture_class,
    const std::vector<cases::row> &rows)
{
    std::vector<table_run> runs(count);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            t_host_instance *instance = host_new_instance();
            host_set_instance(instance);
            for (++ready; ready < count;)
                std::this_thread::yield();
            runs[i] = run_table(quorfel, capture_class, rows);
            host_free_instance(instance);
        });
    }
    for (std::thread &t : threads)
        t.join();
    return runs;
}
#endif

} // namespace

int main(int argc, char **argv)
{
#if defined(QUORFEL_CASES_INSTANCES)
    int instances = 0;
    if (argc > 2 && !strcmp(argv[1], "--instances")) {
        instances = atoi(argv[2]);
        argc -= 2;
        argv += 2;
        if (instances < 1)
            argc = 0;
    }
#endif
    if (argc != 3) {
        fputs("usage: quorfel-cases [--instances N] MODULE CASES.tsv\n", stderr);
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

    std::vector<table_run> runs;
#if defined(QUORFEL_CASES_INSTANCES)
    if (instances > 0)
        runs = run_instances(instances, quorfel, capture_class, rows);
    else
#endif
        runs.push_back(run_table(quorfel, capture_class, rows));
    int passed = 0, failed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!runs[i].report.empty() && runs.size() > 1)
            printf("instance %zu:\n", i + 1);
        fputs(runs[i].report.c_str(), stdout);
        passed += runs[i].passed;
        failed += runs[i].failed;
    }
    if (runs.size() > 1)
        printf("%zu instances at once: ", runs.size());
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
