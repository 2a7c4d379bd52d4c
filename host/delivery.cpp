// Delivery: outlets and their connections, and messages to inlets, read the
// way a patch sends them.
#include "host_parts.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// Keeps an object's outlets and an outlet's connections as linked lists in the order they were
// made, and delivers values by calling the method slots of the receiver's class. Messages named by
// a selector and lists are narrowed to one float or symbol, so they end in pd_float or pd_symbol,
// or in a report on stderr. Delivery is a nested call: a receiver finishes, with whatever it sends
// on, before the next connection is served.
void report_no_method(t_pd *x, const char *selector)
{
    fprintf(stderr, "%s: no method for '%s'\n", (*x)->c_name->s_name, selector);
}

} // namespace

t_outlet *outlet_new(t_object *owner, t_symbol *type)
{
    t_outlet *o = static_cast<t_outlet *>(host::allocate(sizeof(t_outlet)));
    o->o_owner = owner;
    o->o_type = type;
    t_outlet **end = &owner->ob_outlet;
    // Appending at the tail makes host_outlet's index 0 the first outlet created. The walk ends at
    // a null o_next, which the zeroed allocation supplies.
    while (*end)
        end = &(*end)->o_next;
    *end = o;
    return o;
}

void outlet_symbol(t_outlet *x, t_symbol *s)
{
    for (t_outconnect *oc = x->o_connections; oc; oc = oc->oc_next)
        pd_symbol(oc->oc_to, s);
}

void pd_float(t_pd *x, t_float f)
{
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

void host_list(t_pd *x, int argc, const t_host_arg *argv)
{
    // Only the first element is delivered: the list 3 4 5 arrives as the float 3.
    if (argc == 0)
        report_no_method(x, "bang");
    else if (argv[0].a_type == A_FLOAT)
        pd_float(x, argv[0].a_float);
    else
        pd_symbol(x, argv[0].a_symbol);
}

void host_message_with(t_pd *x, t_symbol *selector, int argc, const t_host_arg *argv)
{
    // gensym gives one pointer per name, so selectors compare by address.
    if (selector == gensym("list")) {
        host_list(x, argc, argv);
    } else if (selector == gensym("float")) {
        pd_float(x, argc && argv[0].a_type == A_FLOAT ? argv[0].a_float : 0);
    } else if (selector == gensym("symbol")) {
        t_symbol *s = gensym("");
        if (argc && argv[0].a_type == A_SYMBOL) {
            s = argv[0].a_symbol;
        } else if (argc) {
            // A number becomes its %g text, so 0.5 gives the symbol "0.5".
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
    t_outconnect *oc = static_cast<t_outconnect *>(host::allocate(sizeof(t_outconnect)));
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
    // A negative n skips the loop and would otherwise return the first outlet.
    return n < 0 ? nullptr : o;
}
