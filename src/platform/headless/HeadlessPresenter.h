// Frame presentation of the headless backend: frames are scaled into a client-sized image in memory.
#pragma once

#include "platform/FramePresenter.h"

#include <cstdint>
#include <vector>

namespace velmora {

class IPlatformWindow;

class CHeadlessPresenter : public IFramePresenter {
public:
    explicit CHeadlessPresenter(IPlatformWindow& window) : m_window(window) {}

    [[nodiscard]] bool Present(const CFrameView& frame, PresentScale scale) override;
    [[nodiscard]] bool ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) override;

    // What the window shows: client width × height pixels, 0xAARRGGBB (bytes B, G, R, A), black outside the picture.
    const std::vector<std::uint32_t>& Screen() const { return m_screen; }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    std::uint32_t ScreenPixel(int x, int y) const;
    int PresentCount() const { return m_presentCount; }

private:
    IPlatformWindow& m_window;
    std::vector<std::uint32_t> m_screen;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_presentCount = 0;
};

} // namespace velmora
