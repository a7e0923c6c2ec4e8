// The software renderer's frame going to a platform window through its presenter.
#include "app/WindowFrameOutput.h"

#include "platform/PlatformWindow.h"

namespace velmora {

void CWindowFrameOutput::GetClientSize(int& outWidth, int& outHeight) const {
    const CWindowSize size = m_window.ClientSize();
    outWidth = size.width;
    outHeight = size.height;
}

bool CWindowFrameOutput::IsMinimized() const {
    return m_window.IsMinimized();
}

void CWindowFrameOutput::Restore() {
    m_window.Restore();
}

void CWindowFrameOutput::Present(const std::uint8_t* pixels, int width, int height, int pitch) {
    // The frame buffer already has the client's size and the screen layout places the game inside it. A lost
    // frame (device reset, window closing) is simply not shown; the next frame tries again. Unchanged pictures
    // never get here: the screen does not compose them.
    (void)m_window.Presenter().Present(CFrameView{pixels, width, height, pitch}, PresentScale::None);
}

} // namespace velmora
