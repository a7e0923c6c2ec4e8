// SDL tick counter.
#include "platform/sdl2/SdlClock.h"

#include <SDL.h>

namespace velmora {

std::uint64_t CSdlClock::Milliseconds() {
    return SDL_GetTicks64();
}

void CSdlClock::Sleep(std::uint32_t ms) {
    SDL_Delay(ms);
}

} // namespace velmora
