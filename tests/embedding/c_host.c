/* A host written in C that has the quorfel module linked in, as an app on
 * the embeddable host library has it: it defines the seven host functions
 * the module calls, calls quorfel_setup, makes one box and prints each
 * symbol the box sends.  The module needs no C++ runtime, so the C
 * compiler alone links it.
 * usage: myapp FORMAT [NUMBER | -s WORD]... */
#include "m_pd.h"
#include "quorfel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

static struct _class the_class;
static struct _outlet the_outlet;

/* Few symbols are made here, so a list will do. */
struct symbol_cell
{
    t_symbol symbol;
    struct symbol_cell *next;
};
static struct symbol_cell *symbols;

t_symbol *gensym(const char *s)
{
    struct symbol_cell *c;
    for (c = symbols; c; c = c->next)
        if (!strcmp(c->symbol.s_name, s))
            return &c->symbol;
    c = (struct symbol_cell *)calloc(1, sizeof *c + strlen(s) + 1);
    if (!c)
        abort();
    c->symbol.s_name = strcpy((char *)(c + 1), s);
    c->next = symbols;
    symbols = c;
    return &c->symbol;
}

t_class *class_new(t_symbol *name, t_newmethod newmethod, t_method freemethod,
    size_t size, int flags, t_atomtype arg1, ...)
{
    (void)freemethod;
    (void)flags;
    if (strcmp(name->s_name, "quorfel") || arg1 != A_DEFSYM)
        return 0;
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

t_pd *pd_new(t_class *c)
{
    t_pd *x = (t_pd *)calloc(1, c->size);
    if (!x)
        abort();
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
    printf("%s%s\n", s->s_name, o->type == gensym("symbol") ? "" : " (from an outlet not of type symbol)");
}

int main(int argc, char **argv)
{
    int i;
    t_pd *box;
    if (argc < 2) {
        fputs("usage: myapp FORMAT [NUMBER | -s WORD]...\n", stderr);
        return 2;
    }
    quorfel_setup();
    if (!the_class.newmethod || !the_class.floatmethod || !the_class.symbolmethod) {
        fputs("myapp: quorfel_setup registered no complete class\n", stderr);
        return 1;
    }
    box = (t_pd *)((void *(*)(t_symbol *))the_class.newmethod)(gensym(argv[1]));
    for (i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "-s") && i + 1 < argc)
            ((void (*)(t_pd *, t_symbol *))the_class.symbolmethod)(box, gensym(argv[++i]));
        else
            ((void (*)(t_pd *, t_floatarg))the_class.floatmethod)(box, (t_floatarg)strtod(argv[i], 0));
    }
    free(box);
    return 0;
}
