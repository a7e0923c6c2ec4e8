// An OpenGL context made for one window: the GPU renderer draws through it and shows its frames with it.
#pragma once

#include "platform/WindowTypes.h"

namespace velmora {

class IGlContext {
public:
    virtual ~IGlContext() = default;
    // Binds the context to the calling thread and the window; true on failure.
    [[nodiscard]] virtual bool MakeCurrent() = 0;
    // Shows what was drawn into the window's back buffer.
    virtual void SwapBuffers() = 0;
    // The entry point of an OpenGL function, or null.
    virtual void* GetProcAddress(const char* name) = 0;
    // The window's drawable in pixels (larger than its client size on high-density screens).
    virtual CWindowSize DrawableSize() const = 0;
    // OpenGL ES 3.0 rather than desktop OpenGL 3.3 core: the shaders take another version line.
    virtual bool IsEmbedded() const = 0;
};

} // namespace velmora
