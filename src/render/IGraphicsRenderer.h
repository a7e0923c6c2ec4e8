// The renderer interface: frame bracketing, render targets, drawing one described image, and the factory of this
// renderer's surfaces. Renderers know nothing of layers: the display tree describes each image it wants drawn.
#pragma once

#include <memory>

namespace velmora {

class IDrawCache;
class IPlatformWindow;
class ISurface;
struct CImageDraw;

class IGraphicsRenderer {
public:
    virtual ~IGraphicsRenderer() = default;
    // Takes the window the frames are shown in; true when the renderer cannot run on it (the screen then falls back
    // to another).
    [[nodiscard]] virtual bool Init(IPlatformWindow* window) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void ClearTarget() = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual std::shared_ptr<ISurface> GetRenderTarget() const = 0;
    // Empty returns drawing to the window.
    virtual void SetRenderTarget(const std::shared_ptr<ISurface>& surface) = 0;
    virtual void CaptureScreen(ISurface& surface) = 0;
    // The first draw after a new target replaces its contents, whatever the image's opacity and mode.
    virtual bool GetClearPending() const = 0;
    virtual void SetClearPending(bool pending) = 0;
    // Draws the image into the current target. `cache` is the image's own slot for what the renderer keeps between
    // frames: empty at first; the renderer fills or replaces it.
    virtual void DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) = 0;
    virtual std::shared_ptr<ISurface> CreateSurface() = 0;
};

} // namespace velmora
