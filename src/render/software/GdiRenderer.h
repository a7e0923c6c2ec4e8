// The software renderer: a 32-bit frame buffer in memory that every layer is blended into with integer pixel loops and
// that is handed to the window once per frame.
#pragma once

#include <memory>

#include "render/IGraphicsRenderer.h"
#include "render/Surface.h"
#include "render/software/FrameOutput.h"

namespace velmora {

class CGdiRenderer : public CSurface, public IGraphicsRenderer, public std::enable_shared_from_this<CGdiRenderer> {
public:
    explicit CGdiRenderer(std::shared_ptr<IFrameOutput> output);

    // The frame buffer takes the output's client size (restoring a minimised window first); true when that stays
    // empty. The window argument is not needed: the output already leads to it.
    [[nodiscard]] bool Init(IWindow* window) override;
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
    std::shared_ptr<ILayer> CreateLayer() override;
    std::shared_ptr<ISurface> CreateSurface() override;

    // The surface layers draw into now (never null).
    ISurface& CurrentTarget() { return m_target ? *m_target : static_cast<ISurface&>(*this); }
    // Copies the whole frame buffer to the window.
    void Present();

private:
    std::shared_ptr<IFrameOutput> m_output;
    std::shared_ptr<ISurface> m_target; // empty: the frame buffer
    bool m_clearPending = false;
};

} // namespace velmora
