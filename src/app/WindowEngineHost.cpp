// The engine's host in the window it draws in.
#include "app/WindowEngineHost.h"

#include "app/MainWindow.h"
#include "platform/Platform.h"

namespace velmora {

// The caption goes straight to the platform window the engine draws in.
void CWindowEngineHost::SetCaption(const std::string& utf8) {
    m_window.SetTitle(utf8);
}

bool CWindowEngineHost::OpenUrl(const std::string& url) {
    return m_platform.UrlOpener().Open(url);
}

void CWindowEngineHost::ShowMessage(const std::string& utf8Text, const std::string& utf8Caption) {
    CMessageBoxRequest request;
    request.text = utf8Text;
    request.caption = utf8Caption;
    // The box is owned by the engine's window, and its answer is discarded.
    request.owner = &m_window;
    (void)m_platform.MessageBox().Show(request);
}

void CWindowEngineHost::ToggleFullScreen() {
    // Without a main window, or before it has a client, the toggle does nothing.
    if (m_mainWindow && m_mainWindow->Client())
        m_mainWindow->Client()->ToggleFullScreen();
}

void CWindowEngineHost::ToggleMinimize() {
    if (m_window.IsMinimized())
        m_window.Restore();
    else
        m_window.Minimize();
}

bool CWindowEngineHost::IsFullScreen() {
    // The main window's full-screen state wins when there is one; otherwise the platform window's
    // own state is used.
    return m_mainWindow ? m_mainWindow->IsFullScreen() : m_window.IsFullScreen();
}

bool CWindowEngineHost::IsMinimized() {
    return m_window.IsMinimized();
}

void CWindowEngineHost::ShowCursor(bool show) {
    m_platform.Cursor().SetVisible(show);
}

} // namespace velmora
