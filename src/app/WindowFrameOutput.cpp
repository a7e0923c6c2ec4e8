// The software renderer's frame going to a platform window through its presenter.
#include "app/WindowFrameOutput.h"

#include "platform/PlatformWindow.h"

#include <cstring>

namespace velmora {

void CWindowFrameOutput::GetClientSize(int& outWidth, int& outHeight) const
{
    const CWindowSize size = m_window.ClientSize();
    outWidth = size.width;
    outHeight = size.height;
}

bool CWindowFrameOutput::IsMinimized() const { return m_window.IsMinimized(); }

void CWindowFrameOutput::Restore() { m_window.Restore(); }

bool CWindowFrameOutput::IsShown(const std::uint8_t* pixels, int width, int height, int pitch) const
{
    if (m_shown.empty() || width != m_shownWidth || height != m_shownHeight)
        return false;
    const std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        if (std::memcmp(m_shown.data() + row * std::size_t(y), pixels + std::size_t(pitch) * std::size_t(y), row))
            return false;
    return true;
}

void CWindowFrameOutput::Present(const std::uint8_t* pixels, int width, int height, int pitch)
{
    if (!pixels || width < 1 || height < 1 || pitch < width * 4 || IsShown(pixels, width, height, pitch))
        return;
    // The frame buffer already has the client's size and the screen layout places the game inside it. A lost
    // frame (device reset, window closing) is not remembered, so the next frame tries again.
    if (m_window.Presenter().Present(CFrameView{pixels, width, height, pitch}, PresentScale::None)) {
        m_shown.clear();
        return;
    }
    const std::size_t row = std::size_t(width) * 4;
    m_shown.resize(row * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(m_shown.data() + row * std::size_t(y), pixels + std::size_t(pitch) * std::size_t(y), row);
    m_shownWidth = width;
    m_shownHeight = height;
}

} // namespace velmora
