// OpenGL contexts through SDL.
#include "platform/sdl2/SdlGlContext.h"

#include <SDL.h>

namespace velmora {

namespace {

void AskFor(int profile, int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer composes into its own frame texture: the window needs neither depth nor stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

} // namespace

std::unique_ptr<CSdlGlContext> CSdlGlContext::Create(SDL_Window* window, std::string& outError) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        outError = "the window was not made for OpenGL";
        return nullptr;
    }
    bool embedded = false;
    AskFor(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        const std::string desktopError = SDL_GetError();
        AskFor(SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
        context = SDL_GL_CreateContext(window);
        if (!context) {
            outError = "OpenGL 3.3: " + desktopError + "; OpenGL ES 3.0: " + SDL_GetError();
            return nullptr;
        }
        embedded = true;
    }
    // The frame pump paces the frames; waiting for the display here as well would halve a skipping run's speed.
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<CSdlGlContext>(new CSdlGlContext(window, context, embedded));
}

CSdlGlContext::~CSdlGlContext() {
    if (SDL_GL_GetCurrentContext() == m_context)
        SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
}

bool CSdlGlContext::MakeCurrent() {
    return SDL_GL_MakeCurrent(m_window, m_context) != 0;
}

void CSdlGlContext::SwapBuffers() {
    SDL_GL_SwapWindow(m_window);
}

void* CSdlGlContext::GetProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

CWindowSize CSdlGlContext::DrawableSize() const {
    CWindowSize size;
    SDL_GL_GetDrawableSize(m_window, &size.width, &size.height);
    return size;
}

} // namespace velmora
