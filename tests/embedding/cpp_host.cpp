// A host written in C++ that has the quorfel module linked in: the C host's
// twin, with the standard library's map for the symbols.  It defines the
// seven host functions the module calls, calls quorfel_setup, makes one box
// and prints each symbol the box sends.
// usage: myapp FORMAT [NUMBER | -s WORD]...
#include "m_pd.h"
#include "quorfel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

struct _class
{
    t_newmethod newmethod;
    t_method floatmethod;
    t_method symbolmethod;
    size_t size;
};

struct _outlet
{
    t_symbol *type;
};

namespace {

_class the_class;
_outlet the_outlet;
// A map's elements stay where they are as it grows, so each symbol keeps
// its address, and its name is the key's text.
std::unordered_map<std::string, t_symbol> symbols;

}

// m_pd.h declares the host functions with C linkage, and these definitions
// take it from there: the module calls them by their C names.
t_symbol *gensym(const char *s)
{
    auto [cell, made] = symbols.try_emplace(s);
    if (made)
        cell->second.s_name = cell->first.c_str();
    return &cell->second;
}

t_class *class_new(t_symbol *name, t_newmethod newmethod, t_method, size_t size, int, t_atomtype arg1, ...)
{
    if (std::strcmp(name->s_name, "quorfel") || arg1 != A_DEFSYM)
        return nullptr;
    the_class.newmethod = newmethod;
    the_class.size = size;
    return &the_class;
}

void class_doaddfloat(t_class *c, t_method fn)
{
    c->floatmethod = fn;
}

void class_addsymbol(t_class *c, t_method fn)
{
    c->symbolmethod = fn;
}

// The box is the module's own C struct, which it fills in; the host gives
// it zeroed memory of the size its class asked for.
t_pd *pd_new(t_class *c)
{
    auto x = static_cast<t_pd *>(std::calloc(1, c->size));
    if (!x)
        std::abort();
    *x = c;
    return x;
}

t_outlet *outlet_new(t_object *owner, t_symbol *type)
{
    the_outlet.type = type;
    owner->ob_outlet = &the_outlet;
    return &the_outlet;
}

void outlet_symbol(t_outlet *o, t_symbol *s)
{
    std::printf("%s%s\n", s->s_name, o->type == gensym("symbol") ? "" : " (from an outlet not of type symbol)");
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: myapp FORMAT [NUMBER | -s WORD]...\n", stderr);
        return 2;
    }
    quorfel_setup();
    if (!the_class.newmethod || !the_class.floatmethod || !the_class.symbolmethod) {
        std::fputs("myapp: quorfel_setup registered no complete class\n", stderr);
        return 1;
    }
    // Each method is called with the type it was registered for.
    auto make = reinterpret_cast<void *(*)(t_symbol *)>(the_class.newmethod);
    auto send_float = reinterpret_cast<void (*)(t_pd *, t_floatarg)>(the_class.floatmethod);
    auto send_symbol = reinterpret_cast<void (*)(t_pd *, t_symbol *)>(the_class.symbolmethod);
    auto box = static_cast<t_pd *>(make(gensym(argv[1])));
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-s") && i + 1 < argc)
            send_symbol(box, gensym(argv[++i]));
        else
            send_float(box, static_cast<t_floatarg>(std::strtod(argv[i], nullptr)));
    }
    std::free(box);
    return 0;
}
