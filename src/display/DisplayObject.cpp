// Display-object properties, local transform and per-frame processing.
#include "display/DisplayObject.h"

#include "render/SceneChange.h"

#include <cmath>
#include <initializer_list>

namespace velmora {

namespace {
// Scale, rotation and mirroring mark appearance as well as the transform.
constexpr int kDirtyShape = kDirtyTransform | kDirtyAppearance;
constexpr float kPi = 3.1415927f;
} // namespace

std::shared_ptr<IDisplayObject> CDisplayObject::Clone(bool copyState) const {
    auto copy = std::make_shared<CDisplayObject>();
    if (copyState)
        copy->CopyDisplayState(*this);
    return copy;
}

// Dirty bits and both matrices are copied too. The copy therefore carries the same pending work
// and the same last-seen parent as the source.
void CDisplayObject::CopyDisplayState(const CDisplayObject& o) {
    m_left = o.m_left;
    m_top = o.m_top;
    m_alpha = o.m_alpha;
    m_anchorX = o.m_anchorX;
    m_anchorY = o.m_anchorY;
    m_xScale = o.m_xScale;
    m_yScale = o.m_yScale;
    m_rotate = o.m_rotate;
    m_reverseX = o.m_reverseX;
    m_reverseY = o.m_reverseY;
    m_clip = o.m_clip;
    m_layerMode = o.m_layerMode;
    m_negative = o.m_negative;
    m_grayscale = o.m_grayscale;
    m_colorMultiply = o.m_colorMultiply;
    m_visible = o.m_visible;
    m_dirty = o.m_dirty;
    m_world = o.m_world;
    m_parent = o.m_parent;
}

// Assigns and flags only on a real change, so setting the same value again adds no dirty bits and
// notes no scene change.
#define VELMORA_SET(member, value, bits)                                                                               \
    do {                                                                                                               \
        if ((member) != (value)) {                                                                                     \
            (member) = (value);                                                                                        \
            m_dirty |= (bits);                                                                                         \
            NoteSceneChange();                                                                                         \
        }                                                                                                              \
    } while (false)

void CDisplayObject::SetLeft(float value) {
    VELMORA_SET(m_left, value, kDirtyTransform);
}
void CDisplayObject::SetTop(float value) {
    VELMORA_SET(m_top, value, kDirtyTransform);
}
void CDisplayObject::SetAlpha(float value) {
    VELMORA_SET(m_alpha, value, kDirtyAlpha);
}
void CDisplayObject::SetAnchorX(float value) {
    VELMORA_SET(m_anchorX, value, kDirtyTransform);
}
void CDisplayObject::SetAnchorY(float value) {
    VELMORA_SET(m_anchorY, value, kDirtyTransform);
}
void CDisplayObject::SetXScale(float value) {
    VELMORA_SET(m_xScale, value, kDirtyShape);
}
void CDisplayObject::SetYScale(float value) {
    VELMORA_SET(m_yScale, value, kDirtyShape);
}
// The sign is kept. A value that differs only by whole turns, such as 370 after 10, compares equal
// after reduction and marks nothing.
void CDisplayObject::SetRotate(float degrees) {
    // Whole turns are removed toward zero: -450 becomes -90, 370 becomes 10.
    const float reduced = degrees - std::trunc(degrees / 360.0f) * 360.0f;
    VELMORA_SET(m_rotate, reduced, kDirtyShape);
}
void CDisplayObject::SetReverseX(bool value) {
    VELMORA_SET(m_reverseX, std::uint8_t(value), kDirtyShape);
}
void CDisplayObject::SetReverseY(bool value) {
    VELMORA_SET(m_reverseY, std::uint8_t(value), kDirtyShape);
}
void CDisplayObject::SetClip(const TRect<float>& clip) {
    VELMORA_SET(m_clip, clip, kDirtyAppearance);
}
// Every mode change notes a scene change, but only a switch to colour-key adds a dirty bit.
void CDisplayObject::SetLayerMode(int mode) {
    if (m_layerMode != mode) {
        m_layerMode = mode;
        NoteSceneChange();
        // The colour-key loops keep their own cached state.
        if (mode == kModeColorKey)
            m_dirty |= kDirtyColorKey;
    }
}
void CDisplayObject::SetNegative(bool value) {
    VELMORA_SET(m_negative, std::uint8_t(value), kDirtyAppearance);
}
void CDisplayObject::SetGrayscale(bool value) {
    VELMORA_SET(m_grayscale, std::uint8_t(value), kDirtyAppearance);
}
void CDisplayObject::SetColorMultiply(int rgb) {
    VELMORA_SET(m_colorMultiply, rgb, kDirtyAppearance);
}
// Visibility sets no dirty bits; only a change of value notes a scene change.
void CDisplayObject::SetVisible(bool value) {
    if (m_visible != (value ? 1 : 0))
        NoteSceneChange();
    m_visible = value ? 1 : 0;
}

// Creating or destroying any display object counts as a scene change.
CDisplayObject::CDisplayObject() {
    NoteSceneChange();
}

CDisplayObject::~CDisplayObject() {
    NoteSceneChange();
}

// Unlike ClearDirtyFlags, adding bits always notes a scene change, even when the bits were already
// set.
void CDisplayObject::AddDirtyFlags(int bits) {
    m_dirty |= bits;
    NoteSceneChange();
}

#undef VELMORA_SET

// Calls run: position, anchor, rotation in radians, scale, mirroring, then the negative anchor.
// The anchor offsets therefore bracket rotation, scale and mirroring.
void CDisplayObject::ApplyTransform(CMatrix2D& m) const {
    m.Translate(m_left, m_top);
    m.Translate(m_anchorX, m_anchorY);
    m.Rotate(m_rotate * kPi / 180.0f);
    m.Scale(m_xScale, m_yScale);
    if (m_reverseX)
        m.NegateX();
    if (m_reverseY)
        m.NegateY();
    m.Translate(-m_anchorX, -m_anchorY);
}

// Only the transform bit is cleared, so appearance bits set alongside it stay pending for the next
// draw.
void CDisplayObject::UpdateMatrix() {
    m_world = m_parent;
    ApplyTransform(m_world);
    m_dirty &= ~kDirtyTransform;
}

// A scale of 0 or below skips everything, including the matrix update and both hooks, so the world
// matrix keeps its old value.
void CDisplayObject::Process(const CMatrix2D& parent, float parentAlpha, bool draw) {
    if (m_xScale <= 0 || m_yScale <= 0)
        return;
    int flags = m_dirty;
    // A parent that moved only by translation marks the transform. Any other change also marks
    // appearance, and the hook sees those bits in flags for this frame.
    if (parent.Differs(m_parent)) {
        const int bits = parent.DiffersOnlyInTranslation(m_parent) ? kDirtyTransform : kDirtyShape;
        m_parent = parent;
        m_dirty |= bits;
        flags |= bits;
    }
    // The matrix is rebuilt even for invisible objects. Invisibility only stops the hooks.
    if (m_dirty & kDirtyTransform)
        UpdateMatrix();
    if (!m_visible)
        return;
    const float alpha = m_alpha * parentAlpha;
    if (draw) {
        // Below the epsilon OnDraw is skipped and appearance stays dirty for the next visible
        // draw. The alpha bit is cleared either way.
        if (alpha >= kFloatEpsilon) {
            OnDraw(m_world, alpha, flags);
            m_dirty &= ~kDirtyAppearance;
        }
        m_dirty &= ~kDirtyAlpha;
    } else {
        // The update path clears no dirty bits beyond the transform, so a following Draw still
        // sees them.
        OnUpdate(m_world, alpha, flags);
    }
}

void CDisplayObject::OnUpdate(const CMatrix2D&, float, int) {}
void CDisplayObject::OnDraw(const CMatrix2D&, float, int) {}

namespace {
// A zero rectangle is treated as unset.
void GrowToContain(TRect<float>& bounds, TPoint<float> p) {
    if (bounds.IsZero()) {
        // An unset rectangle starts at the first point instead of pulling in the origin.
        bounds = TRect<float>(p.x, p.y, 1, 1);
        return;
    }
    if (p.x < bounds.GetLeft())
        bounds.SetLeft(p.x);
    if (p.x > bounds.GetRight())
        bounds.SetRight(p.x);
    if (p.y < bounds.GetTop())
        bounds.SetTop(p.y);
    if (p.y > bounds.GetBottom())
        bounds.SetBottom(p.y);
}
} // namespace

void CDisplayObject::UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const {
    const float w = GetWidth();
    const float h = GetHeight();
    if (w <= 0 || h <= 0)
        return;
    CMatrix2D world = m;
    if (!transformed)
        ApplyTransform(world);
    // The corners are inclusive pixel corners, so a 100x50 object maps (0,0) to (99,49).
    for (TPoint<float> corner : {TPoint<float>{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}})
        GrowToContain(bounds, world.Map(corner));
}

void CDisplayObject::AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const {
    const float w = GetWidth();
    const float h = GetHeight();
    if (w <= 0 || h <= 0)
        return;
    CMatrix2D world = m;
    if (!transformed)
        ApplyTransform(world);
    COutlinePolygon polygon;
    // The outline uses full edges, w and h, and closes by repeating the first corner, which makes
    // five points.
    for (TPoint<float> corner : {TPoint<float>{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}}) {
        const TPoint<float> p = world.Map(corner);
        polygon.outer().emplace_back(p.x, p.y);
    }
    outlines.push_back(std::move(polygon));
}

} // namespace velmora
