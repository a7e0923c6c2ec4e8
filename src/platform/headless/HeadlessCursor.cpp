// Headless cursor warping: the window receives the mouse-move event the system would send.
#include "platform/headless/HeadlessCursor.h"

#include "platform/headless/HeadlessWindow.h"

namespace velmora {

void CHeadlessCursor::Warp(IPlatformWindow& window, int x, int y) {
    CPlatformEvent event;
    event.type = EventType::MouseMove;
    event.x = x;
    event.y = y;
    event.dx = x - m_lastWarp.x;
    event.dy = y - m_lastWarp.y;
    m_lastWarp = {x, y};
    if (auto* headless = dynamic_cast<CHeadlessWindow*>(&window))
        headless->Inject(event);
}

} // namespace velmora
