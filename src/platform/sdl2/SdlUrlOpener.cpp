// SDL_OpenURL.
#include "platform/sdl2/SdlUrlOpener.h"

#include <SDL.h>

namespace velmora {

// True when nothing was opened: the URL is empty, or SDL_OpenURL failed.
bool CSdlUrlOpener::Open(const std::string& url) {
    return url.empty() || SDL_OpenURL(url.c_str()) != 0;
}

} // namespace velmora
