// The software image layer: transformed copies and blending into the current target.
#include "render/software/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/Surface.h"
#include "render/software/BlendLoops.h"
#include "render/software/ColorEffects.h"
#include "render/software/GdiRenderer.h"
#include "render/software/RuleMask.h"
#include "render/software/TransformSampler.h"

namespace velmora {
namespace {

// Orders the matrix as the sampler reads it: a, b and tx give x; c, d and ty give y.
TAffine ToAffine(const CMatrix2D& m) {
    return {m.a, m.b, m.tx, m.c, m.d, m.ty};
}

// A clip with zero width or height counts as no clip, so the whole surface is used.
bool HasClip(const TRect<float>& clip) {
    return clip.GetWidth() != 0 && clip.GetHeight() != 0;
}

} // namespace

CLayer::CLayer(std::shared_ptr<CGdiRenderer> renderer) : m_renderer(std::move(renderer)) {}

// The new layer shares this layer's renderer; its state is copied only when asked.
std::shared_ptr<IDisplayObject> CLayer::Clone(bool copyState) const {
    auto copy = std::make_shared<CLayer>(m_renderer);
    if (copyState)
        copy->CopyLayerState(*this);
    return copy;
}

bool CLayer::HasColorEffects() const {
    // A colour multiply of 0 counts as no multiply.
    return GetNegative() || GetGrayscale() || GetColorMultiply() != 0;
}

void CLayer::UpdateDerivedMask() {
    const std::shared_ptr<ISurface> mask = GetMask();
    int vague = -1, step = 0;
    GetMaskTransition(vague, step);
    // Nothing is derived without a mask or while vague is negative; Build then samples the mask as
    // it is.
    if (!mask || vague < 0)
        return;
    // The derived mask is made once and kept, and it is remade at the mask's size in 8-bit gray
    // whenever either differs.
    if (!m_derivedMask)
        m_derivedMask = m_renderer->CreateSurface();
    if (m_derivedMask->GetWidth() != mask->GetWidth() || m_derivedMask->GetHeight() != mask->GetHeight() ||
        m_derivedMask->GetFormat() != kFormatGray) {
        if (m_derivedMask->Create(mask->GetWidth(), mask->GetHeight(), kFormatGray, false) &&
            m_derivedMask->Create(mask->GetWidth(), mask->GetHeight(), kFormatGray, false))
            return;
    }
    // Both surfaces are locked before their rows are read; a row that either surface cannot give
    // is skipped.
    mask->Lock();
    m_derivedMask->Lock();
    for (int y = 0; y < mask->GetHeight(); ++y) {
        const std::uint8_t* from = mask->GetLine(y);
        std::uint8_t* to = m_derivedMask->GetLine(y);
        if (from && to)
            FillRuleMask(from, to, std::size_t(mask->GetWidth()), step, vague);
    }
    m_derivedMask->Unlock();
    mask->Unlock();
}

void CLayer::PrepareRender(const CMatrix2D& world, int flags, bool smooth) {
    const std::shared_ptr<ISurface> surface = GetSurface();
    // A missing surface, a zero or negative scale, or a hidden layer leaves the previous copy and
    // bounds in place.
    if (!surface || GetXScale() <= 0 || GetYScale() <= 0 || !GetVisible())
        return;
    if (surface->GetFormat() == kFormatGray) {
        m_copy.reset(); // an 8-bit surface is never drawn
        return;
    }
    // Compared rather than signalled, so that a drag that moves the world matrix directly is noticed too.
    if (!m_everPrepared || world != m_lastWorld) {
        m_lastWorld = world;
        m_everPrepared = true;
        m_matrixChanged = true;
    }
    // With an unchanged matrix and no appearance bit in flags, the copy and bounds stay as they
    // are.
    if (!m_matrixChanged && !(flags & kDirtyAppearance))
        return;
    const TRect<float> clip = GetClip();
    // The bounds map the clip's size, or the whole surface's, through the matrix without clamping
    // to the target.
    const float w = HasClip(clip) ? clip.GetWidth() : float(surface->GetWidth());
    const float h = HasClip(clip) ? clip.GetHeight() : float(surface->GetHeight());
    int left, top, right, bottom;
    MappedBounds(ToAffine(world), w, h, left, top, right, bottom);
    m_bounds = TRect<int>::FromEdges(left, top, right, bottom);
    m_matrixChanged = false;
    // A copy cut at the target's edge holds only the part that was on the target, so any move
    // rebuilds it; an uncut copy keeps its pixels and only its bounds change.
    if (!m_cut && !(flags & kDirtyAppearance) && m_copy)
        return;
    m_cut = false;
    // A failed build drops the copy, so OnDraw draws nothing.
    if (Build(world, smooth))
        m_copy.reset();
}

// Makes the transformed copy; true when no copy could be made.
bool CLayer::Build(const CMatrix2D& world, bool smooth) {
    const std::shared_ptr<ISurface> surface = GetSurface();
    const TRect<float> clip = GetClip();
    const bool clipping = HasClip(clip);
    const std::shared_ptr<ISurface> mask = GetMask();
    if (world.IsTranslation()) {
        // The colour effects need pixels of their own, like a clip or a mask.
        if (!clipping && !mask && !HasColorEffects()) {
            // The copy is then the layer's own surface, shared rather than copied;
            // OnSurfaceReplaced drops it when the surface changes.
            m_copy = surface;
            return false;
        }
        // A translated copy is sampled by nearest pixel, not bilinearly.
        smooth = false;
    }
    const float w = clipping ? clip.GetWidth() : float(surface->GetWidth());
    const float h = clipping ? clip.GetHeight() : float(surface->GetHeight());
    ISurface& target = m_renderer->CurrentTarget();
    const TAffine m = ToAffine(world);
    const TPlacement place = PlaceTransformed(m, w, h, target.GetWidth(), target.GetHeight());
    // PrepareRender reads this flag to decide whether a later move needs a rebuild.
    m_cut = place.cut;
    if (!place.visible)
        return false; // outside the target: the bounds miss it and nothing is drawn
    // These clamped bounds replace the unclamped ones PrepareRender set.
    m_bounds = TRect<int>::FromEdges(place.left, place.top, place.right, place.bottom);

    TSampleWalk walk;
    const float offsetX = clipping ? clip.GetLeft() : 0.0f;
    const float offsetY = clipping ? clip.GetTop() : 0.0f;
    // A singular or non-finite matrix gives no walk, and so no copy.
    if (MakeSampleWalk(m, place, offsetX, offsetY, walk))
        return true;
    auto copy = std::make_shared<CSurface>();
    // Create reports failure with true, which is passed on as no copy.
    if (copy->Create(place.Width(), place.Height(), surface->GetFormat(), false))
        return true;

    int vague = -1, step = 0;
    GetMaskTransition(vague, step);
    // During a rule transition, the derived mask from UpdateDerivedMask is sampled in place of the
    // mask.
    const std::shared_ptr<ISurface> sampleMask = mask && vague >= 0 ? m_derivedMask : mask;
    surface->Lock();
    TSampleSource source;
    source.pixels = surface->GetLine(0);
    source.pitch = surface->GetPitch();
    source.opaque = surface->GetFormat() == kFormatOpaque;
    source.left = 0;
    source.top = 0;
    // Source edges are inclusive: a 100-pixel-wide surface gives left 0 and right 99.
    source.right = surface->GetWidth() - 1;
    source.bottom = surface->GetHeight() - 1;
    if (clipping) {
        // A clip reaching past the image is cut to it: no pixel outside the surface is read.
        source.left = std::max(source.left, int(clip.GetLeft()));
        source.top = std::max(source.top, int(clip.GetTop()));
        source.right = std::min(source.right, int(clip.GetRight()));
        source.bottom = std::min(source.bottom, int(clip.GetBottom()));
    }
    // A mask of another size or format is ignored, and the copy is sampled without it.
    const bool maskUsable = sampleMask && sampleMask->GetWidth() == surface->GetWidth() &&
                            sampleMask->GetHeight() == surface->GetHeight() && sampleMask->GetFormat() == kFormatGray;
    if (maskUsable) {
        sampleMask->Lock();
        source.mask = sampleMask->GetLine(0);
        source.maskPitch = sampleMask->GetPitch();
    }
    // Without pixels, the copy is left as Create made it.
    if (source.pixels)
        SampleTransformed(source, walk, smooth, copy->GetLine(0), copy->GetPitch(), copy->GetWidth(),
                          copy->GetHeight());
    if (maskUsable)
        sampleMask->Unlock();
    surface->Unlock();

    // Colour effects run on the finished copy, after sampling has applied the mask to alpha.
    if (HasColorEffects()) {
        const TColorEffects effects{GetNegative() != 0, GetGrayscale() != 0, GetColorMultiply()};
        for (int y = 0; y < copy->GetHeight(); ++y)
            ApplyColorEffects(copy->GetLine(y), copy->GetWidth(), effects);
    }
    m_copy = std::move(copy);
    return false;
}

void CLayer::OnDraw(const CMatrix2D& world, float alpha, int flags) {
    const std::shared_ptr<ISurface> surface = GetSurface();
    if (!surface)
        return;
    // The derived mask is refreshed before PrepareRender, since a rebuild samples it.
    UpdateDerivedMask();
    PrepareRender(world, flags, true);
    if (!m_copy)
        return;
    ISurface& target = m_renderer->CurrentTarget();
    // Only 4-byte pixels are blended, and never a copy that is the target itself.
    if (target.GetBytesPerPixel() != 4 || m_copy->GetBytesPerPixel() != 4 || &target == m_copy.get())
        return;
    // The copy is drawn at the bounds' corner, never beyond its own size.
    const int width = std::min(m_bounds.GetWidth(), m_copy->GetWidth());
    const int height = std::min(m_bounds.GetHeight(), m_copy->GetHeight());
    const int x0 = std::max(m_bounds.GetLeft(), 0);
    const int y0 = std::max(m_bounds.GetTop(), 0);
    // For bounds at left -3 with width 10 and a 5-pixel target: x0 is 0, x1 is min(6, 4) = 4,
    // sourceX is 3 and count is 5.
    const int x1 = std::min(m_bounds.GetLeft() + width - 1, target.GetWidth() - 1);
    const int y1 = std::min(m_bounds.GetTop() + height - 1, target.GetHeight() - 1);
    if (x0 > x1 || y0 > y1)
        return;
    const int sourceX = x0 - m_bounds.GetLeft();
    const int sourceY = y0 - m_bounds.GetTop();
    const int count = x1 - x0 + 1;

    target.Lock();
    m_copy->Lock();
    if (m_renderer->GetClearPending()) {
        // The first draw after a new target replaces its contents, whatever the opacity and mode.
        const bool covers = x0 == 0 && y0 == 0 && x1 == target.GetWidth() - 1 && y1 == target.GetHeight() - 1;
        if (!covers)
            target.Clear();
        for (int y = y0; y <= y1; ++y)
            std::memcpy(target.GetLine(y) + std::size_t(x0) * 4,
                        m_copy->GetLine(sourceY + y - y0) + std::size_t(sourceX) * 4, std::size_t(count) * 4);
        m_renderer->SetClearPending(false);
    } else {
        // Alpha 0.5 gives floor(127.5 + 0.5) = 128; an alpha above 1 is clamped to 255.
        const int opacity = std::clamp(int(std::floor(alpha * 255.0f + 0.5f)), 0, 255);
        // The loop is chosen for a source with alpha when there is a mask or the surface's format
        // has alpha.
        const bool alphaSource = GetMask() != nullptr || surface->GetFormat() == kFormatAlpha;
        const BlendRowFunction loop = SelectBlendLoop(target.GetFormat(), GetLayerMode(), alphaSource, opacity);
        // If no loop fits this combination, nothing is drawn; the colour key passes only its low
        // 24 bits.
        if (loop)
            for (int y = y0; y <= y1; ++y)
                loop(target.GetLine(y) + std::size_t(x0) * 4,
                     m_copy->GetLine(sourceY + y - y0) + std::size_t(sourceX) * 4, count, opacity,
                     std::uint32_t(GetColorKey()) & 0xFFFFFF);
    }
    m_copy->Unlock();
    target.Unlock();
}

} // namespace velmora
