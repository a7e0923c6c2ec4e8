// SDL start-up, desktop queries and window creation.
#include "platform/sdl2/SdlPlatform.h"

#include "platform/sdl2/SdlWindow.h"

#include <SDL.h>

namespace velmora {

std::unique_ptr<CSdlPlatform> CSdlPlatform::Create(std::string& outError) {
    // The window's close button is a request the game may refuse, so it must not turn into SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen game keeps its window when another program takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Software frames go straight into the window's surface; without this SDL would back that surface with an
    // OpenGL texture and load the whole GPU driver for a copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only video starts here, so the first frame is not kept waiting. Game pads start after the first frame
    // (CSdlWindow::PollEvent); audio starts when the first sound is played, in the audio output
    // (SDL_InitSubSystem(SDL_INIT_AUDIO) in CSdlAudioOutput), never at start-up.
    // The engine draws the composition itself; the input method's own candidate list stays on, placed beside the
    // text by SDL_SetTextInputRect, and long compositions arrive whole instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        outError = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    return std::unique_ptr<CSdlPlatform>(new CSdlPlatform());
}

CSdlPlatform::~CSdlPlatform() {
    m_audio.reset();
    m_events.reset();
    SDL_Quit();
}

CWindowSize CSdlPlatform::DesktopSize() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {0, 0};
    return {mode.w, mode.h};
}

CWindowSize CSdlPlatform::FrameExtra(const CWindowStyle& style) {
    if (style.frameless)
        return {0, 0};
    return m_decoratedFrame;
}

std::unique_ptr<IPlatformWindow> CSdlPlatform::CreateWindow(const CWindowDesc& desc, std::string& outError) {
    // Created in its final visibility: showing a hidden window would map it twice.
    Uint32 flags = (desc.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.style.frameless)
        flags |= SDL_WINDOW_BORDERLESS;
    if (desc.style.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (desc.openGl)
        flags |= SDL_WINDOW_OPENGL;
    const auto coordinate = [](int value) { return value == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : value; };
    SDL_Window* handle = SDL_CreateWindow(desc.title.c_str(), coordinate(desc.position.x), coordinate(desc.position.y),
                                          desc.clientSize.width, desc.clientSize.height, flags);
    if (!handle) {
        outError = SDL_GetError();
        return nullptr;
    }
    auto window = std::make_unique<CSdlWindow>(handle, *m_events);
    window->SetStyle(desc.style);
    if (!desc.style.frameless) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(handle, &top, &left, &bottom, &right) == 0)
            m_decoratedFrame = {left + right, top + bottom};
    }
    return window;
}

bool CSdlPlatform::HasTouchDevice() {
    return SDL_GetNumTouchDevices() > 0;
}

} // namespace velmora
