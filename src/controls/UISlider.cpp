// The slider: placement of the knob from the value and dragging it back to a value.
#include "controls/UISlider.h"

#include "display/ImageLayer.h"
#include "display/LayerInput.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/ImageLoaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

// Virtual-key codes of End and Home.
constexpr int kVirtualEnd = 35;
constexpr int kVirtualHome = 36;

} // namespace

CUISlider::CUISlider(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<CImageLoaders> loaders)
    : m_renderer(std::move(renderer)), m_loaders(std::move(loaders)),
      m_background(std::make_shared<CImageLayer>(m_renderer)), m_knob(std::make_shared<CImageLayer>(m_renderer)) {}

std::shared_ptr<IDisplayObject> CUISlider::Clone(bool) const {
    // The copy shares the background and knob layers, renderer and loaders with the original,
    // since only the shared_ptrs are copied; copyState is ignored.
    return std::make_shared<CUISlider>(*this);
}

bool CUISlider::Setup(const CSetup& setup) {
    // With neither width nor height the slider has no orientation; with both it is horizontal.
    if (!setup.width && !setup.height)
        return true;
    if (!m_renderer || !m_loaders)
        return true;
    m_vertical = !setup.width;
    m_minimum = setup.minimum;
    m_maximum = setup.maximum;
    m_range = setup.maximum - setup.minimum;
    m_onSlide = setup.onSlide;
    // True on failure, as Setup treats it: no surface, an empty path, or a true result from the
    // loader.
    const auto load = [this](const std::string& path, CImageLayer& layer) {
        std::shared_ptr<ISurface> surface = m_renderer->CreateSurface();
        if (!surface || path.empty() || m_loaders->Load(*surface, path))
            return true;
        layer.SetSurface(surface);
        return false;
    };
    // The background loads first, so a failing knob leaves the background's surface already set.
    if (load(setup.backgroundPath, *m_background) || load(setup.controllerPath, *m_knob))
        return true;
    m_background->SetLeft(setup.x);
    m_background->SetTop(setup.y);
    // The track is the background's length minus the knob's along the axis: 200 wide with a 20
    // wide knob gives 180.
    m_track =
        m_vertical ? m_background->GetHeight() - m_knob->GetHeight() : m_background->GetWidth() - m_knob->GetWidth();
    // A value outside the range keeps its place outside the track until the player moves the knob.
    PlaceKnob(setup.now);
    return false;
}

void CUISlider::PlaceKnob(int value) {
    m_value = value;
    // An empty range or track has no position for a value: the knob rests at the start.
    const float offset = m_range != 0 && m_track > 0 ? static_cast<float>(static_cast<long long>(value) - m_minimum) *
                                                           m_track / static_cast<float>(m_range)
                                                     : 0.0f;
    m_knob->SetLeft(m_vertical ? m_background->GetLeft() : m_background->GetLeft() + offset);
    m_knob->SetTop(m_vertical ? m_background->GetTop() + offset : m_background->GetTop());
}

int CUISlider::KeyStep() const {
    // Range 0 to 100 gives 5, 0 to 10 gives 1; llabs gives a reversed range the same step.
    return static_cast<int>(std::max<long long>(1, std::llabs(static_cast<long long>(m_maximum) - m_minimum) / 20));
}

// Only one key acts per update, in order Home, End, forward, backward; with maximum below minimum
// the direction flips, so forward still moves towards the maximum.
void CUISlider::StepByKeys(const ILayerInput& input) {
    if (!m_focused || m_maximum == m_minimum)
        return;
    // Towards the maximum: right on a horizontal slider, down on a vertical one (its minimum is at the top).
    const int forward = m_vertical ? kKeyDown : kKeyRight;
    const int backward = m_vertical ? kKeyUp : kKeyLeft;
    const int direction = m_maximum > m_minimum ? 1 : -1;
    long long value = m_value;
    if (input.IsPressed(kVirtualHome))
        value = m_minimum;
    else if (input.IsPressed(kVirtualEnd))
        value = m_maximum;
    else if (input.IsPressed(forward))
        value += static_cast<long long>(direction) * KeyStep();
    else if (input.IsPressed(backward))
        value -= static_cast<long long>(direction) * KeyStep();
    else
        return;
    // Clamped between the lower and upper bound whichever way the range runs; an unchanged value
    // is neither placed nor reported.
    value = std::clamp<long long>(value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    if (value == m_value)
        return;
    PlaceKnob(static_cast<int>(value));
    if (m_onSlide)
        m_onSlide(m_value);
}

float CUISlider::KnobPosition() const {
    return m_vertical ? m_knob->GetTop() - m_background->GetTop() : m_knob->GetLeft() - m_background->GetLeft();
}

int CUISlider::ValueAt(float knobPosition) const {
    if (m_track <= 0 || m_range == 0)
        return m_minimum;
    // Truncates towards zero: position 90 on a 180 track with range 100 gives minimum + 50.
    return m_minimum + static_cast<int>(std::trunc(knobPosition * static_cast<float>(m_range) / m_track));
}

void CUISlider::Update(const CMatrix2D& parent, float parentAlpha) {
    // The parent matrix is kept before the base update so OnUpdate can map the pointer back into
    // the slider's pixels.
    m_screen = parent;
    CDisplayObject::Update(parent, parentAlpha);
}

void CUISlider::OnUpdate(const CMatrix2D& world, float alpha, int) {
    m_background->Update(world, alpha);
    m_knob->Update(world, alpha);
    const ILayerInput* input = GetLayerInput();
    if (!input) {
        m_dragging = false;
        return;
    }
    // A released button ends any drag, and only then do arrow keys step the value.
    if (!input->IsHeld(kKeyLeftButton)) {
        m_dragging = false;
        StepByKeys(*input);
        return;
    }
    // The pointer in the slider's own pixels: the screen point of the game point, back through this object's matrix.
    const TPoint<float> game = input->GetMousePoint();
    CMatrix2D inverse;
    // No invertible matrix, as the code reads Invert's result, means the pointer is ignored this
    // update.
    if (world.Invert(inverse))
        return;
    // The game point is moved to the centre of its pixel before mapping.
    const TPoint<float> at = inverse.Map(m_screen.Map({std::floor(game.x) + 0.5f, std::floor(game.y) + 0.5f}));
    TPoint<float> local = at;
    // Shifting by half the knob makes the pointer hold the knob by its centre.
    local.x -= m_vertical ? 0 : m_knob->GetWidth() / 2;
    local.y -= m_vertical ? m_knob->GetHeight() / 2 : 0;
    const float p = m_vertical ? local.y : local.x;
    if (!m_dragging) {
        // Only a press that begins on the background starts a drag (and gives the slider the keys).
        if (input->IsPressed(kKeyLeftButton)) {
            // Each fresh press decides focus anew: on the background it is gained, anywhere else
            // lost.
            m_focused = at.x >= m_background->GetLeft() && at.x <= m_background->GetRight() &&
                        at.y >= m_background->GetTop() && at.y <= m_background->GetBottom();
            m_dragging = m_focused;
        }
        return;
    }
    // A pointer that has not moved along the axis reports nothing, so the handler is not called on
    // every update while held.
    if (p == m_lastPointer)
        return;
    m_lastPointer = p;
    const float start = m_vertical ? m_background->GetTop() : m_background->GetLeft();
    const float end = m_vertical ? m_background->GetBottom() : m_background->GetRight();
    const float knobSize = m_vertical ? m_knob->GetHeight() : m_knob->GetWidth();
    float knob = 0;
    // Inside the track the knob follows the pointer; before it the knob rests at the start, past
    // it at end - knobSize + 1.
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
    // The value comes from the knob's offset from the track start, through ValueAt.
    m_value = ValueAt(knob - start);
    if (m_onSlide)
        m_onSlide(m_value);
}

void CUISlider::OnDraw(const CMatrix2D& world, float alpha, int) {
    m_background->Draw(world, alpha);
    m_knob->Draw(world, alpha);
}

} // namespace velmora
