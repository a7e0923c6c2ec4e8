// Nearest-neighbour scaling of frames into the headless window's screen image.
#include "platform/headless/HeadlessPresenter.h"

#include "platform/PlatformWindow.h"
#include "platform/PresentRect.h"

#include <algorithm>
#include <cstring>

namespace velmora {

bool CHeadlessPresenter::Present(const CFrameView& frame, PresentScale scale) {
    // An invalid frame is a failure and leaves the previous screen and PresentCount unchanged.
    if (!IsValidFrame(frame))
        return true;
    const CWindowSize client = m_window.ClientSize();
    // A negative client size is treated as 0, giving an empty screen.
    m_screenWidth = std::max(client.width, 0);
    m_screenHeight = std::max(client.height, 0);
    // The screen is refilled with opaque black on each present, so whatever lies outside the
    // picture rectangle is black.
    m_screen.assign(std::size_t(m_screenWidth) * m_screenHeight, 0xFF000000u);
    const CPresentRect rect = ComputePresentRect(frame.width, frame.height, m_screenWidth, m_screenHeight, scale);
    // Both loops are clipped to the rectangle and the screen, so an unscaled frame larger than the
    // client is cropped, and an empty rectangle runs no iteration and never divides by zero.
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, m_screenHeight); ++y) {
        // Nearest source row: a 240-row frame in a 480-row rectangle maps y - rect.y = 101 to 101
        // * 240 / 480 = 50; the 64-bit product cannot overflow.
        const int sy = int(std::int64_t(y - rect.y) * frame.height / rect.height);
        const std::uint8_t* row = frame.pixels + std::size_t(sy) * frame.pitch;
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, m_screenWidth); ++x) {
            const int sx = int(std::int64_t(x - rect.x) * frame.width / rect.width);
            std::uint32_t pixel;
            // memcpy reads the pixel without assuming the row is aligned for uint32.
            std::memcpy(&pixel, row + std::size_t(sx) * 4, 4);
            m_screen[std::size_t(y) * m_screenWidth + x] = pixel;
        }
    }
    ++m_presentCount;
    return false;
}

std::uint32_t CHeadlessPresenter::ScreenPixel(int x, int y) const {
    // Outside the screen the result is 0, which differs from the opaque black 0xFF000000 of an
    // empty area.
    if (x < 0 || y < 0 || x >= m_screenWidth || y >= m_screenHeight)
        return 0;
    return m_screen[std::size_t(y) * m_screenWidth + x];
}

bool CHeadlessPresenter::ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) {
    // Before the first successful present there is no image, which counts as failure.
    if (m_screen.empty())
        return true;
    outWidth = m_screenWidth;
    outHeight = m_screenHeight;
    outPixels.resize(m_screen.size() * 4);
    // Bytes are taken low first, giving B, G, R, A per pixel whatever the host's byte order.
    for (std::size_t i = 0; i < m_screen.size(); ++i)
        for (int byte = 0; byte < 4; ++byte)
            outPixels[i * 4 + std::size_t(byte)] = std::uint8_t(m_screen[i] >> (8 * byte));
    return false;
}

} // namespace velmora
