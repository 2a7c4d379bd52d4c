/* Declarations of the host interface that object modules use: the one
 * contract between the module (src/) and the stand-in host (host/).
 *
 * It keeps the binary layout and the C signatures of the real host's
 * interface, so a module compiled against it loads into the real host as
 * well, and a module's sources compile unchanged against either header.  It
 * declares functions only: a host that runs several instances in one process
 * has no single copy of its built-in symbols, so a module that took the
 * address of one would not load there.  gensym("symbol") is the same symbol
 * in every host. */
#ifndef QUORFEL_M_PD_H
#define QUORFEL_M_PD_H

#include <stddef.h>

#ifndef PD_FLOATSIZE
#define PD_FLOATSIZE 32
#endif

#if defined(_WIN32)
#  if defined(PD_INTERNAL)
#    define EXTERN __declspec(dllexport) extern
#  else
#    define EXTERN __declspec(dllimport) extern
#  endif
#else
#  define EXTERN extern
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if PD_FLOATSIZE == 64
typedef double t_float;
typedef double t_floatarg;
#else
typedef float t_float;
typedef float t_floatarg;
#endif

typedef struct _class t_class;
typedef struct _outlet t_outlet;
typedef struct _inlet t_inlet;
typedef struct _binbuf t_binbuf;

/* Every object the host knows begins with a pointer to its class. */
typedef t_class *t_pd;

typedef struct _symbol
{
    const char *s_name;
    t_class **s_thing;
    struct _symbol *s_next;
} t_symbol;

typedef struct _gobj
{
    t_pd g_pd;
    struct _gobj *g_next;
} t_gobj;

typedef struct _text
{
    t_gobj te_g;
    t_binbuf *te_binbuf;
    t_outlet *te_outlet;
    t_inlet *te_inlet;
    short te_xpix;
    short te_ypix;
    short te_width;
    unsigned int te_type:2;
} t_text;

typedef t_text t_object;

#define ob_pd te_g.g_pd
#define ob_outlet te_outlet
#define ob_inlet te_inlet
#define ob_binbuf te_binbuf

typedef void *(*t_newmethod)(void);
typedef void (*t_method)(void);

typedef enum
{
    A_NULL = 0,
    A_FLOAT = 1,
    A_SYMBOL = 2,
    A_POINTER = 3,
    A_SEMI = 4,
    A_COMMA = 5,
    A_DEFFLOAT = 6,
    A_DEFSYM = 7,
    A_DOLLAR = 8,
    A_DOLLSYM = 9,
    A_GIMME = 10,
    A_CANT = 11
} t_atomtype;

#define CLASS_DEFAULT 0

EXTERN t_symbol *gensym(const char *s);
EXTERN t_pd *pd_new(t_class *cls);
EXTERN t_outlet *outlet_new(t_object *owner, t_symbol *type);
EXTERN void outlet_symbol(t_outlet *x, t_symbol *s);
EXTERN void class_doaddfloat(t_class *c, t_method fn);
EXTERN void class_addsymbol(t_class *c, t_method fn);

#if PD_FLOATSIZE == 64
/* The double-precision host exports its class constructor under this name. */
EXTERN t_class *class_new64(t_symbol *name, t_newmethod newmethod,
    t_method freemethod, size_t size, int flags, t_atomtype arg1, ...);
#define class_new class_new64
#else
EXTERN t_class *class_new(t_symbol *name, t_newmethod newmethod,
    t_method freemethod, size_t size, int flags, t_atomtype arg1, ...);
#endif

#define class_addfloat(c, fn) class_doaddfloat((c), (t_method)(fn))

#ifdef __cplusplus
}
#endif

#endif /* QUORFEL_M_PD_H */
