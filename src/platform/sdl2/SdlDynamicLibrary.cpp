// SDL_LoadFunction / SDL_UnloadObject.
#include "platform/sdl2/SdlDynamicLibrary.h"

#include <SDL.h>

namespace velmora {

CSdlDynamicLibrary::~CSdlDynamicLibrary() {
    if (m_handle)
        SDL_UnloadObject(m_handle);
}

void* CSdlDynamicLibrary::Symbol(const std::string& name) {
    void* address = SDL_LoadFunction(m_handle, name.c_str());
    if (!address)
        SDL_ClearError(); // a missing symbol is an answer, not an error to keep around
    return address;
}

} // namespace velmora
