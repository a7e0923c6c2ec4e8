// Switching a running game from OpenGL to the software renderer.
#include "app/FallbackRenderer.h"

#include "render/gl/GpuRenderer.h"
#include "render/software/GdiRenderer.h"

namespace velmora {

CFallbackRenderer::CFallbackRenderer(std::shared_ptr<CGpuRenderer> gpu, IPlatformWindow& window)
    : m_gpu(std::move(gpu)), m_current(m_gpu), m_window(window) {}

CFallbackRenderer::~CFallbackRenderer() = default;

void CFallbackRenderer::BeginFrame() {
    if (!m_gpu && !m_softwareStarted)
        StartSoftware();
    m_current->BeginFrame();
    // This frame is drawn by the software renderer from the start.
    if (SwitchIfLost(false))
        m_current->BeginFrame();
}

void CFallbackRenderer::EndFrame() {
    m_current->EndFrame();
    (void)SwitchIfLost(true);
}

bool CFallbackRenderer::SwitchIfLost(bool frameLost) {
    if (!m_gpu || !m_gpu->IsLost())
        return false;
    const std::string line = m_gpu->LossReason() + "; renderer: software (the OpenGL renderer failed during the game)";
    // The context goes before the window is drawn into without it.
    m_current.reset();
    m_gpu.reset();
    auto software = std::make_shared<CGdiRenderer>();
    m_current = software;
    StartSoftware();
    if (m_onSwitch)
        m_onSwitch(line, frameLost);
    return true;
}

void CFallbackRenderer::StartSoftware() {
    m_softwareStarted = !m_current->Init(&m_window);
}

} // namespace velmora
