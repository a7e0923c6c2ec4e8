// SDL clipboard.
#include "platform/sdl2/SdlClipboard.h"

#include <SDL.h>

namespace velmora {

// Returns an empty string both for an empty clipboard and when SDL cannot read it.
std::string CSdlClipboard::GetText() {
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

// True means failure, since SDL returns 0 on success.
bool CSdlClipboard::SetText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) != 0;
}

} // namespace velmora
