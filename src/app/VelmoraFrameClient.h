// The engine as the main window drives it each frame.
#pragma once

#include "app/EngineDisplay.h"
#include "app/EngineInput.h"
#include "app/FrameClient.h"
#include "app/HeadlessRunner.h"
#include "app/PlatformInputFeed.h"
#include "app/WindowEngineHost.h"
#include "script/Velmora.h"

#include <memory>

namespace velmora {

class IPlatformWindow;

class CVelmoraFrameClient : public IFrameClient {
public:
    // The platform of the window the client will be started with.
    explicit CVelmoraFrameClient(IPlatform& platform) : m_platform(platform) {}

    CVelmora& Engine() { return m_engine; }
    // Scripted input and automatic clicks of the command line; set before Start.
    void SetInputOptions(const CInputOptions& options) { m_inputOptions = options; }
    // -frames, -clock fixed and -screenshot of the command line; set before Start.
    void SetRunOptions(const CRunOptions& options) { m_runOptions = options; }
    // The frame count was reached: the engine stands still and the window closes as if the player closed it.
    bool FramesDone() const { return m_runOptions.frames >= 0 && m_frame >= m_runOptions.frames; }
    CEngineInput* Input() { return m_input.get(); }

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
    void WheelNotch(int direction) override;
    void HandleEvent(const CPlatformEvent& event) override;

private:
    [[nodiscard]] bool StartInput(IPlatformWindow& handle);
    void PostScriptedFrame(std::int64_t frame);
    // At the end of a run with -screenshot: the window's own pixels, read back from it, as PNG.
    void WriteWindowScreenshot();

    IPlatform& m_platform;
    CVelmora m_engine;
    // Declared after the engine: destroyed first, while the engine it serves still exists.
    std::unique_ptr<CEngineDisplay> m_display;
    std::unique_ptr<CWindowEngineHost> m_host;
    std::unique_ptr<CEngineInput> m_input;
    CPlatformInputFeed m_feed;
    CInputOptions m_inputOptions;
    CRunOptions m_runOptions;
    bool m_closing = false;
    std::unique_ptr<IScriptedInputTarget> m_scriptTarget;
    std::int64_t m_frame = 0;
    CMainWindow* m_window = nullptr;
};

} // namespace velmora
