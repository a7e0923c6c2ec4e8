// The software renderer's frame going to a platform window through its presenter.
#pragma once

#include "render/software/FrameOutput.h"

namespace velmora {

class IPlatformWindow;

class CWindowFrameOutput : public IFrameOutput {
public:
    // The window must outlive the output.
    explicit CWindowFrameOutput(IPlatformWindow& window) : m_window(window) {}

    void GetClientSize(int& outWidth, int& outHeight) const override;
    bool IsMinimized() const override;
    void Restore() override;
    void Present(const std::uint8_t* pixels, int width, int height, int pitch) override;

private:
    IPlatformWindow& m_window;
};

} // namespace velmora
