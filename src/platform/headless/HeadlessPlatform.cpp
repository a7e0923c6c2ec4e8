// Headless backend services.
#include "platform/headless/HeadlessPlatform.h"

#include "platform/headless/HeadlessWindow.h"

namespace velmora {

CWindowSize CHeadlessPlatform::FrameExtra(const CWindowStyle& style) {
    // Frameless windows add nothing; decorated ones add m_frame, kDefaultFrame unless
    // SetDecoratedFrame changed it.
    if (style.frameless)
        return {0, 0};
    return m_frame;
}

std::unique_ptr<IPlatformWindow> CHeadlessPlatform::CreateWindow(const CWindowDesc& desc, std::string& outError) {
    if (m_failNextWindow) {
        // A requested failure covers one creation only and is cleared before refusing.
        m_failNextWindow = false;
        outError = "window creation refused";
        return nullptr;
    }
    // Zero or negative client sizes are refused.
    if (desc.clientSize.width <= 0 || desc.clientSize.height <= 0) {
        outError = "window size must be positive";
        return nullptr;
    }
    // The window keeps a reference to this platform, which is why windows must be destroyed first.
    return std::make_unique<CHeadlessWindow>(*this, desc);
}

void CHeadlessPlatform::WindowDestroyed(CHeadlessWindow* window) {
    // Only the tracked window clears the pointer, so destroying an older window leaves the newest
    // one tracked.
    if (m_window == window)
        m_window = nullptr;
}

} // namespace velmora
