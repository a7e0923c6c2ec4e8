// dlopen-backed library.
#include "platform/headless/HeadlessDynamicLibrary.h"

#include <dlfcn.h>

namespace velmora {

CHeadlessDynamicLibrary::~CHeadlessDynamicLibrary() {
    // Each object owns the handle it was given; null is never closed.
    if (m_handle)
        dlclose(m_handle);
}

void* CHeadlessDynamicLibrary::Symbol(const std::string& name) {
    // Null when dlsym finds no symbol of that name.
    return dlsym(m_handle, name.c_str());
}

} // namespace velmora
