// Loading in a host that has its modules linked in and opens no files, as
// apps on the embeddable host library and web hosts do: a module's setup
// function is found among the program's own, by the name a file's would have.
#include "host_parts.h"

#include <stdio.h>

int host_load_module(const char *path, char *err, size_t errsize)
{
    std::string name = host::setup_name(path);
    for (const t_host_linked_setup *s = host_linked_setups; s->name; ++s)
        if (name == s->name)
            return host::run_setup(path, name, s->setup, err, errsize);
    snprintf(err, errsize, "%s: no function %s linked in", path, name.c_str());
    return 1;
}
