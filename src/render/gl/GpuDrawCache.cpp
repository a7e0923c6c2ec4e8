// The GPU renderer's per-image placement, kept and rebuilt on the occasions the software renderer rebuilds its copy.
#include "render/gl/GpuDrawCache.h"

#include "render/Surface.h"
#include "render/software/ColorEffects.h"

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

TAffine ToAffine(const CMatrix2D& m) {
    return {m.a, m.b, m.tx, m.c, m.d, m.ty};
}

// The drawn part of the image: the clip when it has an area, else the whole surface.
bool Clipped(const CImageDraw& image) {
    return image.clip.GetWidth() != 0 && image.clip.GetHeight() != 0;
}

} // namespace

bool CGpuDrawCache::Prepare(const CImageDraw& image, int surfaceWidth, int surfaceHeight, int surfaceFormat,
                            int targetWidth, int targetHeight) {
    if (!m_everPrepared || image.world != m_lastWorld) {
        m_lastWorld = image.world;
        m_everPrepared = true;
        m_matrixChanged = true;
    }
    if (m_matrixChanged || image.appearanceChanged) {
        const bool clipping = Clipped(image);
        const float w = clipping ? image.clip.GetWidth() : float(surfaceWidth);
        const float h = clipping ? image.clip.GetHeight() : float(surfaceHeight);
        int left, top, right, bottom;
        MappedBounds(ToAffine(image.world), w, h, left, top, right, bottom);
        m_bounds = TRect<int>::FromEdges(left, top, right, bottom);
        m_matrixChanged = false;
        // A copy that was cut at the target's edges, or whose pixels changed, is made again; any other move shows
        // the same copy at the new place.
        if (m_cut || image.appearanceChanged || !m_hasCopy) {
            m_cut = false;
            if (Build(image, surfaceWidth, surfaceHeight, surfaceFormat, targetWidth, targetHeight))
                m_hasCopy = false;
        }
    }
    return m_hasCopy;
}

bool CGpuDrawCache::Build(const CImageDraw& image, int surfaceWidth, int surfaceHeight, int surfaceFormat,
                          int targetWidth, int targetHeight) {
    const TRect<float>& clip = image.clip;
    const bool clipping = Clipped(image);
    bool smooth = true;
    if (image.world.IsTranslation()) {
        const bool effects = TColorEffects{image.negative, image.grayscale, image.colorMultiply}.Any();
        if (!clipping && !image.mask && !effects) {
            // The image's own pixels, one to one.
            m_copy = TGpuCopy{};
            m_copy.width = surfaceWidth;
            m_copy.height = surfaceHeight;
            m_copy.walk.dudx = m_copy.walk.dvdy = 65536;
            m_copy.sourceRight = surfaceWidth - 1;
            m_copy.sourceBottom = surfaceHeight - 1;
            m_hasCopy = true;
            return false;
        }
        smooth = false;
    }
    const float w = clipping ? clip.GetWidth() : float(surfaceWidth);
    const float h = clipping ? clip.GetHeight() : float(surfaceHeight);
    const TAffine m = ToAffine(image.world);
    const TPlacement place = PlaceTransformed(m, w, h, targetWidth, targetHeight);
    m_cut = place.cut;
    if (!place.visible)
        return false; // the bounds miss the target: nothing is drawn
    m_bounds = TRect<int>::FromEdges(place.left, place.top, place.right, place.bottom);
    TGpuCopy copy;
    if (MakeSampleWalk(m, place, clipping ? clip.GetLeft() : 0.0f, clipping ? clip.GetTop() : 0.0f, copy.walk))
        return true;
    copy.width = place.Width();
    copy.height = place.Height();
    copy.smooth = smooth;
    copy.opaque = surfaceFormat == kFormatOpaque;
    copy.sourceRight = surfaceWidth - 1;
    copy.sourceBottom = surfaceHeight - 1;
    if (clipping) {
        // A clip reaching past the image is cut to it: no pixel outside the surface is read.
        copy.sourceLeft = std::max(copy.sourceLeft, int(clip.GetLeft()));
        copy.sourceTop = std::max(copy.sourceTop, int(clip.GetTop()));
        copy.sourceRight = std::min(copy.sourceRight, int(clip.GetRight()));
        copy.sourceBottom = std::min(copy.sourceBottom, int(clip.GetBottom()));
    }
    const std::shared_ptr<ISurface>& mask = image.mask;
    if (mask && mask->GetWidth() == surfaceWidth && mask->GetHeight() == surfaceHeight &&
        mask->GetFormat() == kFormatGray)
        copy.mask = image.maskVague >= 0 ? 2 : 1;
    m_copy = copy;
    m_hasCopy = true;
    return false;
}

bool CGpuDrawCache::DrawArea(int targetWidth, int targetHeight, TGpuDrawArea& out) const {
    out.left = std::max(m_bounds.GetLeft(), 0);
    out.top = std::max(m_bounds.GetTop(), 0);
    out.right = std::min(m_bounds.GetLeft() + std::min(m_bounds.GetWidth(), m_copy.width) - 1, targetWidth - 1);
    out.bottom = std::min(m_bounds.GetTop() + std::min(m_bounds.GetHeight(), m_copy.height) - 1, targetHeight - 1);
    if (out.left > out.right || out.top > out.bottom)
        return false;
    const TSampleWalk& walk = m_copy.walk;
    const std::int64_t column = out.left - m_bounds.GetLeft(), row = out.top - m_bounds.GetTop();
    const std::int64_t u = walk.u + walk.dudx * column + walk.dudy * row;
    const std::int64_t v = walk.v + walk.dvdx * column + walk.dvdy * row;
    for (const std::int64_t value : {u, v, walk.dudx, walk.dvdx, walk.dudy, walk.dvdy})
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
    out.u = std::int32_t(u);
    out.v = std::int32_t(v);
    return true;
}

} // namespace velmora
