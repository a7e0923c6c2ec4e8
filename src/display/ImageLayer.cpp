// The image layer: its rules and its drawing through the renderer.
#include "display/ImageLayer.h"

#include <algorithm>
#include <cmath>

#include "display/LayerInput.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"

namespace velmora {

// The clone shares this layer's renderer. With copyState false it is a fresh layer in its default
// state. The draw cache is never copied, so the clone's renderer work starts from null on its
// first draw.
std::shared_ptr<IDisplayObject> CImageLayer::Clone(bool copyState) const {
    auto copy = std::make_shared<CImageLayer>(m_renderer);
    if (copyState)
        copy->CopyLayerState(*this);
    return copy;
}

// Surface and mask pointers are shared with the source, not duplicated. Handlers, hover, drag
// start and the cached inverse all carry over, so a copy made mid-drag is still dragging.
// m_renderer and m_drawCache are left as they are.
void CImageLayer::CopyLayerState(const CImageLayer& o) {
    CopyDisplayState(o);
    m_surface = o.m_surface;
    m_mask = o.m_mask;
    m_colorKey = o.m_colorKey;
    m_vague = o.m_vague;
    m_step = o.m_step;
    m_threshold = o.m_threshold;
    m_draggable = o.m_draggable;
    m_dragArea = o.m_dragArea;
    m_handlers = o.m_handlers;
    m_enabled = o.m_enabled;
    m_hover = o.m_hover;
    m_dragStartMouse = o.m_dragStartMouse;
    m_dragStartPosition = o.m_dragStartPosition;
    m_inverse = o.m_inverse;
    m_inverseValid = o.m_inverseValid;
}

// A non-zero clip width wins over the surface width. For example, a clip 64 wide on a 256-wide
// surface gives 64. Without a surface the width is 0.
float CImageLayer::GetWidth() const {
    if (!m_surface)
        return 0;
    const TRect<float> clip = GetClip();
    return clip.GetWidth() != 0 ? clip.GetWidth() : float(m_surface->GetWidth());
}

float CImageLayer::GetHeight() const {
    if (!m_surface)
        return 0;
    const TRect<float> clip = GetClip();
    return clip.GetHeight() != 0 ? clip.GetHeight() : float(m_surface->GetHeight());
}

// Showing the layer refreshes m_hover before the base class changes visibility, so the next
// OnUpdate compares against the current mouse position rather than a stale hover state.
void CImageLayer::SetVisible(bool value) {
    // Showing a layer under the mouse must not look like the mouse just entered it.
    if (value && !GetVisible() && m_surface && !IsDragging())
        if (const ILayerInput* input = GetLayerInput())
            m_hover = HitTest(input->GetMousePoint()) ? 1 : 0;
    CDisplayObject::SetVisible(value);
}

void CImageLayer::GetMaskTransition(int& outVague, int& outStep) const {
    outVague = m_vague;
    outStep = m_step;
}

CLayerEventHandler CImageLayer::GetEventHandler(int kind) const {
    // Out-of-range kinds give an empty handler instead of indexing past the array.
    return kind >= 0 && kind < kEventKinds ? m_handlers[kind] : CLayerEventHandler();
}

std::uint8_t CImageLayer::GetEventEnabled(int kind) const {
    return kind >= 0 && kind < kEventKinds ? m_enabled[kind] : 0;
}

// A new surface always drops the mask, because SetMask accepts only masks matching the surface's
// size and format. In colour-key mode the key data depends on the pixels too, so kDirtyColorKey is
// added as well.
void CImageLayer::SetSurface(const std::shared_ptr<ISurface>& surface) {
    m_surface = surface;
    m_mask.reset();
    // What the renderer derived from the old pixels is of no use any more.
    m_drawCache.reset();
    AddDirtyFlags(GetLayerMode() == kModeColorKey ? kDirtyAppearance | kDirtyColorKey : kDirtyAppearance);
}

// A new image description is built each draw. The renderer gets m_drawCache by reference so it can
// create or replace it, and appearanceChanged tells it that what it derived earlier is stale.
void CImageLayer::OnDraw(const CMatrix2D& world, float alpha, int flags) {
    if (!m_renderer || !m_surface)
        return;
    CImageDraw image;
    image.surface = m_surface;
    image.mask = m_mask;
    image.maskVague = m_vague;
    image.maskStep = m_step;
    image.world = world;
    image.alpha = alpha;
    image.mode = GetLayerMode();
    image.colorKey = m_colorKey;
    image.negative = GetNegative() != 0;
    image.grayscale = GetGrayscale() != 0;
    image.colorMultiply = GetColorMultiply();
    image.clip = GetClip();
    image.appearanceChanged = (flags & kDirtyAppearance) != 0;
    m_renderer->DrawImage(image, m_drawCache);
}

void CImageLayer::SetMask(const std::shared_ptr<ISurface>& mask) {
    // A null mask clears the current one. It marks the layer dirty only if a mask was actually
    // removed.
    if (!mask) {
        if (m_mask) {
            m_mask.reset();
            AddDirtyFlags(kDirtyAppearance);
        }
        return;
    }
    // Masks are taken only for opaque or alpha surfaces. Any rejected mask is ignored silently,
    // and the previous mask stays.
    if (!m_surface || (m_surface->GetFormat() != kFormatOpaque && m_surface->GetFormat() != kFormatAlpha))
        return;
    // The mask must be gray and exactly the surface's size.
    if (mask->GetFormat() != kFormatGray || mask->GetWidth() != m_surface->GetWidth() ||
        mask->GetHeight() != m_surface->GetHeight())
        return;
    m_mask = mask;
    AddDirtyFlags(kDirtyAppearance);
}

void CImageLayer::SetColorKey(int rgb) {
    // Only a real change marks the colour key dirty.
    if (m_colorKey != rgb) {
        m_colorKey = rgb;
        AddDirtyFlags(kDirtyColorKey);
    }
}

void CImageLayer::SetMaskTransition(int vague, int step) {
    if (m_vague != vague || m_step != step) {
        m_vague = vague;
        m_step = step;
        AddDirtyFlags(kDirtyAppearance);
    }
}

void CImageLayer::SetEventHandler(int kind, CLayerEventHandler handler) {
    if (kind < 0 || kind >= kEventKinds)
        return;
    // A rollout handler installed while the mouse is already over the layer must not fire at once.
    if (kind == kEventRollout && !m_handlers[kind] && handler && GetVisible())
        if (const ILayerInput* input = GetLayerInput())
            m_hover = HitTest(input->GetMousePoint()) ? 1 : 0;
    m_handlers[kind] = std::move(handler);
}

void CImageLayer::SetEventEnabled(int kind, bool value) {
    if (kind >= 0 && kind < kEventKinds)
        m_enabled[kind] = value ? 1 : 0;
}

void CImageLayer::RunIfArmed(int kind) const {
    // Armed needs both a handler and the enabled flag for that kind.
    if (Armed(kind)) {
        // Copy first: the handler may replace itself.
        const CLayerEventHandler handler = m_handlers[kind];
        handler();
    }
}

// The dragin handler runs before the start point is recorded. Recording a start mouse other than
// (-1, -1) is what makes IsDragging true. Without input the start is (0, 0), which still counts as
// dragging.
void CImageLayer::BeginDrag() {
    RunIfArmed(kEventDragIn);
    const ILayerInput* input = GetLayerInput();
    m_dragStartMouse = input ? input->GetMousePoint() : TPoint<float>{0, 0};
    m_dragStartPosition = {GetLeft(), GetTop()};
}

void CImageLayer::AdoptDrag(const CImageLayer& other) {
    m_dragStartMouse = other.m_dragStartMouse;
    m_dragStartPosition = other.m_dragStartPosition;
}

void CImageLayer::UpdateMatrix() {
    CDisplayObject::UpdateMatrix();
    // Invert's result is negated, so the inverse counts as valid when Invert returns false.
    // HitTest rejects every point while it is invalid.
    m_inverseValid = !GetWorldMatrix().Invert(m_inverse);
}

bool CImageLayer::HitTest(TPoint<float> mouse) {
    if (!m_surface || !m_inverseValid)
        return false;
    // The half-pixel offset samples the pixel centre in layer-local coordinates. For example,
    // mouse (10, 20) maps from (10.5, 20.5).
    const TPoint<float> uv = m_inverse.Map({mouse.x + 0.5f, mouse.y + 0.5f});
    if (uv.x < 0 || uv.y < 0 || uv.x >= GetWidth() || uv.y >= GetHeight())
        return false;
    const TRect<float> clip = GetClip();
    // Local coordinates are shifted by the clip's top-left to address surface pixels, truncating
    // toward zero. For example, uv (2.5, 3.9) with clip left 16 and top 0 gives pixel (18, 3).
    const int x = int(uv.x + clip.GetLeft());
    const int y = int(uv.y + clip.GetTop());
    if (x < 0 || y < 0 || x >= m_surface->GetWidth() || y >= m_surface->GetHeight())
        return false;
    // A threshold of 0 accepts any in-bounds point without reading pixels.
    if (m_threshold == 0)
        return true;
    m_surface->Lock();
    const int pixel = m_surface->GetPixel({x, y});
    m_surface->Unlock();
    // A pixel of -1 rejects the hit on opaque and gray surfaces. On alpha surfaces it is read as
    // an ordinary value whose top byte is 255.
    if (pixel == -1 && m_surface->GetFormat() != kFormatAlpha)
        return false;
    int alpha = 255; // opaque surfaces ignore their fourth byte
    // Alpha surfaces take alpha from the top byte, and gray surfaces use the value itself.
    if (m_surface->GetFormat() == kFormatAlpha)
        alpha = int(std::uint32_t(pixel) >> 24);
    else if (m_surface->GetFormat() == kFormatGray)
        alpha = pixel;
    // For example, with threshold 128, a top byte of 0x80 is a hit and 0x7F is not.
    return alpha >= m_threshold;
}

void CImageLayer::ContinueDrag(const ILayerInput& input) {
    const TPoint<float> mouse = input.GetMousePoint();
    // The new position is the start position plus the mouse movement since the drag began.
    float left = mouse.x - m_dragStartMouse.x + m_dragStartPosition.x;
    float top = mouse.y - m_dragStartMouse.y + m_dragStartPosition.y;
    // A zero drag area means no limit. The max collapses a reversed area onto its left or top
    // edge. For example, with area left 0 and right 100, a left of 130 becomes 100.
    if (!m_dragArea.IsZero()) {
        left = std::clamp(left, m_dragArea.GetLeft(), std::max(m_dragArea.GetLeft(), m_dragArea.GetRight()));
        top = std::clamp(top, m_dragArea.GetTop(), std::max(m_dragArea.GetTop(), m_dragArea.GetBottom()));
    }
    // Move the world matrix now so that this frame's draw already shows the new place.
    const float dx = left - GetLeft();
    const float dy = top - GetTop();
    const CMatrix2D& parent = GetParentMatrix();
    CMatrix2D world = GetWorldMatrix();
    // The delta is in parent coordinates, so only the parent's linear part maps it into world
    // space. The inverse is refreshed so hit tests this frame use the moved position.
    world.tx += parent.a * dx + parent.b * dy;
    world.ty += parent.c * dx + parent.d * dy;
    SetWorldMatrix(world);
    m_inverseValid = !world.Invert(m_inverse);
    SetLeft(left);
    SetTop(top);
    // Releasing the button ends the drag: dragout runs and the start mouse resets to (-1, -1).
    // While the button is held, drag runs every frame.
    if (!input.IsHeld(kKeyLeftButton)) {
        RunIfArmed(kEventDragOut);
        m_dragStartMouse = {-1, -1};
    } else {
        RunIfArmed(kEventDrag);
    }
}

void CImageLayer::OnUpdate(const CMatrix2D&, float, int) {
    const ILayerInput* input = GetLayerInput();
    if (!input)
        return;
    // Without dragging or any armed mouse handler, the frame does no hit test.
    if (!m_draggable && !Armed(kEventClick) && !Armed(kEventRollover) && !Armed(kEventRollout))
        return;
    const bool hover = HitTest(input->GetMousePoint());
    // Draggable layers never raise click.
    if (hover && !m_draggable && input->IsClicked(kKeyLeftButton))
        RunIfArmed(kEventClick);
    if (hover && !m_hover)
        RunIfArmed(kEventRollover);
    if (!hover && m_hover)
        RunIfArmed(kEventRollout);
    if (m_draggable) {
        if (IsDragging())
            ContinueDrag(*input);
        else if (hover && input->IsPressed(kKeyLeftButton))
            BeginDrag();
    }
    // m_hover is stored last, so rollover and rollout fire only on changes between frames.
    m_hover = hover ? 1 : 0;
}

} // namespace velmora
