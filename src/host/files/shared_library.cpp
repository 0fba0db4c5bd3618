/*
 * Keeps the first library that dlopen accepts and looks symbols up in it.
 */
#include "host/files/shared_library.h"

#include <dlfcn.h>

namespace host {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // RTLD_NOW resolves undefined symbols here, so a library lacking some fails now and the
        // next name is tried.
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) return;
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace host
