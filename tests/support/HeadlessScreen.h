// A window of the headless backend for tests that draw: renderers present into it, and the test reads back what it
// shows.
#pragma once

#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

class CHeadlessScreen {
public:
    CHeadlessScreen(int width, int height) {
        CWindowDesc desc;
        desc.clientSize = {width, height};
        std::string error;
        m_window = m_platform.CreateWindow(desc, error);
    }

    CHeadlessPlatform& Platform() { return m_platform; }
    CHeadlessWindow& Window() { return static_cast<CHeadlessWindow&>(*m_window); }
    const CHeadlessPresenter& Presenter() const { return static_cast<CHeadlessWindow&>(*m_window).HeadlessPresenter(); }
    int PresentCount() const { return Presenter().PresentCount(); }
    // What the window shows: bytes B, G, R, A per pixel, rows of width × 4 bytes; empty before the first frame.
    std::vector<std::uint8_t> Frame() const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(Presenter().Screen().size() * 4);
        for (const std::uint32_t pixel : Presenter().Screen())
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(std::uint8_t(pixel >> shift));
        return bytes;
    }

private:
    CHeadlessPlatform m_platform;
    std::unique_ptr<IPlatformWindow> m_window;
};

} // namespace velmora::test
