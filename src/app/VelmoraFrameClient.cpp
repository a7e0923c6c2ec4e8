// The engine as the main window drives it each frame.
#include "app/VelmoraFrameClient.h"

#include "app/MainWindow.h"
#include "app/WindowFrameOutput.h"
#include "file/DynamicVariables.h"

namespace velmora {

bool CVelmoraFrameClient::Start(CMainWindow& window)
{
    m_window = &window;
    m_host = std::make_unique<CWindowEngineHost>(window, m_platform);
    m_engine.SetHost(m_host.get());
    IPlatformWindow* handle = window.Handle();
    if (!handle)
        return true;
    m_output = std::make_shared<CWindowFrameOutput>(*handle);
    m_display = CEngineDisplay::Create(m_engine, m_output,
                                       CStageSettings::FromVariables(CDynamicVariables::Instance(), false));
    if (!m_display)
        return true;
    return m_engine.Start();
}

void CVelmoraFrameClient::Draw()
{
    if (m_display)
        m_display->Draw();
}

void CVelmoraFrameClient::PictureLost()
{
    if (m_output)
        m_output->Invalidate();
    if (m_display)
        m_display->Stage().Invalidate();
}

void CVelmoraFrameClient::Step(std::uint64_t now)
{
    // The engine clock is 32-bit milliseconds; 0 stands for "no time", so the clock starts at 1.
    m_engine.Step(static_cast<std::uint32_t>(now) + 1);
}

void CVelmoraFrameClient::ToggleFullScreen()
{
    if (m_window)
        m_window->ToggleFullScreen();
}

void CVelmoraFrameClient::MouseMoved()
{
    m_engine.Switches().lastMouseMove = std::max<std::uint32_t>(1, m_engine.Now());
}

} // namespace velmora
