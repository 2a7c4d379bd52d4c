// What loading a module means whichever way the module came: its setup
// function is named after it and must register a class.
#include "host_parts.h"

#include <stdio.h>
#include <string.h>

std::string host::setup_name(const char *path)
{
    const char *base = path;
    for (const char *p = path; *p; ++p) {
#if defined(_WIN32)
        if (*p == '\\')
            base = p + 1;
#endif
        if (*p == '/')
            base = p + 1;
    }
    return std::string(base, strcspn(base, ".")) + "_setup";
}

int host::run_setup(const char *path, const std::string &name, void (*setup)(void),
    char *err, size_t errsize)
{
    int before = class_count();
    setup();
    if (class_count() == before) {
        snprintf(err, errsize, "%s: %s registered no class", path, name.c_str());
        return 1;
    }
    return 0;
}
