// The engine's host in the main window.
#include "app/WindowEngineHost.h"

#include "app/MainWindow.h"
#include "platform/Platform.h"

namespace velmora {

void CWindowEngineHost::SetCaption(const std::string& utf8) {
    if (IPlatformWindow* handle = m_window.Handle())
        handle->SetTitle(utf8);
}

bool CWindowEngineHost::OpenUrl(const std::string& url) {
    return m_platform.UrlOpener().Open(url);
}

void CWindowEngineHost::ShowMessage(const std::string& utf8Text, const std::string& utf8Caption) {
    CMessageBoxRequest request;
    request.text = utf8Text;
    request.caption = utf8Caption;
    request.owner = m_window.Handle();
    (void)m_platform.MessageBox().Show(request);
}

void CWindowEngineHost::ToggleFullScreen() {
    if (m_window.Client())
        m_window.Client()->ToggleFullScreen();
}

void CWindowEngineHost::ToggleMinimize() {
    IPlatformWindow* handle = m_window.Handle();
    if (!handle)
        return;
    if (handle->IsMinimized())
        handle->Restore();
    else
        handle->Minimize();
}

bool CWindowEngineHost::IsFullScreen() {
    return m_window.IsFullScreen();
}

bool CWindowEngineHost::IsMinimized() {
    return m_window.Handle() && m_window.Handle()->IsMinimized();
}

void CWindowEngineHost::ShowCursor(bool show) {
    m_platform.Cursor().SetVisible(show);
}

} // namespace velmora
