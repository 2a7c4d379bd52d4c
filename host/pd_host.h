/* The stand-in host's driver interface: what a program that runs modules
 * (quorfel-run, the tests) uses to load them, make boxes, connect them and
 * send them messages.  Modules themselves only ever see m_pd.h. */
#ifndef QUORFEL_HOST_PD_HOST_H
#define QUORFEL_HOST_PD_HOST_H

#include "m_pd.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most creation arguments a class may ask for. */
#define HOST_MAXARGS 5

struct _class
{
    t_symbol *c_name;
    t_newmethod c_new;
    t_method c_free;
    size_t c_size;
    int c_flags;
    /* The argument types as given to class_new, closed by A_NULL. */
    int c_nargs;
    t_atomtype c_args[HOST_MAXARGS + 1];
    t_method c_float;  /* void (*)(t_pd *, t_floatarg), or null */
    t_method c_symbol; /* void (*)(t_pd *, t_symbol *), or null */
    t_class *c_next;   /* the host's list of registered classes */
};

typedef struct _outconnect
{
    t_pd *oc_to;
    struct _outconnect *oc_next;
} t_outconnect;

struct _outlet
{
    t_object *o_owner;
    t_symbol *o_type;
    struct _outlet *o_next;       /* the owner's next outlet */
    t_outconnect *o_connections;  /* in the order they were made */
};

/* One creation argument, already typed: a_type is A_FLOAT or A_SYMBOL. */
typedef struct _host_arg
{
    t_atomtype a_type;
    t_float a_float;
    t_symbol *a_symbol;
} t_host_arg;

/* Host instances.  Each has its own symbol table, whose symbols live as long
 * as it does, and its own boxes; classes are shared by all, and registered
 * once, before any instance is used on another thread.  Every call a thread
 * makes goes to the instance it set last (the first instance until it sets
 * one); an instance is used by one thread at a time. */
typedef struct _host_instance t_host_instance;
EXTERN t_host_instance *host_new_instance(void);
/* Null sets the first instance, which always exists. */
EXTERN void host_set_instance(t_host_instance *instance);
/* Releases its symbols; free its boxes first. */
EXTERN void host_free_instance(t_host_instance *instance);

/* Loads a module and runs its setup function, named after the file: the
 * base name up to its first '.', then "_setup".  A host built with the file
 * loader (the library quorfel-host) opens the file: a path without a folder
 * names a file in the current folder, and the system's library path is
 * never searched.  A host with its modules linked in (quorfel-host-linked)
 * opens no file and finds the setup function in host_linked_setups.
 * Returns 0 on success; otherwise non-zero, with a one-line message in err
 * that names the file and says what is wrong with it. */
EXTERN int host_load_module(const char *path, char *err, size_t errsize);

/* What a program built on quorfel-host-linked provides: its modules' setup
 * functions, closed by an entry whose name is null. */
typedef struct _host_linked_setup
{
    const char *name;
    void (*setup)(void);
} t_host_linked_setup;
extern const t_host_linked_setup host_linked_setups[];

/* The class registered under that name, or null. */
EXTERN t_class *host_find_class(const char *name);

/* Makes an instance from creation words, as a box's text holds them: a word
 * for a float argument must read as a decimal number, any word fills a symbol
 * argument; missing A_DEFFLOAT and A_DEFSYM arguments are 0 and the empty
 * symbol.  On a mistake, prints a line on stderr and returns null. */
EXTERN t_pd *host_new_object(const char *classname, int argc,
    const char *const *argv);

/* The same from arguments already typed, which may be anything at all, such
 * as a symbol without text. */
EXTERN t_pd *host_construct(t_class *c, int argc, const t_host_arg *argv);

/* Runs the class's free method and releases the instance and its outlets.
 * Free a sender before the receivers it is connected to. */
EXTERN void host_free_object(t_pd *x);

/* Nonzero if the text reads wholly as a decimal number, such as "3", "-2.5",
 * ".5", "1e3" or "+4"; hexadecimal, "inf" and "nan" do not. */
EXTERN int host_is_number(const char *text);

/* Messages.  Anything without a method prints the line
 * "CLASSNAME: no method for 'SELECTOR'" on stderr and is dropped. */
EXTERN void pd_float(t_pd *x, t_float f);
EXTERN void pd_symbol(t_pd *x, t_symbol *s);
/* A message as a patch sends it: a selector and its atoms.  "float" and
 * "symbol" take their first atom (0 and the empty symbol without one; a
 * number after "symbol" becomes its text); "list" is a list; any other
 * selector, "bang" included, finds no method here. */
EXTERN void host_message_with(t_pd *x, t_symbol *selector, int argc,
    const t_host_arg *argv);
/* A list, which is also what a message whose first atom is a number is.  No
 * class here has a list method, so the list is spread over the inlets: its
 * first atom goes to the float or symbol method, the rest would go to further
 * inlets, and as no box here has any, they are dropped.  The empty list acts
 * as bang. */
EXTERN void host_list(t_pd *x, int argc, const t_host_arg *argv);
/* A message of a selector alone. */
EXTERN void host_message(t_pd *x, t_symbol *selector);

/* Every message that leaves the outlet goes on to the receiver too. */
EXTERN void host_connect(t_outlet *from, t_pd *to);

EXTERN int host_count_outlets(const t_object *x);
/* The outlet numbered from 0, or null. */
EXTERN t_outlet *host_outlet(const t_object *x, int n);

#ifdef __cplusplus
}
#endif

#endif /* QUORFEL_HOST_PD_HOST_H */
