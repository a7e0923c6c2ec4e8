// The slider: placement of the knob from the value and dragging it back to a value.
#include "controls/UISlider.h"

#include "display/ImageLayer.h"
#include "display/LayerInput.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/ImageLoaders.h"

#include <cmath>

namespace velmora {

CUISlider::CUISlider(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<CImageLoaders> loaders)
    : m_renderer(std::move(renderer)), m_loaders(std::move(loaders)),
      m_background(std::make_shared<CImageLayer>(m_renderer)), m_knob(std::make_shared<CImageLayer>(m_renderer)) {}

std::shared_ptr<IDisplayObject> CUISlider::Clone(bool) const {
    return std::make_shared<CUISlider>(*this);
}

bool CUISlider::Setup(const CSetup& setup) {
    if (!setup.width && !setup.height)
        return true;
    if (!m_renderer || !m_loaders)
        return true;
    m_vertical = !setup.width;
    m_minimum = setup.minimum;
    m_range = setup.maximum - setup.minimum;
    m_onSlide = setup.onSlide;
    const auto load = [this](const std::string& path, CImageLayer& layer) {
        std::shared_ptr<ISurface> surface = m_renderer->CreateSurface();
        if (!surface || path.empty() || m_loaders->Load(*surface, path))
            return true;
        layer.SetSurface(surface);
        return false;
    };
    if (load(setup.backgroundPath, *m_background) || load(setup.controllerPath, *m_knob))
        return true;
    m_background->SetLeft(setup.x);
    m_background->SetTop(setup.y);
    m_track =
        m_vertical ? m_background->GetHeight() - m_knob->GetHeight() : m_background->GetWidth() - m_knob->GetWidth();
    // An empty range or track has no position for a value: the knob rests at the start.
    const float offset = m_range != 0 && m_track > 0
                             ? static_cast<float>(setup.now - m_minimum) * m_track / static_cast<float>(m_range)
                             : 0.0f;
    m_knob->SetLeft(m_vertical ? setup.x : setup.x + offset);
    m_knob->SetTop(m_vertical ? setup.y + offset : setup.y);
    return false;
}

float CUISlider::KnobPosition() const {
    return m_vertical ? m_knob->GetTop() - m_background->GetTop() : m_knob->GetLeft() - m_background->GetLeft();
}

int CUISlider::ValueAt(float knobPosition) const {
    if (m_track <= 0 || m_range == 0)
        return m_minimum;
    return m_minimum + static_cast<int>(std::trunc(knobPosition * static_cast<float>(m_range) / m_track));
}

void CUISlider::Update(const CMatrix2D& parent, float parentAlpha) {
    m_screen = parent;
    CDisplayObject::Update(parent, parentAlpha);
}

void CUISlider::OnUpdate(const CMatrix2D& world, float alpha, int) {
    m_background->Update(world, alpha);
    m_knob->Update(world, alpha);
    const ILayerInput* input = GetLayerInput();
    if (!input || !input->IsHeld(kKeyLeftButton)) {
        m_dragging = false;
        return;
    }
    // The pointer in the slider's own pixels: the screen point of the game point, back through this object's matrix.
    const TPoint<float> game = input->GetMousePoint();
    CMatrix2D inverse;
    if (world.Invert(inverse))
        return;
    const TPoint<float> at = inverse.Map(m_screen.Map({std::floor(game.x) + 0.5f, std::floor(game.y) + 0.5f}));
    TPoint<float> local = at;
    local.x -= m_vertical ? 0 : m_knob->GetWidth() / 2;
    local.y -= m_vertical ? m_knob->GetHeight() / 2 : 0;
    const float p = m_vertical ? local.y : local.x;
    if (!m_dragging) {
        // Only a press that begins on the background starts a drag.
        if (input->IsPressed(kKeyLeftButton) && at.x >= m_background->GetLeft() && at.x <= m_background->GetRight() &&
            at.y >= m_background->GetTop() && at.y <= m_background->GetBottom())
            m_dragging = true;
        return;
    }
    if (p == m_lastPointer)
        return;
    m_lastPointer = p;
    const float start = m_vertical ? m_background->GetTop() : m_background->GetLeft();
    const float end = m_vertical ? m_background->GetBottom() : m_background->GetRight();
    const float knobSize = m_vertical ? m_knob->GetHeight() : m_knob->GetWidth();
    float knob = 0;
    if (p >= start && p < start + m_track)
        knob = p;
    else if (p < start)
        knob = start;
    else
        knob = end - knobSize + 1;
    if (m_vertical)
        m_knob->SetTop(knob);
    else
        m_knob->SetLeft(knob);
    if (m_onSlide)
        m_onSlide(ValueAt(knob - start));
}

void CUISlider::OnDraw(const CMatrix2D& world, float alpha, int) {
    m_background->Draw(world, alpha);
    m_knob->Draw(world, alpha);
}

} // namespace velmora
