// Window creation, placement and event dispatch.
#include "app/Window.h"

#include "app/WindowGeometry.h"
#include "app/WindowStyle.h"

#include <cstdio>

namespace velmora {

// The qualified call runs this class's own Destroy without virtual dispatch, releasing the
// platform window before the members go away.
CWindow::~CWindow() {
    CWindow::Destroy();
}

void CWindow::ReadDesktopSize() {
    const CWindowSize desktop = m_platform.DesktopSize();
    m_desktopWidth = desktop.width;
    m_desktopHeight = desktop.height;
}

bool CWindow::Create(int x, int y, int width, int height, const std::string& className, const std::string& title,
                     std::uint32_t style, int showCommand) {
    // Any earlier window is dropped and the too-small flag cleared, so DesktopTooSmall only ever
    // describes this call.
    Destroy();
    m_desktopTooSmall = false;
    style |= kStyleClipChildren;
    m_className = className;
    m_style = style;
    m_showCommand = showCommand;
    // The desktop is read afresh so the fit check and the centring below use the current display.
    ReadDesktopSize();

    const CWindowStyle platformStyle = PlatformStyle(style);
    // The outer size is the client size plus the platform's frame extra; for example, a client of
    // 800×600 with a frame of 16×39 is 816×639 outside.
    const CWindowSize frame = m_platform.FrameExtra(platformStyle);
    m_frameWidth = frame.width;
    m_frameHeight = frame.height;
    int outerWidth = width + frame.width;
    int outerHeight = height + frame.height;
    // A width of 0 asks for a desktop-sized window and the height argument is ignored; for
    // example, a desktop of 1920×1080 with a frame of 16×39 gives a client of 1904×1041.
    if (width == 0) {
        outerWidth = m_desktopWidth;
        outerHeight = m_desktopHeight;
        width = outerWidth - frame.width;
        height = outerHeight - frame.height;
    }
    // A non-positive client size fails with no window and without the too-small flag.
    if (width <= 0 || height <= 0)
        return true;
    // A platform that cannot tell its desktop size (0) is not taken for a tiny desktop.
    if ((m_desktopWidth > 0 && outerWidth > m_desktopWidth) || (m_desktopHeight > 0 && outerHeight > m_desktopHeight)) {
        // This failure leaves Handle null, like a platform refusal, so callers tell the two apart
        // by this flag.
        m_desktopTooSmall = true;
        return true;
    }
    // For example, CentredCoordinate(1920, 816) places the outer left edge at 552.
    if (x == kWindowCentred)
        x = CentredCoordinate(m_desktopWidth, outerWidth);
    if (y == kWindowCentred)
        y = CentredCoordinate(m_desktopHeight, outerHeight);
    m_x = x;
    m_y = y;
    m_clientWidth = width;
    m_clientHeight = height;
    // Height is positive here after the checks above; 800×600 gives about 1.333.
    m_aspectRatio = float(width) / float(height);

    CWindowDesc desc;
    desc.title = title;
    desc.position = {x, y};
    desc.clientSize = {width, height};
    desc.style = platformStyle;
    desc.visible = showCommand != kShowHide;
    desc.openGl = m_openGl;
    std::string error;
    // On failure the platform fills `error`, which is only printed.
    m_handle = m_platform.CreateWindow(desc, error);
    if (!m_handle) {
        std::fprintf(stderr, "cannot create the window: %s\n", error.c_str());
        return true;
    }
    // A minimised start creates the window normally and then minimises it.
    if (showCommand == kShowMinimized || showCommand == kShowMinNoActive)
        m_handle->Minimize();
    return false;
}

void CWindow::Reposition(int x, int y, int width, int height, std::uint32_t style) {
    m_style = style;
    // Without a window, or with a non-positive size, only the style is remembered and the geometry
    // stays as it was.
    if (!m_handle || width <= 0 || height <= 0)
        return;
    const CWindowStyle platformStyle = PlatformStyle(style);
    const CWindowSize frame = m_platform.FrameExtra(platformStyle);
    m_frameWidth = frame.width;
    m_frameHeight = frame.height;
    // Centring uses the desktop size from the last Create or display change, not a fresh read.
    if (x == kWindowCentred)
        x = CentredCoordinate(m_desktopWidth, width + frame.width);
    if (y == kWindowCentred)
        y = CentredCoordinate(m_desktopHeight, height + frame.height);
    m_handle->SetStyle(platformStyle);
    m_handle->SetClientSize(width, height);
    m_handle->SetPosition(x, y);
    // The fields follow the platform calls; the aspect ratio stays as Create set it.
    m_x = x;
    m_y = y;
    m_clientWidth = width;
    m_clientHeight = height;
}

void CWindow::Destroy() {
    m_handle.reset();
}

void CWindow::SetTitle(const std::string& title) {
    if (m_handle)
        m_handle->SetTitle(title);
}

bool CWindow::Dispatch(const CPlatformEvent& event) {
    // The desktop size is refreshed before the handlers run, so they already see the new display.
    if (event.type == EventType::DisplayChanged)
        ReadDesktopSize();
    // A handler may add or remove handlers, so the walk goes over a copy.
    const auto handlers = m_handlers;
    // The map walks ids in ascending order; the first handler that answers false stops the walk
    // and the hook is skipped.
    for (const auto& [id, handler] : handlers) {
        if (!handler(event))
            return false;
    }
    return Hook(event);
}

bool CWindow::Hook(const CPlatformEvent&) {
    return true;
}

} // namespace velmora
