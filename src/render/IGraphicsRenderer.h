// The renderer interface: frame bracketing, render targets, and the factory of this renderer's layers and surfaces.
#pragma once

#include <memory>

namespace velmora {

class ILayer;
class ISurface;
class IWindow; // the platform layer's window

class IGraphicsRenderer {
public:
    virtual ~IGraphicsRenderer() = default;
    // True when the renderer cannot run on this window (the screen then falls back to another).
    [[nodiscard]] virtual bool Init(IWindow* window) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void ClearTarget() = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual std::shared_ptr<ISurface> GetRenderTarget() const = 0;
    // Empty returns drawing to the window.
    virtual void SetRenderTarget(const std::shared_ptr<ISurface>& surface) = 0;
    virtual void CaptureScreen(ISurface& surface) = 0;
    virtual bool GetClearPending() const = 0;
    virtual void SetClearPending(bool pending) = 0;
    virtual std::shared_ptr<ILayer> CreateLayer() = 0;
    virtual std::shared_ptr<ISurface> CreateSurface() = 0;
};

} // namespace velmora
