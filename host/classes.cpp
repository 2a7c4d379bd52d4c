// Classes and objects: registration, and instances made from creation
// arguments and released.  Classes are the process's, not an instance's:
// setup functions run once, before any instance makes boxes, and the list is
// only read afterwards.
#include "host_parts.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

t_class *classes;
int registered;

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

} // namespace

int host::class_count()
{
    return registered;
}

t_class *class_new(t_symbol *name, t_newmethod newmethod, t_method freemethod,
    size_t size, int flags, t_atomtype arg1, ...)
{
    // Every class here makes boxes, so every instance starts with a t_object.
    if (size < sizeof(t_object)) {
        fprintf(stderr, "%s: instance size %zu is smaller than an object\n",
            name->s_name, size);
        return nullptr;
    }
    t_class *c = static_cast<t_class *>(host::allocate(sizeof(t_class)));
    va_list ap;
    // The host's signature ends its named parameters with the enum, which
    // is as wide as an int and so left as it is by the promotion of
    // variadic arguments; clang warns of enums whatever their width.
    static_assert(sizeof(t_atomtype) == sizeof(int), "t_atomtype is promoted");
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(ap, arg1);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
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
    c->c_next = classes;
    classes = c;
    ++registered;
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

t_pd *pd_new(t_class *cls)
{
    t_pd *x = static_cast<t_pd *>(host::allocate(cls->c_size));
    *x = cls;
    return x;
}

int host_is_number(const char *s)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (*s == '+' || *s == '-')
        ++s;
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

// By text: a class's name is a symbol of the instance that was current when
// it was registered.
t_class *host_find_class(const char *name)
{
    for (t_class *c = classes; c; c = c->c_next)
        if (!strcmp(c->c_name->s_name, name))
            return c;
    return nullptr;
}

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
        args[i] = i < argc ? argv[i] : t_host_arg{slot, 0, gensym("")};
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
    if ((*x)->c_free)
        reinterpret_cast<void (*)(t_pd *)>((*x)->c_free)(x);
    t_object *ob = reinterpret_cast<t_object *>(x);
    for (t_outlet *o = ob->ob_outlet, *next_o; o; o = next_o) {
        next_o = o->o_next;
        for (t_outconnect *oc = o->o_connections, *next_oc; oc; oc = next_oc) {
            next_oc = oc->oc_next;
            free(oc);
        }
        free(o);
    }
    free(x);
}
