/* A module built for the host of the other precision: its setup asks for
 * that host's class constructor, which this host does not have. */
#undef PD_FLOATSIZE
#define PD_FLOATSIZE OTHER_FLOATSIZE
#include "m_pd.h"

void otherfloat_setup(void)
{
    class_new(gensym("otherfloat"), 0, 0, sizeof(t_object), CLASS_DEFAULT, A_NULL);
}
