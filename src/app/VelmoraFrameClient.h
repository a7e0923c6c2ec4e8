// The engine as the main window drives it each frame.
#pragma once

#include "app/EngineDisplay.h"
#include "app/FrameClient.h"
#include "app/WindowFrameOutput.h"
#include "app/WindowEngineHost.h"
#include "script/Velmora.h"

#include <memory>

namespace velmora {

class CVelmoraFrameClient : public IFrameClient {
public:
    // The platform of the window the client will be started with.
    explicit CVelmoraFrameClient(IPlatform& platform) : m_platform(platform) {}

    CVelmora& Engine() { return m_engine; }

    bool UsesSoftwareRenderer() const override { return true; }
    bool Start(CMainWindow& window) override;
    void Step(std::uint64_t now) override;
    void Draw() override;
    bool ShouldExit() const override { return m_engine.Status() == kStatusExit; }
    bool Skipping() const override { return m_engine.IsSkipping(); }
    void FinalSave() override { m_engine.FinalSave(); }
    bool RequestWindowButton(WindowButton button) override { return m_engine.WindowButtonRequest(button); }
    void ToggleFullScreen() override;
    void PictureLost() override;
    void ClientResized(int, int) override {}
    void MouseMoved() override;
    // Input reaches the engine once its input object is connected (IInputService).
    void WheelNotch(int) override {}
    void HandleEvent(const CPlatformEvent&) override {}

private:
    IPlatform& m_platform;
    CVelmora m_engine;
    // Declared after the engine: destroyed first, while the engine it serves still exists.
    std::unique_ptr<CEngineDisplay> m_display;
    std::shared_ptr<CWindowFrameOutput> m_output;
    std::unique_ptr<CWindowEngineHost> m_host;
    CMainWindow* m_window = nullptr;
};

} // namespace velmora
