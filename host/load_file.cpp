// Loading a module file with the system's loader (LoadLibrary on Windows,
// dlopen elsewhere, or tests/platforms/macho's loader for macOS modules on Linux).
#include "host_parts.h"

#include "module_file.h"

#include <stdio.h>
#include <string.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if defined(QUORFEL_MACHO_LOADER)
#include "macho_loader.h"
#endif

namespace {

// The loaders search their library path for a name without a folder; here
// such a name is a file in the current folder, as it is for any other program.
std::string in_current_folder(const char *path)
{
#if defined(_WIN32)
    return strpbrk(path, "/\\:") ? path : std::string(".\\") + path;
#else
    return strchr(path, '/') ? path : std::string("./") + path;
#endif
}

#if defined(_WIN32)
typedef HMODULE module_handle;

module_handle open_module(const char *path)
{
    return LoadLibraryA(path);
}

void *find_function(module_handle h, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(h, name));
}

void close_module(module_handle h)
{
    FreeLibrary(h);
}

std::string load_error()
{
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, text, sizeof text, nullptr);
    std::string s = text;
    // The system's messages end with a line break; the report is one line.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}
#elif defined(QUORFEL_MACHO_LOADER)
// Built to run macOS modules on Linux: tests/platforms/macho maps Mach-O files itself
// and hands anything else to dlopen.
typedef void *module_handle;

module_handle open_module(const char *path)
{
    return macho_dlopen(path);
}

void *find_function(module_handle h, const char *name)
{
    return macho_dlsym(h, name);
}

void close_module(module_handle h)
{
    macho_dlclose(h);
}

std::string load_error()
{
    return macho_dlerror();
}
#else
typedef void *module_handle;

module_handle open_module(const char *path)
{
    return dlopen(path, RTLD_NOW);
}

void *find_function(module_handle h, const char *name)
{
    return dlsym(h, name);
}

void close_module(module_handle h)
{
    dlclose(h);
}

std::string load_error()
{
    const char *e = dlerror();
    return e ? e : "unknown error";
}
#endif

} // namespace

int host_load_module(const char *path, char *err, size_t errsize)
{
    std::string setup_name = host::setup_name(path);
    std::string file = in_current_folder(path);
    module_file::kind kind = module_file::classify(file.c_str());
    std::string problem = module_file::refusal(kind);
    if (!problem.empty()) {
        snprintf(err, errsize, "%s: %s", path, problem.c_str());
        return 1;
    }
    module_handle h = open_module(file.c_str());
    if (!h) {
        std::string why = "cannot load module: " + load_error();
        problem = module_file::precision_refusal(file.c_str());
        snprintf(err, errsize, "%s: %s", path, (problem.empty() ? why : problem).c_str());
        return 1;
    }
    void *setup = find_function(h, setup_name.c_str());
    if (!setup) {
        snprintf(err, errsize, "%s: no function %s", path, setup_name.c_str());
        close_module(h);
        return 1;
    }
    if (host::run_setup(path, setup_name, reinterpret_cast<void (*)(void)>(setup), err, errsize)) {
        close_module(h);
        return 1;
    }
    return 0;
}
