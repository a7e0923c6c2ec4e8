// An OpenGL context of an SDL window: desktop OpenGL 3.3 core where the driver has it, else OpenGL ES 3.0.
#pragma once

#include "platform/GlContext.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace velmora {

class CSdlGlContext : public IGlContext {
public:
    // Null with the reason in outError when the window was not created for OpenGL or no context can be made.
    static std::unique_ptr<CSdlGlContext> Create(SDL_Window* window, std::string& outError);
    ~CSdlGlContext() override;
    CSdlGlContext(const CSdlGlContext&) = delete;
    CSdlGlContext& operator=(const CSdlGlContext&) = delete;

    [[nodiscard]] bool MakeCurrent() override;
    void SwapBuffers() override;
    void* GetProcAddress(const char* name) override;
    CWindowSize DrawableSize() const override;
    bool IsEmbedded() const override { return m_embedded; }

private:
    CSdlGlContext(SDL_Window* window, void* context, bool embedded)
        : m_window(window), m_context(context), m_embedded(embedded) {}

    SDL_Window* m_window;
    void* m_context;
    bool m_embedded;
};

} // namespace velmora
