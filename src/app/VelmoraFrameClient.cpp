// The engine as the main window drives it each frame.
#include "app/VelmoraFrameClient.h"

#include "app/MainWindow.h"
#include "app/PlatformScriptTarget.h"
#include "file/DynamicVariables.h"
#include "platform/Platform.h"
#include "platform/PlatformWindow.h"
#include "render/Screenshot.h"

#include <cstdio>

namespace velmora {

bool CVelmoraFrameClient::Start(CMainWindow& window) {
    m_window = &window;
    m_host = std::make_unique<CWindowEngineHost>(window, m_platform);
    m_engine.SetHost(m_host.get());
    // A log that cannot be written is reported and the game plays on with its console output.
    if (!m_runOptions.logFile.empty() && m_engine.EngineLog().OpenFile(m_runOptions.logFile))
        std::fprintf(stderr, "velmora: cannot write the log file %s\n", m_runOptions.logFile.c_str());
    IPlatformWindow* handle = window.Handle();
    if (!handle)
        return true;
    m_display =
        CEngineDisplay::Create(m_engine, *handle, CStageSettings::FromVariables(CDynamicVariables::Instance(), false));
    if (!m_display)
        return true;
    if (StartInput(*handle))
        return true;
    return m_engine.Start();
}

bool CVelmoraFrameClient::StartInput(IPlatformWindow& handle) {
    const CWindowSize size = handle.ClientSize();
    m_input = std::make_unique<CEngineInput>(m_engine, size.width, size.height);
    m_input->SetStage(&m_display->Stage());
    m_input->Touch().SetAvailable(m_platform.HasTouchDevice());
    m_input->SetCursorWarp([this](int x, int y) {
        if (m_window && m_window->Handle())
            m_platform.Cursor().Warp(*m_window->Handle(), x, y);
    });
    m_input->SetAutoClick(m_inputOptions.autoClickPeriod);
    if (m_inputOptions.inputFile.empty())
        return false;
    if (m_input->LoadInputScript(m_inputOptions.inputFile)) {
        // The game itself can still run; only the automation is missing.
        std::fprintf(stderr, "velmora: cannot read the input script %s\n", m_inputOptions.inputFile.c_str());
        return false;
    }
    m_input->SetApplyScript(false);
    m_scriptTarget = std::make_unique<CPlatformScriptTarget>(handle, size.width, size.height);
    // The events of a frame wait in the window's queue for the pump to read them before that frame's step.
    PostScriptedFrame(0);
    return false;
}

void CVelmoraFrameClient::PostScriptedFrame(std::int64_t frame) {
    if (m_scriptTarget && frame <= m_input->Script().GetLastFrame())
        m_input->Script().ApplyFrame(static_cast<int>(frame), *m_scriptTarget);
}

void CVelmoraFrameClient::Draw() {
    if (m_display && !m_closing)
        m_display->Draw();
    if (!FramesDone() || m_closing || !m_window || !m_window->Handle())
        return;
    // The last frame is drawn: the run ends here, through the window's queue like a closed window.
    m_closing = true;
    if (!m_runOptions.screenshotFile.empty())
        WriteWindowScreenshot();
    CPlatformEvent quit;
    quit.type = EventType::Quit;
    if (m_window->Handle()->PostEvent(quit))
        m_window->PostDestroy();
}

void CVelmoraFrameClient::WriteWindowScreenshot() {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    if (m_window->Handle()->Presenter().ReadBack(pixels, width, height) ||
        WritePixelsPng(pixels, width, height, m_runOptions.screenshotFile))
        std::fprintf(stderr, "velmora: cannot write the screenshot %s\n", m_runOptions.screenshotFile.c_str());
}

void CVelmoraFrameClient::PictureLost() {
    if (m_display)
        m_display->Stage().Invalidate();
}

void CVelmoraFrameClient::Step(std::uint64_t now) {
    if (FramesDone())
        return;
    // The engine clock is 32-bit milliseconds; 0 stands for "no time", so the clock starts at 1. A fixed clock
    // gives the frames the times of a headless run, so both show the same pictures.
    const std::uint32_t engineNow =
        m_runOptions.fixedClock ? FixedClockTime(m_frame) : static_cast<std::uint32_t>(now) + 1;
    if (m_input)
        (void)m_input->BeginFrame(m_frame, engineNow);
    m_engine.Step(engineNow);
    ++m_frame;
    PostScriptedFrame(m_frame);
}

void CVelmoraFrameClient::ToggleFullScreen() {
    if (m_window)
        m_window->ToggleFullScreen();
}

void CVelmoraFrameClient::MouseMoved() {
    if (m_input)
        m_input->MouseMoved(m_engine.Now());
}

void CVelmoraFrameClient::WheelNotch(int direction) {
    if (m_input)
        m_input->Input().AddWheel(direction);
}

void CVelmoraFrameClient::HandleEvent(const CPlatformEvent& event) {
    if (m_input)
        m_feed.Handle(event, *m_input, m_engine.Now());
}

} // namespace velmora
