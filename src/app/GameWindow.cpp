// Game window: small-desktop fallback, full screen, fixed aspect ratio.
#include "app/GameWindow.h"

#include "app/WindowGeometry.h"
#include "app/WindowStyle.h"

namespace velmora {

bool CGameWindow::Create(int x, int y, int width, int height, const std::string& className, const std::string& title,
                         std::uint32_t style, int showCommand) {
    m_fullScreen = false;
    // The window is first made at the requested size; only a desktop too small for it, with a
    // positive size, leads to a second attempt.
    if (!CWindow::Create(x, y, width, height, className, title, style, showCommand))
        return false;
    if (!DesktopTooSmall() || width <= 0 || height <= 0)
        return true;
    const float ratio = float(width) / float(height);
    // The requested client keeps its shape: 1280x720 gives a ratio of about 1.78, so the fitted
    // client is the largest of that ratio that fits with the frame; without a fit the first window
    // stays.
    const auto fit = FitClientToDesktop({DesktopWidth(), DesktopHeight()}, {FrameWidth(), FrameHeight()}, ratio);
    if (!fit)
        return true;
    return CWindow::Create(fit->position.x, fit->position.y, fit->size.width, fit->size.height, className, title, style,
                           showCommand);
}

int CGameWindow::WindowX() const {
    return m_fullScreen ? 0 : CWindow::WindowX();
}

int CGameWindow::WindowY() const {
    return m_fullScreen ? 0 : CWindow::WindowY();
}

void CGameWindow::ToggleFullScreen() {
    IPlatformWindow* window = Handle();
    if (!window)
        return;
    // Restoring first means the state saved below is that of a normal window rather than a
    // maximised or minimised one.
    if (window->IsMinimized() || window->IsMaximized())
        window->Restore();
    if (!m_fullScreen) {
        m_savedStyle = Style();
        m_savedPosition = {CWindow::WindowX(), CWindow::WindowY()};
        m_savedClient = {ClientWidth(), ClientHeight()};
        m_fullScreen = true;
        window->SetFullScreen(true);
        // The stored client size becomes the desktop size at once, without waiting for a size
        // event.
        SetClientSizeField(DesktopWidth(), DesktopHeight());
        return;
    }
    m_fullScreen = false;
    window->SetFullScreen(false);
    Reposition(m_savedPosition.x, m_savedPosition.y, m_savedClient.width, m_savedClient.height, m_savedStyle);
}

bool CGameWindow::Hook(const CPlatformEvent& event) {
    IPlatformWindow* window = Handle();
    if (!window)
        return true;
    switch (event.type) {
    case EventType::WindowMoved:
        // Moves of a full-screen or maximised window are not recorded, so the stored position
        // stays that of the normal window.
        if (!m_fullScreen && !window->IsMaximized())
            SetPositionField(event.x, event.y);
        break;
    case EventType::WindowResized:
        KeepAspect(event);
        break;
    case EventType::SizeChanged:
        SetClientSizeField(event.width, event.height);
        break;
    default:
        break;
    }
    return true;
}

void CGameWindow::KeepAspect(const CPlatformEvent& event) {
    IPlatformWindow* window = Handle();
    // Unless the ratio is fixed and the window is in its normal state, the event's size is just
    // recorded.
    if (!m_fixedAspect || m_fullScreen || window->IsMaximized() || window->IsMinimized()) {
        SetClientSizeField(event.width, event.height);
        return;
    }
    const CWindowRect before{{CWindow::WindowX(), CWindow::WindowY()}, {ClientWidth(), ClientHeight()}};
    const CWindowRect after{window->Position(), {event.width, event.height}};
    // The correction compares the stored rect with the new one; which side drives is remembered
    // for the next resize.
    const CAspectCorrection fix = CorrectAspect(before, after, AspectRatio(), m_heightDriven);
    m_heightDriven = fix.heightDriven;
    // The window is resized only when the correction changed something, and moved only when the
    // corrected place differs; the stored fields take the corrected rect either way.
    if (fix.changed) {
        window->SetClientSize(fix.rect.size.width, fix.rect.size.height);
        if (fix.rect.position != after.position)
            window->SetPosition(fix.rect.position.x, fix.rect.position.y);
    }
    SetPositionField(fix.rect.position.x, fix.rect.position.y);
    SetClientSizeField(fix.rect.size.width, fix.rect.size.height);
}

} // namespace velmora
