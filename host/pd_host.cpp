// The stand-in host: symbols, classes, instances, outlets and message
// delivery, and the loading of module files.
#include "pd_host.h"

#include "module_file.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if defined(QUORFEL_MACHO_LOADER)
#include "macho_loader.h"
#endif

// Interns names, registers classes, builds instances and passes messages between them as plain
// function calls. A module's setup function, run by host_load_module, registers its classes
// through class_new; host_find_class looks them up by name, and host_construct checks the
// arguments before calling the constructor. Outlets hang off their instance in a list, each with
// its own list of receivers, which host_connect extends and outlet_symbol walks. The symbol table,
// the class list and the class count are globals shared without a lock, so all of this belongs on
// one thread.
t_symbol s_symbol = {"symbol", 0, 0};
// Both symbols are static objects rather than carved ones. The first gensym call enters them in
// the table, so gensym("symbol") gives &s_symbol and a selector can be compared with that address.
t_symbol s_ = {"", 0, 0};

namespace {

[[noreturn]] void out_of_memory()
{
    fputs("pd: out of memory\n", stderr);
    abort();
}

// The memory comes back zeroed, and callers rely on it: a new class starts with no arguments and
// no methods, a new object with no outlets, a new outlet with no connections. Null is never
// returned, so callers don't check.
void *allocate(size_t size)
{
    void *p = calloc(1, size);
    if (!p)
        out_of_memory();
    return p;
}

// Symbols are never freed, so they are carved from large blocks: a box that
// sends a new name for every message makes a new symbol every time.
char *carve(size_t size)
{
    constexpr size_t block_size = 64 * 1024;
    static char *next;
    static size_t left;
    // Rounds up to a multiple of the alignment so that the next symbol in the block is aligned
    // too: with an alignment of 8, 29 becomes (29 + 7) & ~7 = 32.
    size = (size + alignof(t_symbol) - 1) & ~(alignof(t_symbol) - 1);
    // Anything above 16 KB gets memory of its own. The tail given up when a new block is started
    // is therefore always smaller than 16 KB, a quarter of a block.
    if (size > block_size / 4)
        return static_cast<char *>(allocate(size));
    if (size > left) {
        next = static_cast<char *>(allocate(block_size));
        left = block_size;
    }
    char *p = next;
    next += size;
    left -= size;
    return p;
}

// FNV-1a, which also measures the text on the way.
uint64_t hash_text(const char *s, size_t *length)
{
    uint64_t h = 14695981039346656037ull;
    const char *p = s;
    // The cast to unsigned char keeps bytes above 127 from being sign-extended, which would make
    // the hash depend on whether char is signed.
    for (; *p; ++p)
        h = (h ^ (unsigned char)*p) * 1099511628211ull;
    *length = p - s;
    return h;
}

// Chained through s_next; the table doubles when it holds as many symbols as
// it has buckets, which keeps chains short.
struct symbol_table
{
    // The number of buckets is a power of two and mask is one less, so hash & mask picks a bucket.
    // Before the first grow there are no buckets, and insert must not be called.
    t_symbol **buckets = nullptr;
    size_t mask = 0;
    size_t count = 0;

    void insert(t_symbol *sym, uint64_t hash)
    {
        t_symbol **bucket = &buckets[hash & mask];
        sym->s_next = *bucket;
        *bucket = sym;
        ++count;
    }

    // The first call makes 1024 buckets and later ones double them. Hashes aren't stored, so each
    // symbol's text is hashed again to find its new bucket; the symbols themselves stay where they
    // are, so pointers to them remain valid.
    void grow()
    {
        t_symbol **old = buckets;
        size_t old_size = mask + 1;
        size_t size = old ? 2 * old_size : 1024;
        buckets = static_cast<t_symbol **>(allocate(size * sizeof *buckets));
        mask = size - 1;
        // insert counts every symbol again as it is moved.
        count = 0;
        size_t length;
        for (size_t i = 0; old && i < old_size; ++i) {
            for (t_symbol *sym = old[i], *next; sym; sym = next) {
                // insert overwrites s_next, so the rest of the old chain has to be remembered
                // first.
                next = sym->s_next;
                insert(sym, hash_text(sym->s_name, &length));
            }
        }
        free(old);
    }
};

symbol_table symbols;

t_class *classes;
int class_count;

void report_no_method(t_pd *x, const char *selector)
{
    fprintf(stderr, "%s: no method for '%s'\n", (*x)->c_name->s_name, selector);
}

bool is_float_type(t_atomtype type)
{
    return type == A_FLOAT || type == A_DEFFLOAT;
}

bool too_many_arguments(const t_class *c, int argc)
{
    if (argc <= c->c_nargs)
        return false;
    fprintf(stderr, "%s: too many arguments (at most %d)\n", c->c_name->s_name,
        c->c_nargs);
    return true;
}

// Calls a constructor with its arguments in their own C types, so that each
// lands where the calling convention puts an argument of that type.  The
// detour through t_method is how the host's untyped function pointers are
// meant to be converted back.
template <typename... Args>
void *call_new(t_newmethod fn, const t_host_arg *argv, int argc, Args... args)
{
    // The arguments are added one per level of recursion. For a float and then a symbol, the calls
    // carry (), (t_float) and (t_float, t_symbol *), and the last one casts fn to exactly that
    // signature. The compile-time bound on HOST_MAXARGS ends the template expansion; the run-time
    // test against argc decides where a given call stops.
    constexpr int given = sizeof...(Args);
    if constexpr (given < HOST_MAXARGS) {
        if (given < argc) {
            const t_host_arg &a = argv[given];
            return a.a_type == A_FLOAT ? call_new(fn, argv, argc, args..., a.a_float)
                                       : call_new(fn, argv, argc, args..., a.a_symbol);
        }
    }
    using typed = void *(*)(Args...);
    return reinterpret_cast<typed>(reinterpret_cast<t_method>(fn))(args...);
}

const char *base_name(const char *path)
{
    const char *base = path;
    for (const char *p = path; *p; ++p) {
#if defined(_WIN32)
        if (*p == '\\')
            base = p + 1;
#endif
        if (*p == '/')
            base = p + 1;
    }
    return base;
}

// The loaders search their library path for a name without a folder; here
// such a name is a file in the current folder, as it is for any other program.
std::string in_current_folder(const char *path)
{
#if defined(_WIN32)
    // A colon counts as well, so a name with a drive letter is left as it is.
    return strpbrk(path, "/\\:") ? path : std::string(".\\") + path;
#else
    return strchr(path, '/') ? path : std::string("./") + path;
#endif
}

#if defined(_WIN32)
typedef HMODULE module_handle;

module_handle open_module(const char *path)
{
    return LoadLibraryA(path);
}

void *find_function(module_handle h, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(h, name));
}

void close_module(module_handle h)
{
    FreeLibrary(h);
}

std::string load_error()
{
    char text[256] = "";
    // No arguments are passed for the %1-style inserts some system messages contain, so they must
    // be ignored. If the call fails, text is still the empty string it started as.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, text, sizeof text, nullptr);
    std::string s = text;
    // The system's messages end with a line break; the report is one line.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}
#elif defined(QUORFEL_MACHO_LOADER)
// Built to run macOS modules on Linux: tests/macho maps Mach-O files itself
// and hands anything else to dlopen.
typedef void *module_handle;

module_handle open_module(const char *path)
{
    return macho_dlopen(path);
}

void *find_function(module_handle h, const char *name)
{
    return macho_dlsym(h, name);
}

void close_module(module_handle h)
{
    macho_dlclose(h);
}

std::string load_error()
{
    return macho_dlerror();
}
#else
typedef void *module_handle;

module_handle open_module(const char *path)
{
    // RTLD_NOW resolves the module's functions while loading, so a missing one is reported here
    // instead of ending the program when it is first called.
    return dlopen(path, RTLD_NOW);
}

void *find_function(module_handle h, const char *name)
{
    return dlsym(h, name);
}

void close_module(module_handle h)
{
    dlclose(h);
}

std::string load_error()
{
    // dlerror gives null when no error is pending, and a std::string can't be built from null.
    const char *e = dlerror();
    return e ? e : "unknown error";
}
#endif

} // namespace

// Returns the one symbol for a text, creating it if needed. Equal texts give the same pointer,
// which is why the rest of the host compares symbols by address. The text is copied, so the caller
// may reuse its buffer.
t_symbol *gensym(const char *s)
{
    if (!symbols.buckets) {
        symbols.grow();
        size_t length;
        symbols.insert(&s_symbol, hash_text(s_symbol.s_name, &length));
        symbols.insert(&s_, hash_text(s_.s_name, &length));
    }
    size_t length;
    uint64_t hash = hash_text(s, &length);
    for (t_symbol *sym = symbols.buckets[hash & symbols.mask]; sym; sym = sym->s_next)
        if (!strcmp(sym->s_name, s))
            return sym;
    // Mask is the bucket count less one, so this holds once there are as many symbols as buckets.
    // The hash computed above stays usable after growing, because insert applies the new mask to
    // it.
    if (symbols.count > symbols.mask)
        symbols.grow();
    // The symbol and its text share one block, the text right behind the struct with its closing
    // zero.
    char *block = carve(sizeof(t_symbol) + length + 1);
    t_symbol *sym = reinterpret_cast<t_symbol *>(block);
    char *text = block + sizeof(t_symbol);
    memcpy(text, s, length + 1);
    *sym = t_symbol{text, nullptr, nullptr};
    symbols.insert(sym, hash);
    return sym;
}

// The argument types after arg1 must end with A_NULL, or the loop reads past them. A class joins
// the list only after every check has passed, so a failed one can't be found by name and doesn't
// raise class_count.
t_class *class_new(t_symbol *name, t_newmethod newmethod, t_method freemethod,
    size_t size, int flags, t_atomtype arg1, ...)
{
    // Every class here makes boxes, so every instance starts with a t_object.
    if (size < sizeof(t_object)) {
        fprintf(stderr, "%s: instance size %zu is smaller than an object\n",
            name->s_name, size);
        return nullptr;
    }
    t_class *c = static_cast<t_class *>(allocate(sizeof(t_class)));
    va_list ap;
    va_start(ap, arg1);
    // Enum values passed through "..." are read back as int.
    for (int type = arg1; type != A_NULL; type = va_arg(ap, int)) {
        bool known = type == A_FLOAT || type == A_DEFFLOAT || type == A_SYMBOL
            || type == A_DEFSYM;
        if (!known || c->c_nargs == HOST_MAXARGS) {
            fprintf(stderr, "%s: %s\n", name->s_name,
                known ? "too many creation arguments" : "unsupported argument type");
            va_end(ap);
            free(c);
            return nullptr;
        }
        c->c_args[c->c_nargs++] = static_cast<t_atomtype>(type);
    }
    va_end(ap);
    c->c_name = name;
    c->c_new = newmethod;
    c->c_free = freemethod;
    c->c_size = size;
    c->c_flags = flags;
    // New classes go to the front, so of two classes with the same name host_find_class returns
    // the later one.
    c->c_next = classes;
    classes = c;
    ++class_count;
    return c;
}

// A failed class_new has already been reported; its setup goes on to add
// methods to the null class, which are dropped.
void class_doaddfloat(t_class *c, t_method fn)
{
    if (c)
        c->c_float = fn;
}

void class_addsymbol(t_class *c, t_method fn)
{
    if (c)
        c->c_symbol = fn;
}

// An instance begins with its class pointer, which is how (*x) reaches the methods. The class's
// c_size covers the whole instance, and everything after the pointer starts as zero.
t_pd *pd_new(t_class *cls)
{
    t_pd *x = static_cast<t_pd *>(allocate(cls->c_size));
    *x = cls;
    return x;
}

t_outlet *outlet_new(t_object *owner, t_symbol *type)
{
    t_outlet *o = static_cast<t_outlet *>(allocate(sizeof(t_outlet)));
    o->o_owner = owner;
    o->o_type = type;
    // Appending keeps outlets in the order of creation, which is the numbering host_outlet uses.
    t_outlet **end = &owner->ob_outlet;
    while (*end)
        end = &(*end)->o_next;
    *end = o;
    return o;
}

// Receivers are called in the order they were connected, and each finishes, with whatever it sends
// on, before the next one starts. A loop of connections would recurse without end; run_patch
// refuses those before calling host_connect.
void outlet_symbol(t_outlet *x, t_symbol *s)
{
    for (t_outconnect *oc = x->o_connections; oc; oc = oc->oc_next)
        pd_symbol(oc->oc_to, s);
}

void pd_float(t_pd *x, t_float f)
{
    // Methods are stored untyped, so the cast must match how they are declared: the instance, then
    // a t_floatarg, as in printer_float.
    if ((*x)->c_float)
        reinterpret_cast<void (*)(t_pd *, t_floatarg)>((*x)->c_float)(x, f);
    else
        report_no_method(x, "float");
}

void pd_symbol(t_pd *x, t_symbol *s)
{
    if ((*x)->c_symbol)
        reinterpret_cast<void (*)(t_pd *, t_symbol *)>((*x)->c_symbol)(x, s);
    else
        report_no_method(x, "symbol");
}

// Only the first element is delivered: the list "3 a" arrives as the float 3. An empty list is
// reported as a bang, for which classes here have no method.
void host_list(t_pd *x, int argc, const t_host_arg *argv)
{
    if (argc == 0)
        report_no_method(x, "bang");
    else if (argv[0].a_type == A_FLOAT)
        pd_float(x, argv[0].a_float);
    else
        pd_symbol(x, argv[0].a_symbol);
}

void host_message_with(t_pd *x, t_symbol *selector, int argc, const t_host_arg *argv)
{
    if (selector == gensym("list")) {
        host_list(x, argc, argv);
    } else if (selector == gensym("float")) {
        // A missing argument or a symbol counts as 0.
        pd_float(x, argc && argv[0].a_type == A_FLOAT ? argv[0].a_float : 0);
    } else if (selector == &s_symbol) {
        t_symbol *s = &s_;
        if (argc && argv[0].a_type == A_SYMBOL) {
            s = argv[0].a_symbol;
        } else if (argc) {
            // A number becomes the symbol of its %g text, which has six significant digits: 0.5
            // gives "0.5" and 1000000 gives "1e+06". 64 bytes are ample for that.
            char text[64];
            snprintf(text, sizeof text, "%g", (double)argv[0].a_float);
            s = gensym(text);
        }
        pd_symbol(x, s);
    } else {
        report_no_method(x, selector->s_name);
    }
}

void host_message(t_pd *x, t_symbol *selector)
{
    host_message_with(x, selector, 0, nullptr);
}

void host_connect(t_outlet *from, t_pd *to)
{
    t_outconnect *oc = static_cast<t_outconnect *>(allocate(sizeof(t_outconnect)));
    oc->oc_to = to;
    t_outconnect **end = &from->o_connections;
    while (*end)
        end = &(*end)->oc_next;
    *end = oc;
}

int host_count_outlets(const t_object *x)
{
    int n = 0;
    for (t_outlet *o = x->ob_outlet; o; o = o->o_next)
        ++n;
    return n;
}

t_outlet *host_outlet(const t_object *x, int n)
{
    t_outlet *o = x->ob_outlet;
    for (; o && n > 0; --n)
        o = o->o_next;
    // A negative n skips the loop and leaves o at the first outlet, so it needs its own test. An n
    // past the end has already run o to null.
    return n < 0 ? nullptr : o;
}

// Accepts a whole decimal number and nothing else: "5.", ".5" and "-1e3" pass, while ".", "1e",
// "0x10", "inf" and text with spaces don't, although strtod would take some of these.
int host_is_number(const char *s)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (*s == '+' || *s == '-')
        ++s;
    // Digits on both sides of the point are counted together, so one on either side is enough.
    int digits = 0;
    for (; digit(*s); ++s)
        ++digits;
    if (*s == '.')
        for (++s; digit(*s); ++s)
            ++digits;
    if (!digits)
        return 0;
    if (*s == 'e' || *s == 'E') {
        ++s;
        if (*s == '+' || *s == '-')
            ++s;
        if (!digit(*s))
            return 0;
        while (digit(*s))
            ++s;
    }
    return *s == '\0';
}

t_class *host_find_class(const char *name)
{
    t_symbol *sym = gensym(name);
    for (t_class *c = classes; c; c = c->c_next)
        if (c->c_name == sym)
            return c;
    return nullptr;
}

// Checks typed arguments against the class's declared ones and fills in those left out. Returns
// null after reporting the reason on stderr.
t_pd *host_construct(t_class *c, int argc, const t_host_arg *argv)
{
    const char *name = c->c_name->s_name;
    if (!c->c_new) {
        fprintf(stderr, "%s: cannot be created by name\n", name);
        return nullptr;
    }
    if (too_many_arguments(c, argc))
        return nullptr;
    t_host_arg args[HOST_MAXARGS];
    for (int i = 0; i < c->c_nargs; ++i) {
        t_atomtype wanted = c->c_args[i];
        // The optional types A_DEFFLOAT and A_DEFSYM are reduced to the plain type that a supplied
        // argument carries.
        t_atomtype slot = is_float_type(wanted) ? A_FLOAT : A_SYMBOL;
        if (i < argc && argv[i].a_type != slot) {
            fprintf(stderr, "%s: argument %d must be a %s\n", name, i + 1,
                slot == A_FLOAT ? "number" : "symbol");
            return nullptr;
        }
        if (i >= argc && (wanted == A_FLOAT || wanted == A_SYMBOL)) {
            fprintf(stderr, "%s: argument %d is missing\n", name, i + 1);
            return nullptr;
        }
        // An optional argument left out becomes 0 or &s_, so the constructor always receives all
        // c_nargs arguments.
        args[i] = i < argc ? argv[i] : t_host_arg{slot, 0, &s_};
    }
    t_pd *x = static_cast<t_pd *>(call_new(c->c_new, args, c->c_nargs));
    if (!x)
        fprintf(stderr, "%s: could not create\n", name);
    return x;
}

t_pd *host_new_object(const char *classname, int argc, const char *const *argv)
{
    t_class *c = host_find_class(classname);
    if (!c) {
        fprintf(stderr, "%s: no such class\n", classname);
        return nullptr;
    }
    // This must come before the loop below, which indexes c_args and the fixed args array by argc.
    // host_construct repeats the test for callers that go to it directly.
    if (too_many_arguments(c, argc))
        return nullptr;
    t_host_arg args[HOST_MAXARGS];
    for (int i = 0; i < argc; ++i) {
        if (!is_float_type(c->c_args[i])) {
            args[i] = t_host_arg{A_SYMBOL, 0, gensym(argv[i])};
        } else if (host_is_number(argv[i])) {
            args[i] = t_host_arg{A_FLOAT, (t_float)strtod(argv[i], nullptr), nullptr};
        } else {
            fprintf(stderr, "%s: argument %d must be a number, not '%s'\n",
                classname, i + 1, argv[i]);
            return nullptr;
        }
    }
    return host_construct(c, argc, args);
}

void host_free_object(t_pd *x)
{
    // The class's own cleanup runs first, while the instance and its outlets are still whole.
    if ((*x)->c_free)
        reinterpret_cast<void (*)(t_pd *)>((*x)->c_free)(x);
    t_object *ob = reinterpret_cast<t_object *>(x);
    for (t_outlet *o = ob->ob_outlet, *next_o; o; o = next_o) {
        next_o = o->o_next;
        // Only the connection records are freed, not the receivers they point to. Records in other
        // boxes that point to x remain, so nothing may be sent through them afterwards.
        for (t_outconnect *oc = o->o_connections, *next_oc; oc; oc = next_oc) {
            next_oc = oc->oc_next;
            free(oc);
        }
        free(o);
    }
    free(x);
}

int host_load_module(const char *path, char *err, size_t errsize)
{
    const char *base = base_name(path);
    // The name is cut at its first dot: "lib/foo.x.so" gives "foo_setup".
    std::string setup_name = std::string(base, strcspn(base, ".")) + "_setup";
    std::string file = in_current_folder(path);
    // The file is classified before it is opened, so a refused one is not loaded and none of its
    // code runs.
    module_file::kind kind = module_file::classify(file.c_str());
    std::string problem = module_file::refusal(kind);
    if (!problem.empty()) {
        snprintf(err, errsize, "%s: %s", path, problem.c_str());
        return 1;
    }
    module_handle h = open_module(file.c_str());
    if (!h) {
        // The loader's message is fetched before precision_refusal runs, since later system calls
        // could replace it. A precision problem, if there is one, is then reported in its place.
        std::string why = "cannot load module: " + load_error();
        problem = module_file::precision_refusal(file.c_str());
        snprintf(err, errsize, "%s: %s", path, (problem.empty() ? why : problem).c_str());
        return 1;
    }
    void *setup = find_function(h, setup_name.c_str());
    if (!setup) {
        snprintf(err, errsize, "%s: no function %s", path, setup_name.c_str());
        close_module(h);
        return 1;
    }
    // The setup function returns nothing, so a rise in class_count is the sign that it registered
    // a class. On success the module stays open, because its classes point to functions inside it.
    int before = class_count;
    reinterpret_cast<void (*)(void)>(setup)();
    if (class_count == before) {
        snprintf(err, errsize, "%s: %s registered no class", path, setup_name.c_str());
        close_module(h);
        return 1;
    }
    return 0;
}
