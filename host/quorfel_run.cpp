// quorfel-run: one quorfel box fed from the command line or from standard
// input, with every symbol that leaves its outlet printed as a line.
#include "pd_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char usage[] =
    "usage: quorfel-run [--module FILE] FORMAT [VALUE | -s WORD]...\n";

int bad_usage()
{
    fputs(usage, stderr);
    return 2;
}

// The module is looked for beside the executable, wherever it is run from.
std::string default_module(const char *argv0)
{
    std::string exe;
#if defined(_WIN32)
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    if (n > 0 && n < sizeof buf)
        exe.assign(buf, n);
#elif defined(__linux__)
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    if (n > 0 && (size_t)n < sizeof buf)
        exe.assign(buf, n);
#endif
    if (exe.empty())
        exe = argv0;
#if defined(_WIN32)
    size_t slash = exe.find_last_of("/\\");
#else
    size_t slash = exe.find_last_of('/');
#endif
    // A bare file name would send the loader searching its library path.
    std::string dir = slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
    return dir + QUORFEL_MODULE_NAME;
}

void print_line(t_pd *, t_symbol *s)
{
    fwrite(s->s_name, 1, strlen(s->s_name), stdout);
    putc('\n', stdout);
}

void send_word(t_pd *box, const char *word)
{
    if (host_is_number(word))
        pd_float(box, (t_float)strtod(word, nullptr));
    else
        pd_symbol(box, gensym(word));
}

} // namespace

int main(int argc, char **argv)
{
    std::string module;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        if (!strcmp(argv[i], "--")) {
            ++i;
            break;
        }
        if (!strcmp(argv[i], "--help")) {
            fputs(usage, stdout);
            return 0;
        }
        if (strcmp(argv[i], "--module") || ++i == argc)
            return bad_usage();
        module = argv[i];
    }
    if (i == argc)
        return bad_usage();
    const char *format = argv[i++];
    int first_value = i;
    for (int j = first_value; j < argc; ++j)
        if (!strcmp(argv[j], "-s") && ++j == argc)
            return bad_usage();
    if (module.empty())
        module = default_module(argv[0]);

    char err[1024];
    if (host_load_module(module.c_str(), err, sizeof err)) {
        fprintf(stderr, "quorfel-run: %s\n", err);
        return 2;
    }
    if (!host_find_class("quorfel")) {
        fprintf(stderr, "quorfel-run: %s: no class quorfel\n", module.c_str());
        return 2;
    }
    t_pd *box = host_new_object("quorfel", 1, &format);
    if (!box)
        return 2;
    t_class *printer_class = class_new(gensym("quorfel-run"), nullptr, nullptr,
        sizeof(t_object), CLASS_DEFAULT, A_NULL);
    class_addsymbol(printer_class, reinterpret_cast<t_method>(print_line));
    t_pd *printer = pd_new(printer_class);
    host_connect(reinterpret_cast<t_object *>(box)->ob_outlet, printer);

    // A terminal shows each line as it comes; anything else gets big writes.
    static char out[1 << 16];
    if (!isatty(fileno(stdout)))
        setvbuf(stdout, out, _IOFBF, sizeof out);

    if (first_value < argc) {
        for (int j = first_value; j < argc; ++j) {
            if (!strcmp(argv[j], "-s"))
                pd_symbol(box, gensym(argv[++j]));
            else
                send_word(box, argv[j]);
        }
    } else {
        std::string line;
        for (int c; (c = getc(stdin)) != EOF;) {
            if (c != '\n') {
                line += (char)c;
                continue;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            send_word(box, line.c_str());
            line.clear();
        }
        if (!line.empty())
            send_word(box, line.c_str());
        if (ferror(stdin)) {
            fputs("quorfel-run: cannot read standard input\n", stderr);
            return 1;
        }
    }
    host_free_object(box);
    host_free_object(printer);
    if (fflush(stdout) || ferror(stdout)) {
        fputs("quorfel-run: cannot write standard output\n", stderr);
        return 1;
    }
    return 0;
}
