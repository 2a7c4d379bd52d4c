/* A loader for macOS modules on Linux, so that the stand-in host runs the
 * module built for macOS through the same tests as every other build.  The
 * calls mirror dlopen's; a file that is not Mach-O goes to dlopen itself. */
#ifndef QUORFEL_TESTS_MACHO_LOADER_H
#define QUORFEL_TESTS_MACHO_LOADER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the slice of a (universal) Mach-O bundle for this CPU and binds it
 * to the stand-in host and the C library.  Null on failure. */
void *macho_dlopen(const char *path);
void *macho_dlsym(void *handle, const char *name);
void macho_dlclose(void *handle);
/* What the last failure was. */
const char *macho_dlerror(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORFEL_TESTS_MACHO_LOADER_H */
