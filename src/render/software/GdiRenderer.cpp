// The software renderer's frame buffer and renderer operations.
#include "render/software/GdiRenderer.h"

#include <cstring>

#include "platform/PlatformWindow.h"
#include "render/software/DrawnImage.h"

namespace velmora {

bool CGdiRenderer::Init(IPlatformWindow* window) {
    m_window = window;
    if (!m_window)
        return true;
    CWindowSize size = m_window->ClientSize();
    if (size.width < 1 || size.height < 1) {
        if (!m_window->IsMinimized())
            return true;
        m_window->Restore();
        size = m_window->ClientSize();
        if (size.width < 1 || size.height < 1)
            return true;
    }
    m_target.reset();
    return Create(size.width, size.height, kFormatOpaque, true);
}

std::shared_ptr<ISurface> CGdiRenderer::GetRenderTarget() const {
    if (m_target)
        return m_target;
    return std::const_pointer_cast<CGdiRenderer>(shared_from_this());
}

void CGdiRenderer::CaptureScreen(ISurface& surface) {
    if (&surface == this)
        return;
    if (surface.Create(CSurface::GetWidth(), CSurface::GetHeight(), kFormatOpaque, false))
        return;
    surface.Lock();
    for (int y = 0; y < CSurface::GetHeight(); ++y) {
        std::uint8_t* to = surface.GetLine(y);
        const std::uint8_t* from = GetLine(y);
        if (to && from)
            std::memcpy(to, from, std::size_t(GetPitch()));
    }
    surface.Unlock();
}

void CGdiRenderer::DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) {
    auto* drawn = dynamic_cast<CDrawnImage*>(cache.get());
    if (!drawn) {
        auto made = std::make_unique<CDrawnImage>();
        drawn = made.get();
        cache = std::move(made);
    }
    drawn->Draw(image, *this);
}

std::shared_ptr<ISurface> CGdiRenderer::CreateSurface() {
    return std::make_shared<CSurface>();
}

void CGdiRenderer::Present() {
    if (!m_window || CSurface::GetWidth() <= 0 || CSurface::GetHeight() <= 0)
        return;
    // The frame buffer already has the client's size and the screen layout places the game inside it. A lost
    // frame (device reset, window closing) is simply not shown; the next frame tries again. Unchanged pictures
    // never get here: the screen does not compose them.
    const CFrameView frame{GetLine(0), CSurface::GetWidth(), CSurface::GetHeight(), GetPitch()};
    (void)m_window->Presenter().Present(frame, PresentScale::None);
}

} // namespace velmora
