// dlopen-based library loader.
#include "platform/headless/HeadlessLibraryLoader.h"

#include "platform/headless/HeadlessDynamicLibrary.h"

#include <dlfcn.h>

namespace velmora {

std::unique_ptr<IDynamicLibrary> CHeadlessLibraryLoader::Open(const std::string& path, std::string& outError) {
    // An empty path is refused with its own message instead of being passed to dlopen.
    if (path.empty()) {
        outError = "empty library path";
        return nullptr;
    }
    // RTLD_NOW resolves every undefined symbol at load, so a missing one fails here; RTLD_LOCAL
    // keeps this library's symbols from serving libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        // dlerror may return null, so a generic message naming the path stands in.
        outError = reason ? reason : "cannot load " + path;
        return nullptr;
    }
    return std::make_unique<CHeadlessDynamicLibrary>(handle, path);
}

} // namespace velmora
