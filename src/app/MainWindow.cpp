// Main window: engine creation, frame steps and window-event handling.
#include "app/MainWindow.h"

#include "app/WindowMessages.h"
#include "app/WindowStyle.h"
#include "file/DynamicVariables.h"

namespace velmora {

CMainWindow::CMainWindow(IPlatform& platform, ClientFactory factory)
    : CGameApplication(std::make_shared<CFps>(platform.Clock())), CGameWindow(platform), m_factory(std::move(factory)) {
}

// The engine goes first: it may still hold on to the window's presenter.
CMainWindow::~CMainWindow() {
    m_client.reset();
}

bool CMainWindow::Create(int x, int y, int width, int height, const std::string& className, const std::string& title,
                         std::uint32_t style, int showCommand) {
    m_failureReported = false;
    if (CGameWindow::Create(x, y, width, height, className, title, style, showCommand))
        return true;
    const CDynamicVariables& settings = CDynamicVariables::Instance();
    SetFixedAspect(settings.GetBool("ini.FixedAspectRatio"));
    m_screenSaver = settings.GetBool("ini.ScreenSaver");

    m_client = m_factory ? m_factory(*this) : nullptr;
    if (!m_client)
        return true;
    if (m_client->UsesSoftwareRenderer()) {
        if (ClientWidth() != width || ClientHeight() != height) {
            ShowDesktopTooSmall(Platform().MessageBox(), Handle());
            m_failureReported = true;
            return true;
        }
        Reposition(CWindow::WindowX(), CWindow::WindowY(), ClientWidth(), ClientHeight(),
                   Style() & ~(kStyleThickFrame | kStyleMaximizeBox));
    }
    return m_client->Start(*this);
}

void CMainWindow::ProcessEvents() {
    IPlatformWindow* window = Handle();
    if (!window) {
        PostQuit();
        return;
    }
    while (!m_destroyPending) {
        const std::optional<CPlatformEvent> event = window->PollEvent();
        if (!event)
            break;
        Dispatch(*event);
    }
    if (m_destroyPending)
        OnDestroy();
}

std::uint32_t CMainWindow::IdleWait() {
    return m_client && !m_destroyPending && !m_client->Skipping() ? m_client->IdleWait() : 0;
}

bool CMainWindow::WaitForEvent(std::uint32_t milliseconds) {
    IPlatformWindow* window = Handle();
    return !window || window->WaitEvent(milliseconds);
}

void CMainWindow::OnDestroy() {
    m_destroyPending = false;
    if (m_client && !m_client->ShouldExit())
        m_client->FinalSave();
    PostQuit();
}

void CMainWindow::Update() {
    if (!m_client)
        return;
    m_client->Step(Fps().Now());
    if (m_client->ShouldExit())
        PostDestroy();
    Fps().SetUnlimited(m_client->Skipping());
}

void CMainWindow::Draw() {
    if (m_client)
        m_client->Draw();
}

bool CMainWindow::Requested(WindowButton button) {
    return m_client && m_client->RequestWindowButton(button);
}

bool CMainWindow::Hook(const CPlatformEvent& event) {
    CGameWindow::Hook(event);
    if (m_screenSaver)
        HandleScreenSaverInput(event);
    IPlatformWindow* window = Handle();
    switch (event.type) {
    case EventType::Quit:
        PostDestroy();
        break;
    case EventType::CloseRequest:
        if (!Requested(kWindowButtonClose))
            PostDestroy();
        break;
    case EventType::SizeChanged:
        if (m_client && !window->IsMinimized()) {
            m_client->PictureLost();
            m_client->ClientResized(event.width, event.height);
        }
        break;
    case EventType::Exposed:
        if (m_client)
            m_client->PictureLost();
        break;
    case EventType::Maximized:
        // Maximising means full screen; a script that takes the button keeps the window as it was.
        window->Restore();
        if (!Requested(kWindowButtonMaximize) && m_client && !IsFullScreen())
            m_client->ToggleFullScreen();
        break;
    case EventType::Minimized:
        if (Requested(kWindowButtonMinimize))
            window->Restore();
        break;
    case EventType::KeyDown:
        if (event.Alt())
            HandleSystemKey(event);
        break;
    case EventType::MouseMove:
        if (m_client)
            m_client->MouseMoved();
        break;
    case EventType::MouseWheel:
        // Only a single notch counts, as with the classic wheel delta of exactly one step.
        if (m_client && (event.wheelY == 1 || event.wheelY == -1))
            m_client->WheelNotch(event.wheelY);
        break;
    default:
        break;
    }
    if (m_client)
        m_client->HandleEvent(event);
    return true;
}

// Alt+Enter switches full screen, Alt+F4 closes; each only when the script does not take the request.
// (There is no menu bar for Alt or F10 to open, so they need no swallowing.)
void CMainWindow::HandleSystemKey(const CPlatformEvent& event) {
    if (event.repeat)
        return;
    if (event.scancode == kScancodeReturn || event.scancode == kScancodeKeypadEnter) {
        if (!Requested(kWindowButtonMaximize) && m_client)
            m_client->ToggleFullScreen();
    } else if (event.scancode == kScancodeF4) {
        if (!Requested(kWindowButtonClose))
            PostDestroy();
    }
}

// A screen saver ends on any key, button or wheel, and on a mouse move away from where the mouse first showed up.
void CMainWindow::HandleScreenSaverInput(const CPlatformEvent& event) {
    switch (event.type) {
    case EventType::KeyDown:
    case EventType::MouseButtonDown:
    case EventType::MouseWheel:
        PostDestroy();
        break;
    case EventType::MouseMove: {
        const CWindowPosition position{event.x, event.y};
        if (!m_screenSaverMouse)
            m_screenSaverMouse = position;
        else if (*m_screenSaverMouse != position)
            PostDestroy();
        break;
    }
    default:
        break;
    }
}

} // namespace velmora
