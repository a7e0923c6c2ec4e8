// The software renderer: a 32-bit frame buffer in memory that every image is blended into with integer pixel loops
// and that is handed to the window's presenter once per frame.
#pragma once

#include <memory>

#include "render/IGraphicsRenderer.h"
#include "render/Surface.h"

namespace velmora {

class CGdiRenderer : public CSurface, public IGraphicsRenderer, public std::enable_shared_from_this<CGdiRenderer> {
public:
    // The frame buffer takes the window's client size (restoring a minimised window first); true without a window
    // or when that size stays empty.
    [[nodiscard]] bool Init(IPlatformWindow* window) override;
    void BeginFrame() override {}
    void EndFrame() override { Present(); }
    // Always the frame buffer, whatever the current target.
    void ClearTarget() override { Clear(); }
    int GetWidth() const override { return CSurface::GetWidth(); }
    int GetHeight() const override { return CSurface::GetHeight(); }
    // The renderer itself while the window is the target.
    std::shared_ptr<ISurface> GetRenderTarget() const override;
    void SetRenderTarget(const std::shared_ptr<ISurface>& surface) override { m_target = surface; }
    void CaptureScreen(ISurface& surface) override;
    bool GetClearPending() const override { return m_clearPending; }
    void SetClearPending(bool pending) override { m_clearPending = pending; }
    void DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) override;
    std::shared_ptr<ISurface> CreateSurface() override;

    // The surface images are drawn into now (never null).
    ISurface& CurrentTarget() { return m_target ? *m_target : static_cast<ISurface&>(*this); }
    // Shows the whole frame buffer at the top left of the window's client area.
    void Present();

private:
    IPlatformWindow* m_window = nullptr;
    std::shared_ptr<ISurface> m_target; // empty: the frame buffer
    bool m_clearPending = false;
};

} // namespace velmora
