#include "cupsapi.h"

#include <dlfcn.h>

namespace platform::cups {
namespace {

struct Library {
    Api api;
    bool complete = false;
    QString problem; // why it cannot be used
};

// Why the last dlopen or dlsym failed, or `otherwise` where the loader gives no reason.
QString loaderError(const char *otherwise)
{
    const char *e = dlerror();
    return QString::fromLocal8Bit(e ? e : otherwise);
}

Library openLibrary()
{
    Library lib;
    // The handle is kept: the functions stay in use until the program ends. In a program that
    // links libcups itself (the print suite) this finds that same library, settings and all.
    void *const handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        lib.problem = loaderError("libcups.so.2 could not be loaded");
        return lib;
    }
#define FIB_CUPS_LOOK_UP(name)                                                                                         \
    lib.api.name = reinterpret_cast<decltype(lib.api.name)>(dlsym(handle, #name));                                     \
    if (!lib.api.name) {                                                                                               \
        lib.problem = loaderError("libcups.so.2 has no " #name);                                                       \
        return lib;                                                                                                    \
    }
    FIB_CUPS_FUNCTIONS(FIB_CUPS_LOOK_UP)
#undef FIB_CUPS_LOOK_UP
    lib.complete = true;
    return lib;
}

const Library &library()
{
    static const Library lib = openLibrary();
    return lib;
}

} // namespace

const Api *load()
{
    const Library &lib = library();
    return lib.complete ? &lib.api : nullptr;
}

QString loadProblem() { return library().problem; }

} // namespace platform::cups
