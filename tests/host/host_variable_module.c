/* A module that takes a host variable, as objects built the ordinary way
 * do; a host of several instances has no such variable, and the module
 * symbol check must refuse it. */
#include "m_pd.h"

extern t_symbol s_symbol;

void variable_setup(void)
{
    gensym(s_symbol.s_name);
}
