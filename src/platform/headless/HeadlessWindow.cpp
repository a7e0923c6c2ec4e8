// Headless window state and event queue.
#include "platform/headless/HeadlessWindow.h"

#include "platform/headless/HeadlessPlatform.h"

namespace velmora {

namespace {

// Builds a size event from the given size; other fields keep CPlatformEvent's defaults.
CPlatformEvent SizeEvent(EventType type, CWindowSize size) {
    CPlatformEvent event;
    event.type = type;
    event.width = size.width;
    event.height = size.height;
    return event;
}

CPlatformEvent PlainEvent(EventType type) {
    CPlatformEvent event;
    event.type = type;
    return event;
}

} // namespace

CHeadlessWindow::CHeadlessWindow(CHeadlessPlatform& platform, const CWindowDesc& desc)
    : m_platform(platform), m_title(desc.title), m_style(desc.style), m_size(desc.clientSize), m_presenter(*this) {
    // Centring needs m_size, which the initialiser list has already set. A WindowMoved event this
    // may queue is dropped on the next line, so a new window starts with an empty queue.
    SetPosition(desc.position.x, desc.position.y);
    m_events.clear();
    m_visible = desc.visible;
    m_platform.WindowCreated(this);
}

CHeadlessWindow::~CHeadlessWindow() {
    m_platform.WindowDestroyed(this);
}

void CHeadlessWindow::ApplySize(int width, int height) {
    // Resizing to the current size queues nothing, so repeated requests add no events.
    if (m_size == CWindowSize{width, height})
        return;
    m_size = {width, height};
    Queue(SizeEvent(EventType::SizeChanged, m_size));
}

void CHeadlessWindow::SetClientSize(int width, int height) {
    // Non-positive sizes are ignored, as is any request while full screen holds the desktop size.
    if (width <= 0 || height <= 0 || m_fullScreen)
        return;
    ApplySize(width, height);
}

void CHeadlessWindow::SetPosition(int x, int y) {
    const CWindowSize desktop = m_platform.DesktopSize();
    const CWindowSize frame = m_platform.FrameExtra(m_style);
    // Centring uses the outer size, client plus frame: a 1920x1080 desktop, 800x600 client and
    // 16x39 frame give x = (1920-816)/2 = 552 and y = (1080-639)/2 = 220, rounding down.
    if (x == kWindowCentred)
        x = (desktop.width - (m_size.width + frame.width)) / 2;
    if (y == kWindowCentred)
        y = (desktop.height - (m_size.height + frame.height)) / 2;
    if (m_position == CWindowPosition{x, y})
        return;
    m_position = {x, y};
    CPlatformEvent event = PlainEvent(EventType::WindowMoved);
    event.x = x;
    event.y = y;
    Queue(event);
}

void CHeadlessWindow::SetFullScreen(bool fullScreen) {
    if (fullScreen == m_fullScreen)
        return;
    if (fullScreen) {
        // Saved so leaving full screen can put it back; the position changes without a WindowMoved
        // event, and SizeChanged is queued only if the size differs.
        m_savedSize = m_size;
        m_savedPosition = m_position;
        m_fullScreen = true;
        m_position = {0, 0};
        const CWindowSize desktop = m_platform.DesktopSize();
        ApplySize(desktop.width, desktop.height);
    } else {
        m_fullScreen = false;
        m_position = m_savedPosition;
        ApplySize(m_savedSize.width, m_savedSize.height);
    }
}

void CHeadlessWindow::Minimize() {
    if (m_minimized)
        return;
    m_minimized = true;
    Queue(PlainEvent(EventType::Minimized));
}

void CHeadlessWindow::Maximize() {
    // Full screen blocks maximising. Maximized is queued before SizeChanged, and the client area
    // is the desktop less the frame: 1920x1080 minus 16x39 gives 1904x1041.
    if (m_maximized || m_fullScreen)
        return;
    m_savedSize = m_size;
    m_savedPosition = m_position;
    m_maximized = true;
    m_minimized = false;
    m_position = {0, 0};
    const CWindowSize desktop = m_platform.DesktopSize();
    const CWindowSize frame = m_platform.FrameExtra(m_style);
    Queue(PlainEvent(EventType::Maximized));
    ApplySize(desktop.width - frame.width, desktop.height - frame.height);
}

void CHeadlessWindow::Restore() {
    if (!m_minimized && !m_maximized)
        return;
    // Only leaving a maximised state brings back the saved geometry; leaving a minimised one
    // queues Restored alone.
    const bool wasMaximized = m_maximized;
    m_minimized = false;
    m_maximized = false;
    Queue(PlainEvent(EventType::Restored));
    if (wasMaximized) {
        m_position = m_savedPosition;
        ApplySize(m_savedSize.width, m_savedSize.height);
    }
}

std::optional<CPlatformEvent> CHeadlessWindow::PollEvent() {
    if (m_events.empty())
        return std::nullopt;
    CPlatformEvent event = m_events.front();
    m_events.pop_front();
    return event;
}

bool CHeadlessWindow::WaitEvent(std::uint32_t milliseconds) {
    // Sleeps only when the queue is empty, so a manual clock jumps by the full wait.
    if (m_events.empty())
        m_platform.Clock().Sleep(milliseconds);
    return false;
}

void CHeadlessWindow::Inject(const CPlatformEvent& event) {
    switch (event.type) {
    case EventType::WindowMoved:
        m_position = {event.x, event.y};
        break;
    case EventType::WindowResized:
    case EventType::SizeChanged:
        m_size = {event.width, event.height};
        break;
    case EventType::Minimized:
        m_minimized = true;
        break;
    case EventType::Maximized:
        // A repeated Maximized keeps the geometry saved by the first, so restoring returns to the
        // size before maximising.
        if (!m_maximized) {
            m_savedSize = m_size;
            m_savedPosition = m_position;
        }
        m_maximized = true;
        m_minimized = false;
        break;
    case EventType::Restored:
        m_minimized = false;
        m_maximized = false;
        break;
    default:
        break;
    }
    // Every injected event is queued, including types that change no state.
    Queue(event);
}

} // namespace velmora
