// Native extension libraries of callnative.
#include "script/NativeLibraries.h"

#include <dlfcn.h>

#include <cstring>

namespace velmora {

namespace {

using CNativeFunction = const char* (*)(const char*);
using CNativeDelete = void (*)(const char*);

} // namespace

CNativeLibraries& CNativeLibraries::Instance()
{
    static CNativeLibraries libraries;
    return libraries;
}

void* CNativeLibraries::Load(const std::string& module)
{
    if (const auto it = m_libraries.find(module); it != m_libraries.end())
        return it->second;
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && module.find('/') == std::string::npos) {
        std::string decorated = module;
        if (decorated.size() < 3 || decorated.compare(decorated.size() - 3, 3, ".so") != 0)
            decorated += ".so";
        if (decorated.rfind("lib", 0) != 0)
            decorated = "lib" + decorated;
        handle = dlopen(decorated.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            handle = dlopen(("./" + decorated).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // A failed load is remembered too, so a missing library is not searched for on every call.
    m_libraries[module] = handle;
    return handle;
}

std::string CNativeLibraries::Call(const std::string& module, const std::string& method, const std::string& param)
{
    void* library = Load(module);
    if (!library || method.empty())
        return {};
    auto function = reinterpret_cast<CNativeFunction>(dlsym(library, method.c_str()));
    if (!function)
        return {};
    const char* result = function(param.c_str());
    if (!result)
        return {};
    auto release = reinterpret_cast<CNativeDelete>(dlsym(library, "Delete"));
    if (!release)
        return {}; // without Delete the memory cannot be given back, so the result is not taken
    std::string copy(result);
    release(result);
    return copy;
}

} // namespace velmora
