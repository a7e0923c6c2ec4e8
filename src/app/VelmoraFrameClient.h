// The engine as the main window drives it each frame, on whichever platform backend the window runs on (a desktop, or
// the headless backend for -headless): the engine comes from the engine assembly when the window exists.
#pragma once

#include "app/EngineAssembly.h"
#include "app/FrameClient.h"
#include "app/PlatformInputFeed.h"
#include "app/RunOptions.h"

#include <memory>
#include <string>

namespace velmora {

class CEngineInput;
class CScriptWatch;
class CVelmora;
class IPlatform;
class IPlatformWindow;
class IScriptedInputTarget;

class CVelmoraFrameClient : public IFrameClient {
public:
    // The platform of the window the client will be started with, and the run's options.
    CVelmoraFrameClient(IPlatform& platform, CRunOptions options);
    ~CVelmoraFrameClient() override;

    // The engine; only once Start made it.
    CVelmora& Engine();
    CEngineAssembly* Assembly() { return m_assembly.get(); }
    // The frame count was reached: the engine stands still and the window closes as if the player closed it.
    bool FramesDone() const { return m_options.frames >= 0 && m_frame >= m_options.frames; }
    // Why Start failed when it was not the boot script (a log or input file that cannot be read), or why a frame's
    // screenshot was not written; empty otherwise.
    const std::string& FailureMessage() const { return m_failure; }
    // At the end of a run with -screenshot: what the window shows, read back from it, as PNG. True on failure.
    [[nodiscard]] bool WriteScreenshot();
    // At the end of a run with -dumpstate. True on failure.
    [[nodiscard]] bool WriteStateDump();

    bool UsesSoftwareRenderer() const override { return true; }
    bool Start(CMainWindow& window) override;
    void Step(std::uint64_t now) override;
    void Draw() override;
    std::uint32_t IdleWait() override;
    bool ShouldExit() const override;
    bool Skipping() const override;
    void FinalSave() override;
    bool RequestWindowButton(WindowButton button) override;
    void ToggleFullScreen() override;
    void PictureLost() override;
    void ClientResized(int, int) override {}
    void MouseMoved() override;
    void WheelNotch(int direction) override;
    void HandleEvent(const CPlatformEvent& event) override;

private:
    [[nodiscard]] bool StartInput(IPlatformWindow& handle);
    // Writes the -screenshot FRAME:FILE pictures of the frame just drawn; a failure is kept for the end of the run.
    void WriteFrameShots();
    // What the window shows, read back and written as PNG; true on failure.
    [[nodiscard]] bool WriteWindowPicture(const std::string& file);
    // -start: from the fresh start to the chosen script and label.
    [[nodiscard]] bool GoToStart();
    void PostScriptedFrame(std::int64_t frame);
    // With -autoclick, Enter on the click frames while a text entry or a dialog waits.
    void AutoAnswer();
    // Keeps the reason and answers true, for Start.
    bool Fail(std::string message);
    // With VELMORA_STARTUP_TRACE set, tells on the error stream when the first frame went to the screen.
    void ReportFirstFrame();

    IPlatform& m_platform;
    CRunOptions m_options;
    std::unique_ptr<CEngineAssembly> m_assembly;
    CPlatformInputFeed m_feed;
    std::unique_ptr<IScriptedInputTarget> m_scriptTarget;
    std::unique_ptr<CScriptWatch> m_watch;
    std::string m_failure;
    std::int64_t m_frame = 0;
    // A step ran since the last drawing, or nothing was drawn yet.
    bool m_drawPending = true;
    bool m_closing = false;
    bool m_firstFrameShown = false;
    CMainWindow* m_window = nullptr;
};

} // namespace velmora
