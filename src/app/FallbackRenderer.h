// The renderer of a game that starts on OpenGL: every call goes to the OpenGL renderer until its context fails during
// the game, then to a software renderer made on the same window. The screen, the layers and the caches hold this
// object, so none of them has to let go of the old renderer; the surfaces OpenGL made keep their pixels in memory,
// where the software renderer reads them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "render/IGraphicsRenderer.h"

namespace velmora {

class CGpuRenderer;
class IPlatformWindow;

class CFallbackRenderer : public IGraphicsRenderer {
public:
    // Told once, right after the switch, with the line for the log. `frameLost`: the frame that just ended may not
    // have reached the screen, and whatever the screen keeps in render targets is gone; it must be composed again.
    using CSwitchHandler = std::function<void(const std::string& line, bool frameLost)>;

    // `gpu` has started on `window`.
    CFallbackRenderer(std::shared_ptr<CGpuRenderer> gpu, IPlatformWindow& window);
    ~CFallbackRenderer() override;
    CFallbackRenderer(const CFallbackRenderer&) = delete;
    CFallbackRenderer& operator=(const CFallbackRenderer&) = delete;

    void SetSwitchHandler(CSwitchHandler handler) { m_onSwitch = std::move(handler); }
    bool IsSoftware() const { return m_gpu == nullptr; }

    [[nodiscard]] bool Init(IPlatformWindow* window) override { return m_current->Init(window); }
    // A context found unusable here is replaced before anything is drawn.
    void BeginFrame() override;
    // A failure the frame's drawing or showing brought out is handled after it.
    void EndFrame() override;
    void ClearTarget() override { m_current->ClearTarget(); }
    int GetWidth() const override { return m_current->GetWidth(); }
    int GetHeight() const override { return m_current->GetHeight(); }
    std::shared_ptr<ISurface> GetRenderTarget() const override { return m_current->GetRenderTarget(); }
    void SetRenderTarget(const std::shared_ptr<ISurface>& surface) override { m_current->SetRenderTarget(surface); }
    void CaptureScreen(ISurface& surface) override { m_current->CaptureScreen(surface); }
    bool GetClearPending() const override { return m_current->GetClearPending(); }
    void SetClearPending(bool pending) override { m_current->SetClearPending(pending); }
    void DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) override {
        m_current->DrawImage(image, cache);
    }
    std::shared_ptr<ISurface> CreateSurface() override { return m_current->CreateSurface(); }

private:
    // True when the switch happened.
    bool SwitchIfLost(bool frameLost);
    // The software renderer's frame buffer takes the window's client size; an empty client area (a minimised
    // window that cannot be restored) is tried again at the next frame.
    void StartSoftware();

    std::shared_ptr<CGpuRenderer> m_gpu; // null once the game has switched
    std::shared_ptr<IGraphicsRenderer> m_current;
    IPlatformWindow& m_window;
    bool m_softwareStarted = false;
    CSwitchHandler m_onSwitch;
};

} // namespace velmora
