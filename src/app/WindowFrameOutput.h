// The software renderer's frame going to a platform window through its presenter.
#pragma once

#include "render/software/FrameOutput.h"

#include <vector>

namespace velmora {

class IPlatformWindow;

class CWindowFrameOutput : public IFrameOutput {
public:
    // The window must outlive the output.
    explicit CWindowFrameOutput(IPlatformWindow& window) : m_window(window) {}

    void GetClientSize(int& outWidth, int& outHeight) const override;
    bool IsMinimized() const override;
    void Restore() override;
    // Skips a frame equal to the one last shown: presenting costs far more than composing (a software X server
    // spends about 4 ms of this process's time on an 800 × 600 frame), so an idle game stays cheap this way.
    void Present(const std::uint8_t* pixels, int width, int height, int pitch) override;
    // The window lost its picture (exposed, resized): the next frame is shown even when unchanged.
    void Invalidate() { m_shown.clear(); }

private:
    bool IsShown(const std::uint8_t* pixels, int width, int height, int pitch) const;

    IPlatformWindow& m_window;
    // The last presented frame, rows packed; empty when the window needs a new picture.
    std::vector<std::uint8_t> m_shown;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
};

} // namespace velmora
