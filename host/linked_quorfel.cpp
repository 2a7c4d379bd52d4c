// The setup functions of a host with the quorfel module linked in: the one
// call an embedding program makes itself.
#include "pd_host.h"
#include "quorfel.h"

extern "C" const t_host_linked_setup host_linked_setups[] = {
    {"quorfel_setup", quorfel_setup},
    {nullptr, nullptr},
};
