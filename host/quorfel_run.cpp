// quorfel-run: one quorfel box fed from the command line or from standard
// input, with every symbol that leaves its outlet printed as a line.
#include "patch_boxes.h"
#include "patch_file.h"
#include "patch_runner.h"
#include "pd_host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char usage[] =
    "usage: quorfel-run [--module FILE] [--words] [--] FORMAT\n"
    "                   [VALUE | -s WORD | -f NUMBER]...\n"
    "       quorfel-run [--module FILE] --patch PATCH\n";

const char help[] =
    "\n"
    "Loads the module, makes one quorfel box with FORMAT as its argument and\n"
    "prints each symbol that leaves its outlet on a line of its own.  FORMAT is\n"
    "read as the box's text: one that no box can hold (spaces, a number, a\n"
    "comma or semicolon, a dollar sign) is refused with status 2.\n"
    "\n"
    "  VALUE          a word that reads as a decimal number is sent as a float,\n"
    "                 any other word as a symbol\n"
    "  -s WORD        sends WORD as a symbol, even one that reads as a number\n"
    "  -f NUMBER      sends a float: a decimal number, or nan or inf, each with\n"
    "                 a sign if wanted (-f -inf, -f -nan)\n"
    "  --words        reads standard input word by word (see below)\n"
    "  --module FILE  the module to load (default: the one beside quorfel-run);\n"
    "                 a name without a folder is a file in the current folder\n"
    "  --patch PATCH  runs a patch file: makes its quorfel and print boxes,\n"
    "                 clicks each message box once, in file order, and prints\n"
    "                 what each print box receives; status 1 if a box could\n"
    "                 not be created or a connection was refused\n"
    "  -h, --help     this text\n"
    "  --             ends the options: the next word is FORMAT, even one that\n"
    "                 begins with '-' (quorfel-run -- -%d 5 prints -5); before\n"
    "                 FORMAT, any other word that begins with '-' is refused\n"
    "\n"
    "Without VALUEs, each line of standard input is the text of a message box,\n"
    "clicked once: commas separate messages; a message that begins with a\n"
    "number is a float, or a list of which the box takes the first atom;\n"
    "'symbol X', 'float N' and 'list ...' are what they say, and any other\n"
    "first word is a message by that name, for which the box has no method\n"
    "('kick' alone is not the symbol kick).  An empty line sends nothing.\n"
    "\n"
    "With --words, each line is a list of its words instead, a word that reads\n"
    "as a decimal number a float and any other a symbol, of which the box takes\n"
    "the first, as in: ls | quorfel-run --words %s.wav\n"
    "\n"
    "Each result is written before quorfel-run waits for more input, and, when\n"
    "standard output and standard error go to one place (2>&1), in order with\n"
    "the error lines.\n";

int bad_usage()
{
    fputs(usage, stderr);
    return 2;
}

int missing_value(const char *option, const char *what)
{
    fprintf(stderr, "quorfel-run: %s needs %s\n", option, what);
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

// Results go out in large writes, flushed whenever quorfel-run waits for
// input, so that a reader at the other end of a pipe has each result before
// the next input comes.  Where standard error reaches the same file, pipe or
// terminal (2>&1), every write goes out at once instead, so that the host's
// error lines stand among the results where they happened; the null device
// keeps no order.
void buffer_output()
{
    struct stat out, err;
    bool one_place = !fstat(fileno(stdout), &out) && !fstat(fileno(stderr), &err) &&
        out.st_dev == err.st_dev && out.st_ino == err.st_ino &&
        (!S_ISCHR(out.st_mode) || isatty(fileno(stdout)));
    static char buffer[1 << 16];
    if (one_place)
        setvbuf(stdout, nullptr, _IONBF, 0);
    else if (!isatty(fileno(stdout)))
        setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

// Reads up to size bytes of standard input, after writing out what is made
// so far, since the read may wait.  Returns the count, 0 at the end, -1 on
// failure.
long read_input(char *buf, size_t size)
{
    fflush(stdout);
    for (;;) {
#if defined(_WIN32)
        long n = _read(0, buf, (unsigned)size);
#else
        long n = (long)read(0, buf, size);
#endif
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

void print_line(t_pd *, t_symbol *s)
{
    fwrite(s->s_name, 1, strlen(s->s_name), stdout);
    putc('\n', stdout);
}

t_host_arg word_atom(const char *word)
{
    return host_is_number(word) ? t_host_arg{A_FLOAT, (t_float)strtod(word, nullptr), nullptr}
                                : t_host_arg{A_SYMBOL, 0, gensym(word)};
}

// The float that -f WORD sends: a decimal number, or nan or inf, either with
// a sign, or false for any other word.
bool float_word(const char *word, t_float &f)
{
    if (host_is_number(word)) {
        f = (t_float)strtod(word, nullptr);
        return true;
    }
    t_float sign = *word == '-' ? -1 : 1;
    const char *name = word + (*word == '-' || *word == '+');
    if (!strcmp(name, "nan"))
        f = std::numeric_limits<t_float>::quiet_NaN();
    else if (!strcmp(name, "inf"))
        f = std::numeric_limits<t_float>::infinity();
    else
        return false;
    f = std::copysign(f, sign);
    return true;
}

// One line of standard input read --words: its words are the atoms of a
// list.
void send_words(t_pd *box, const std::string &line)
{
    std::vector<t_host_arg> atoms;
    std::string word;
    for (size_t i = 0; i <= line.size(); i++) {
        char c = i < line.size() ? line[i] : ' ';
        if (c != ' ' && c != '\t' && c != '\r') {
            word += c;
        } else if (!word.empty()) {
            atoms.push_back(word_atom(word.c_str()));
            word.clear();
        }
    }
    host_list(box, (int)atoms.size(), atoms.data());
}

// Sends each line of standard input to the box.  Returns the exit status:
// 1 when a line held a zero byte (it is skipped) or the input failed.
int send_input(t_pd *box, bool words)
{
    std::vector<patch::atom> contents;
    t_pd *message = patch::message_box_new(&contents);
    host_connect(reinterpret_cast<t_object *>(message)->ob_outlet, box);
    int status = 0, line_number = 0;
    auto send = [&](const std::string &line) {
        line_number++;
        patch::error err;
        if (words)
            send_words(box, line);
        else if (patch::read_box_text(line, contents, err))
            patch::message_box_click(message);
        else {
            fprintf(stderr, "quorfel-run: standard input:%d: %s\n", line_number, err.message.c_str());
            status = 1;
        }
    };
    std::string line;
    static char buf[1 << 16];
    long n;
    while ((n = read_input(buf, sizeof buf)) > 0) {
        for (const char *c = buf, *end = buf + n; c < end;) {
            const char *newline = static_cast<const char *>(memchr(c, '\n', end - c));
            line.append(c, newline ? newline : end);
            if (!newline)
                break;
            send(line);
            line.clear();
            c = newline + 1;
        }
    }
    if (!line.empty())
        send(line);
    host_free_object(message);
    if (n < 0) {
        fputs("quorfel-run: cannot read standard input\n", stderr);
        return 1;
    }
    return status;
}

// The box that FORMAT makes when typed after "quorfel ", or null with the
// reason on stderr.
t_pd *format_box(const char *format)
{
    std::vector<patch::atom> atoms;
    patch::error err;
    // A zero byte cannot come from the command line, so the text always reads.
    patch::read_box_text(format, atoms, err);
    for (const patch::atom &a : atoms) {
        if (a.kind == patch::atom::symbol && a.text.find('$') != std::string::npos) {
            fprintf(stderr, "quorfel-run: a box replaces $1, $2, ... with its patch's arguments, "
                "so no format holds a dollar sign: '%s'\n", format);
            return nullptr;
        }
    }
    atoms.insert(atoms.begin(), patch::atom{patch::atom::symbol, 0, "quorfel"});
    return patch::object_box_new(atoms);
}

} // namespace

int main(int argc, char **argv)
{
    const char *module_option = nullptr;
    const char *patch = nullptr;
    bool words = false;
    int i = 1;
    // Every word before FORMAT that begins with '-' is an option, so that a
    // mistyped one is refused rather than taken for the format; "--" ends
    // them, for a format that begins with '-'.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char *option = argv[i];
        if (!strcmp(option, "--")) {
            ++i;
            break;
        }
        if (!strcmp(option, "--words")) {
            words = true;
            continue;
        }
        if (!strcmp(option, "--help") || !strcmp(option, "-h")) {
            fputs(usage, stdout);
            fputs(help, stdout);
            return 0;
        }
        if (!strcmp(option, "-s") || !strcmp(option, "-f")) {
            fprintf(stderr, "quorfel-run: %s comes after FORMAT (quorfel-run FORMAT %s ...); "
                            "a FORMAT that begins with '-' goes after '--': quorfel-run -- '%s' ...\n",
                option, option, option);
            return 2;
        }
        bool is_patch = !strcmp(option, "--patch");
        if (!is_patch && strcmp(option, "--module")) {
            fprintf(stderr, "quorfel-run: unknown option '%s' (quorfel-run --help lists them; "
                            "a FORMAT that begins with '-' goes after '--': quorfel-run -- '%s' ...)\n",
                option, option);
            return 2;
        }
        if (++i == argc)
            return missing_value(option, is_patch ? "a PATCH file" : "a module FILE");
        (is_patch ? patch : module_option) = argv[i];
    }
    if (patch && i != argc) {
        fprintf(stderr, "quorfel-run: --patch runs the patch alone, and takes no FORMAT or VALUE: '%s'\n", argv[i]);
        return 2;
    }
    if (!patch && i == argc)
        return bad_usage();
    const char *format = patch ? nullptr : argv[i++];
    int first_value = i;
    for (int j = first_value; j < argc; ++j) {
        bool is_float = !strcmp(argv[j], "-f");
        if (!is_float && strcmp(argv[j], "-s"))
            continue;
        if (++j == argc)
            return missing_value(argv[j - 1], is_float ? "a NUMBER" : "a WORD");
        t_float f;
        if (is_float && !float_word(argv[j], f)) {
            fprintf(stderr, "quorfel-run: -f needs a decimal number, nan or inf, not '%s'\n", argv[j]);
            return 2;
        }
    }
    std::string module = module_option ? module_option : "";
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
    buffer_output();
    if (patch)
        return run_patch(patch);
    t_pd *box = format_box(format);
    if (!box)
        return 2;
    t_class *printer_class = class_new(gensym("quorfel-run"), nullptr, nullptr,
        sizeof(t_object), CLASS_DEFAULT, A_NULL);
    class_addsymbol(printer_class, reinterpret_cast<t_method>(print_line));
    t_pd *printer = pd_new(printer_class);
    host_connect(reinterpret_cast<t_object *>(box)->ob_outlet, printer);

    int status = 0;
    if (first_value < argc) {
        for (int j = first_value; j < argc; ++j) {
            t_float f;
            if (!strcmp(argv[j], "-s")) {
                pd_symbol(box, gensym(argv[++j]));
            } else if (!strcmp(argv[j], "-f")) {
                float_word(argv[++j], f); // a word it refuses stopped the run above
                pd_float(box, f);
            } else {
                t_host_arg atom = word_atom(argv[j]);
                host_list(box, 1, &atom);
            }
        }
    } else {
        status = send_input(box, words);
    }
    host_free_object(box);
    host_free_object(printer);
    if (fflush(stdout) || ferror(stdout)) {
        fputs("quorfel-run: cannot write standard output\n", stderr);
        return 1;
    }
    return status;
}
