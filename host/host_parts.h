// What the stand-in host's parts share beyond the driver interface: the
// instance whose symbols and memory a call uses, the allocator, and the two
// halves of loading (finding a setup function, then running it).
#ifndef QUORFEL_HOST_HOST_PARTS_H
#define QUORFEL_HOST_HOST_PARTS_H

#include "pd_host.h"

#include <stddef.h>

#include <string>

// The parts' own functions are not the library's interface, so calls among
// them go straight to them, not through the library's table of exports.
#if defined(__ELF__)
#define HOST_PARTS_HIDDEN __attribute__((visibility("hidden")))
#else
#define HOST_PARTS_HIDDEN
#endif

namespace host HOST_PARTS_HIDDEN {

// Zeroed memory; the host stops when there is none.
void *allocate(size_t size);

// The instance the calling thread has made current, or the first instance.
t_host_instance &current_instance();

// How many classes have been registered, by any setup function.
int class_count();

// The setup function's name for a module file or a linked-in module: the
// base name up to its first '.', then "_setup".
std::string setup_name(const char *path);

// Runs a module's setup function; 0 if it registered a class, otherwise 1
// with a one-line message in err.
int run_setup(const char *path, const std::string &name, void (*setup)(void),
    char *err, size_t errsize);

} // namespace host

#endif
