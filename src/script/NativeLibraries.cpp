// Native extension libraries of callnative.
#include "script/NativeLibraries.h"

#include "platform/PlatformFactory.h"

namespace velmora {

namespace {

using CNativeFunction = const char* (*)(const char*);
using CNativeDelete = void (*)(const char*);

} // namespace

// The function-local static is built on the first call and kept until exit, so every caller shares
// one map of loaded libraries.
CNativeLibraries& CNativeLibraries::Instance() {
    static CNativeLibraries libraries;
    return libraries;
}

IDynamicLibrary* CNativeLibraries::Load(const std::string& module) {
    // A hit also returns a stored null, so a module that failed to load once is not opened again.
    if (const auto it = m_libraries.find(module); it != m_libraries.end())
        return it->second.get();
    IDynamicLibraryLoader& loader = ProcessLibraryLoader();
    std::string error;
    std::unique_ptr<IDynamicLibrary> library = loader.Open(module, error);
    // Only a bare name is decorated: "foo" is retried as "libfoo.so" and then "./libfoo.so", and
    // "bar.so" as "libbar.so"; a name with a slash is taken as a path.
    if (!library && module.find('/') == std::string::npos) {
        std::string decorated = module;
        if (decorated.size() < 3 || decorated.compare(decorated.size() - 3, 3, ".so") != 0)
            decorated += ".so";
        if (decorated.rfind("lib", 0) != 0)
            decorated = "lib" + decorated;
        library = loader.Open(decorated, error);
        if (!library)
            library = loader.Open("./" + decorated, error);
    }
    IDynamicLibrary* loaded = library.get();
    // Stored even when null, keyed by the name as asked rather than the decorated one.
    m_libraries[module] = std::move(library);
    return loaded;
}

std::string CNativeLibraries::Call(const std::string& module, const std::string& method, const std::string& param) {
    IDynamicLibrary* library = Load(module);
    if (!library || method.empty())
        return {};
    auto function = reinterpret_cast<CNativeFunction>(library->Symbol(method));
    if (!function)
        return {};
    const char* result = function(param.c_str());
    if (!result)
        return {};
    auto release = reinterpret_cast<CNativeDelete>(library->Symbol("Delete"));
    if (!release)
        return {}; // without Delete the memory cannot be given back, so the result is not taken
    // Copied before release, because Delete gives back the buffer the result points into.
    std::string copy(result);
    release(result);
    return copy;
}

} // namespace velmora
