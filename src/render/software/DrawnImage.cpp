// The software renderer's drawing of one image: transformed copies and blending into the current target.
#include "render/software/DrawnImage.h"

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

TAffine ToAffine(const CMatrix2D& m) {
    return {m.a, m.b, m.tx, m.c, m.d, m.ty};
}

bool HasClip(const TRect<float>& clip) {
    return clip.GetWidth() != 0 && clip.GetHeight() != 0;
}

bool HasColorEffects(const CImageDraw& image) {
    return image.negative || image.grayscale || image.colorMultiply != 0;
}

} // namespace

void CDrawnImage::UpdateDerivedMask(const CImageDraw& image) {
    const std::shared_ptr<ISurface>& mask = image.mask;
    if (!mask || image.maskVague < 0)
        return;
    if (!m_derivedMask)
        m_derivedMask = std::make_shared<CSurface>();
    if (m_derivedMask->GetWidth() != mask->GetWidth() || m_derivedMask->GetHeight() != mask->GetHeight() ||
        m_derivedMask->GetFormat() != kFormatGray) {
        if (m_derivedMask->Create(mask->GetWidth(), mask->GetHeight(), kFormatGray, false) &&
            m_derivedMask->Create(mask->GetWidth(), mask->GetHeight(), kFormatGray, false))
            return;
    }
    mask->Lock();
    m_derivedMask->Lock();
    for (int y = 0; y < mask->GetHeight(); ++y) {
        const std::uint8_t* from = mask->GetLine(y);
        std::uint8_t* to = m_derivedMask->GetLine(y);
        if (from && to)
            FillRuleMask(from, to, std::size_t(mask->GetWidth()), image.maskStep, image.maskVague);
    }
    m_derivedMask->Unlock();
    mask->Unlock();
}

void CDrawnImage::PrepareRender(const CImageDraw& image, ISurface& target, bool smooth) {
    const std::shared_ptr<ISurface>& surface = image.surface;
    if (surface->GetFormat() == kFormatGray) {
        m_copy.reset(); // an 8-bit surface is never drawn
        return;
    }
    // Compared rather than signalled, so that a drag that moves the world matrix directly is noticed too.
    if (!m_everPrepared || image.world != m_lastWorld) {
        m_lastWorld = image.world;
        m_everPrepared = true;
        m_matrixChanged = true;
    }
    if (!m_matrixChanged && !image.appearanceChanged)
        return;
    const TRect<float>& clip = image.clip;
    const float w = HasClip(clip) ? clip.GetWidth() : float(surface->GetWidth());
    const float h = HasClip(clip) ? clip.GetHeight() : float(surface->GetHeight());
    int left, top, right, bottom;
    MappedBounds(ToAffine(image.world), w, h, left, top, right, bottom);
    m_bounds = TRect<int>::FromEdges(left, top, right, bottom);
    m_matrixChanged = false;
    if (!m_cut && !image.appearanceChanged && m_copy)
        return;
    m_cut = false;
    if (Build(image, target, smooth))
        m_copy.reset();
}

// The surface the next copy is sampled into: the last copy again when nothing else holds it and it has the format
// wanted (every pixel of it is written anew, and the content spans say which may now be other than 0), reshaped when
// its size differs; else a new one, all 0; empty when none can be made.
std::shared_ptr<ISurface> CDrawnImage::ReusableCopy(int width, int height, int format, const ISurface& surface) {
    if (m_copy && m_copy.use_count() == 1 && m_copy.get() != &surface && m_copy->GetFormat() == format) {
        if (m_copy->GetWidth() == width && m_copy->GetHeight() == height) {
            if (m_content.size() != std::size_t(height))
                m_content.assign(std::size_t(height), TSpan{0, width});
            return std::move(m_copy);
        }
        // Reshaped, its memory holds the last copy's pixels in other rows: any column may be other than 0.
        auto* own = dynamic_cast<CSurface*>(m_copy.get());
        if (own && !own->Reshape(width, height)) {
            m_content.assign(std::size_t(height), TSpan{0, width});
            return std::move(m_copy);
        }
    }
    auto copy = std::make_shared<CSurface>();
    if (copy->Create(width, height, format, false))
        return nullptr;
    m_content.assign(std::size_t(height), TSpan{});
    return copy;
}

// Makes the transformed copy; true when no copy could be made.
bool CDrawnImage::Build(const CImageDraw& image, ISurface& target, bool smooth) {
    const std::shared_ptr<ISurface>& surface = image.surface;
    const TRect<float>& clip = image.clip;
    const bool clipping = HasClip(clip);
    const std::shared_ptr<ISurface>& mask = image.mask;
    const CMatrix2D& world = image.world;
    if (world.IsTranslation()) {
        // The colour effects need pixels of their own, like a clip or a mask.
        if (!clipping && !mask && !HasColorEffects(image)) {
            m_copy = surface;
            m_content.clear();
            return false;
        }
        smooth = false;
    }
    const float w = clipping ? clip.GetWidth() : float(surface->GetWidth());
    const float h = clipping ? clip.GetHeight() : float(surface->GetHeight());
    const TAffine m = ToAffine(world);
    const TPlacement place = PlaceTransformed(m, w, h, target.GetWidth(), target.GetHeight());
    m_cut = place.cut;
    if (!place.visible)
        return false; // outside the target: the bounds miss it and nothing is drawn
    m_bounds = TRect<int>::FromEdges(place.left, place.top, place.right, place.bottom);

    TSampleWalk walk;
    const float offsetX = clipping ? clip.GetLeft() : 0.0f;
    const float offsetY = clipping ? clip.GetTop() : 0.0f;
    if (MakeSampleWalk(m, place, offsetX, offsetY, walk))
        return true;
    std::shared_ptr<ISurface> copy = ReusableCopy(place.Width(), place.Height(), surface->GetFormat(), *surface);
    if (!copy)
        return true;

    const std::shared_ptr<ISurface>& sampleMask = mask && image.maskVague >= 0 ? m_derivedMask : mask;
    surface->Lock();
    TSampleSource source;
    source.pixels = surface->GetLine(0);
    source.pitch = surface->GetPitch();
    source.opaque = surface->GetFormat() == kFormatOpaque;
    source.left = 0;
    source.top = 0;
    source.right = surface->GetWidth() - 1;
    source.bottom = surface->GetHeight() - 1;
    if (clipping) {
        // A clip reaching past the image is cut to it: no pixel outside the surface is read.
        source.left = std::max(source.left, int(clip.GetLeft()));
        source.top = std::max(source.top, int(clip.GetTop()));
        source.right = std::min(source.right, int(clip.GetRight()));
        source.bottom = std::min(source.bottom, int(clip.GetBottom()));
    }
    const bool maskUsable = sampleMask && sampleMask->GetWidth() == surface->GetWidth() &&
                            sampleMask->GetHeight() == surface->GetHeight() && sampleMask->GetFormat() == kFormatGray;
    if (maskUsable) {
        sampleMask->Lock();
        source.mask = sampleMask->GetLine(0);
        source.maskPitch = sampleMask->GetPitch();
    }
    if (!source.pixels) {
        copy->Clear();
        m_content.assign(m_content.size(), TSpan{});
    } else
        SampleTransformed(source, walk, smooth, copy->GetLine(0), copy->GetPitch(), copy->GetWidth(), copy->GetHeight(),
                          m_content.data());
    if (maskUsable)
        sampleMask->Unlock();
    surface->Unlock();

    if (HasColorEffects(image)) {
        const TColorEffects effects{image.negative, image.grayscale, image.colorMultiply};
        for (int y = 0; y < copy->GetHeight(); ++y)
            ApplyColorEffects(copy->GetLine(y), copy->GetWidth(), effects);
        m_content.assign(m_content.size(), TSpan{0, copy->GetWidth()});
    }
    m_copy = std::move(copy);
    return false;
}

void CDrawnImage::Draw(const CImageDraw& image, CGdiRenderer& renderer) {
    const std::shared_ptr<ISurface>& surface = image.surface;
    if (!surface)
        return;
    ISurface& target = renderer.CurrentTarget();
    UpdateDerivedMask(image);
    PrepareRender(image, target, true);
    if (!m_copy)
        return;
    if (target.GetBytesPerPixel() != 4 || m_copy->GetBytesPerPixel() != 4 || &target == m_copy.get())
        return;
    // The copy is drawn at the bounds' corner, never beyond its own size.
    const int width = std::min(m_bounds.GetWidth(), m_copy->GetWidth());
    const int height = std::min(m_bounds.GetHeight(), m_copy->GetHeight());
    const int x0 = std::max(m_bounds.GetLeft(), 0);
    const int y0 = std::max(m_bounds.GetTop(), 0);
    const int x1 = std::min(m_bounds.GetLeft() + width - 1, target.GetWidth() - 1);
    const int y1 = std::min(m_bounds.GetTop() + height - 1, target.GetHeight() - 1);
    if (x0 > x1 || y0 > y1)
        return;
    const int sourceX = x0 - m_bounds.GetLeft();
    const int sourceY = y0 - m_bounds.GetTop();
    const int count = x1 - x0 + 1;

    target.Lock();
    m_copy->Lock();
    if (renderer.GetClearPending()) {
        // The first draw after a new target replaces its contents, whatever the opacity and mode.
        const bool covers = x0 == 0 && y0 == 0 && x1 == target.GetWidth() - 1 && y1 == target.GetHeight() - 1;
        if (!covers)
            target.Clear();
        for (int y = y0; y <= y1; ++y)
            std::memcpy(target.GetLine(y) + std::size_t(x0) * 4,
                        m_copy->GetLine(sourceY + y - y0) + std::size_t(sourceX) * 4, std::size_t(count) * 4);
        renderer.SetClearPending(false);
    } else
        BlendRows(image, target, x0, y0, y1, sourceX, sourceY, count);
    m_copy->Unlock();
    target.Unlock();
}

void CDrawnImage::BlendRows(const CImageDraw& image, ISurface& target, int x0, int y0, int y1, int sourceX, int sourceY,
                            int count) {
    const int opacity = std::clamp(int(std::floor(image.alpha * 255.0f + 0.5f)), 0, 255);
    const bool alphaSource = image.mask != nullptr || image.surface->GetFormat() == kFormatAlpha;
    const BlendRowFunction loop = SelectBlendLoop(target.GetFormat(), image.mode, alphaSource, opacity);
    if (!loop)
        return;
    // Where the loop leaves the target as it is under a clear pixel, only the copy's content spans are blended.
    const bool contentOnly = m_content.size() == std::size_t(m_copy->GetHeight()) &&
                             ClearSourceKeepsTarget(target.GetFormat(), image.mode, alphaSource);
    for (int y = y0; y <= y1; ++y) {
        const int copyY = sourceY + y - y0;
        int begin = sourceX, end = sourceX + count;
        if (contentOnly) {
            begin = std::max(begin, m_content[std::size_t(copyY)].begin);
            end = std::min(end, m_content[std::size_t(copyY)].end);
        }
        if (end > begin)
            loop(target.GetLine(y) + std::size_t(x0 + begin - sourceX) * 4,
                 m_copy->GetLine(copyY) + std::size_t(begin) * 4, end - begin, opacity,
                 std::uint32_t(image.colorKey) & 0xFFFFFF);
    }
}

} // namespace velmora
