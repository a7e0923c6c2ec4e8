// The software renderer's frame buffer and renderer operations.
#include "render/software/GdiRenderer.h"

#include <cstring>

#include "render/software/Layer.h"

namespace velmora {

CGdiRenderer::CGdiRenderer(std::shared_ptr<IFrameOutput> output) : m_output(std::move(output)) {}

bool CGdiRenderer::Init(IWindow*) {
    if (!m_output)
        return true;
    int width = 0, height = 0;
    m_output->GetClientSize(width, height);
    if (width < 1 || height < 1) {
        if (!m_output->IsMinimized())
            return true;
        m_output->Restore();
        m_output->GetClientSize(width, height);
        if (width < 1 || height < 1)
            return true;
    }
    m_target.reset();
    return Create(width, height, kFormatOpaque, true);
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

std::shared_ptr<ILayer> CGdiRenderer::CreateLayer() {
    return std::make_shared<CLayer>(shared_from_this());
}

std::shared_ptr<ISurface> CGdiRenderer::CreateSurface() {
    return std::make_shared<CSurface>();
}

void CGdiRenderer::Present() {
    if (m_output && CSurface::GetWidth() > 0 && CSurface::GetHeight() > 0)
        m_output->Present(GetLine(0), CSurface::GetWidth(), CSurface::GetHeight(), GetPitch());
}

} // namespace velmora
