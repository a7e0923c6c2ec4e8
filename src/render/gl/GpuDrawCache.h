// What the GPU renderer keeps of one drawn image between frames. The pixels a layer shows are decided exactly as the
// software renderer decides its transformed copy: the same bounds, the same 16.16 walk through the source, kept and
// reused on the same occasions, so that both renderers take every target pixel from the same source position. The
// GPU samples along that walk when it draws instead of keeping the copy's pixels.
#pragma once

#include "render/Geometry.h"
#include "render/ImageDraw.h"
#include "render/software/TransformSampler.h"

#include <cstdint>
#include <memory>

namespace velmora {

class CGpuSurface;

// The copy as a walk through the source: copy pixel (x, y) reads source position walk.u + x·dudx + y·dudy (and v
// likewise) inside the source rectangle.
struct TGpuCopy {
    int width = 0, height = 0;
    TSampleWalk walk;
    int sourceLeft = 0, sourceTop = 0, sourceRight = -1, sourceBottom = -1;
    bool smooth = false;
    // Alpha reads as 255 (an opaque surface resampled); the image's own pixels keep their stored alpha byte.
    bool opaque = false;
    // The mask the copy was made with: 0 none, 1 coverage, 2 rule at the current step.
    int mask = 0;
};

// Where a prepared copy lands in a target: the drawn target pixels (inclusive) and the walk's source position at the
// first of them.
struct TGpuDrawArea {
    int left = 0, top = 0, right = -1, bottom = -1;
    std::int32_t u = 0, v = 0;
};

class CGpuDrawCache : public IDrawCache {
public:
    // Brings the copy up to date with this frame's image (of the given size and format) in a target of the given
    // size; false when there is nothing to draw.
    bool Prepare(const CImageDraw& image, int surfaceWidth, int surfaceHeight, int surfaceFormat, int targetWidth,
                 int targetHeight);
    const TGpuCopy& Copy() const { return m_copy; }
    // Where the copy lies in target pixels (inclusive).
    const TRect<int>& Bounds() const { return m_bounds; }
    // The part of the copy that lies in the target, drawn at the bounds' corner and never beyond the copy's own
    // size; false when there is none, or when the walk needs more than 32 bits there (positions that far lie
    // outside any source).
    bool DrawArea(int targetWidth, int targetHeight, TGpuDrawArea& out) const;

    // Textures of memory surfaces that another renderer made, kept with the image.
    std::shared_ptr<CGpuSurface> foreignFore, foreignMask;

private:
    // True when no copy can be made.
    bool Build(const CImageDraw& image, int surfaceWidth, int surfaceHeight, int surfaceFormat, int targetWidth,
               int targetHeight);

    TGpuCopy m_copy;
    bool m_hasCopy = false;
    TRect<int> m_bounds;
    CMatrix2D m_lastWorld;
    bool m_everPrepared = false;
    bool m_matrixChanged = true;
    bool m_cut = false;
};

} // namespace velmora
