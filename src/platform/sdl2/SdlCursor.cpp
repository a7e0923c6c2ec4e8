// SDL cursor visibility and warping.
#include "platform/sdl2/SdlCursor.h"

#include "platform/sdl2/SdlWindow.h"

#include <SDL.h>

namespace velmora {

void CSdlCursor::SetVisible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// SDL_QUERY reads the current state without changing it.
bool CSdlCursor::IsVisible() const {
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

// Only an SDL window can be warped into; other window kinds are ignored.
void CSdlCursor::Warp(IPlatformWindow& window, int x, int y) {
    if (auto* sdlWindow = dynamic_cast<CSdlWindow*>(&window))
        SDL_WarpMouseInWindow(sdlWindow->Handle(), x, y);
}

} // namespace velmora
