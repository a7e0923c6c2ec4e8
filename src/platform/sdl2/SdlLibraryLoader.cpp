// SDL_LoadObject.
#include "platform/sdl2/SdlLibraryLoader.h"

#include "platform/sdl2/SdlDynamicLibrary.h"

#include <SDL.h>

namespace velmora {

// Null with a reason in outError on failure; on success the SDL handle and the path go to the
// returned CSdlDynamicLibrary.
std::unique_ptr<IDynamicLibrary> CSdlLibraryLoader::Open(const std::string& path, std::string& outError) {
    // An empty path is refused with its own message before SDL is asked.
    if (path.empty()) {
        outError = "empty library path";
        return nullptr;
    }
    void* handle = SDL_LoadObject(path.c_str());
    if (!handle) {
        outError = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<CSdlDynamicLibrary>(handle, path);
}

} // namespace velmora
