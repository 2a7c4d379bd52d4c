// The quorfel object class: one box, one printf-style format, one symbol out
// for every number or symbol in.
#include "m_pd.h"
#include "quorfel.h"
#include "quorfel_format.h"

#if defined(_WIN32)
#define QUORFEL_EXPORT __declspec(dllexport)
#else
#define QUORFEL_EXPORT __attribute__((visibility("default")))
#endif

static t_class *quorfel_class;

typedef struct _quorfel
{
    t_object x_obj;
    t_symbol *format;
} t_quorfel;

static void *quorfel_new(t_symbol *s)
{
    t_quorfel *x = (t_quorfel *)pd_new(quorfel_class);
    // The host hands over a symbol without text only by mistake; an empty
    // text is a real, empty format and stays as it is.
    if (!s->s_name)
        s = gensym("file.%d");
    // By name, not the host's s_symbol: a host of several instances has no
    // one variable to point at.
    outlet_new(&x->x_obj, gensym("symbol"));
    x->format = s;
    return x;
}

static void quorfel_send(t_quorfel *x, const quorfel::argument &arg)
{
    char buf[quorfel::output_size];
    quorfel::format(buf, x->format->s_name, arg);
    outlet_symbol(x->x_obj.ob_outlet, gensym(buf));
}

static void quorfel_float(t_quorfel *x, t_floatarg f)
{
    quorfel_send(x, quorfel::number_argument(f));
}

static void quorfel_symbol(t_quorfel *x, t_symbol *s)
{
    quorfel_send(x, quorfel::text_argument(s->s_name));
}

extern "C" QUORFEL_EXPORT void quorfel_setup(void)
{
    t_symbol *name = gensym("quorfel");
    quorfel_class = class_new(name, (t_newmethod)quorfel_new, 0,
        sizeof(t_quorfel), CLASS_DEFAULT, A_DEFSYM, 0);
    class_doaddfloat(quorfel_class, (t_method)quorfel_float);
    class_addsymbol(quorfel_class, (t_method)quorfel_symbol);
}
