// What the software renderer keeps of one drawn image: a cached, transformed copy of it (PrepareRender) and where
// that lies, and the rule mask at the current step. Draw blends the copy into the current target by the blend loop
// of the image's mode, source kind and opacity.
#pragma once

#include "render/Geometry.h"
#include "render/ImageDraw.h"
#include "render/software/TransformSampler.h"

#include <memory>
#include <vector>

namespace velmora {

class CGdiRenderer;
class ISurface;

class CDrawnImage : public IDrawCache {
public:
    void Draw(const CImageDraw& image, CGdiRenderer& renderer);

    // The transformed copy that is blended; may be the image's own surface.
    const std::shared_ptr<ISurface>& GetRenderCopy() const { return m_copy; }
    // Where the copy lies in target pixels (inclusive).
    const TRect<int>& GetBounds() const { return m_bounds; }
    bool IsCut() const { return m_cut; }
    const std::shared_ptr<ISurface>& GetDerivedMask() const { return m_derivedMask; }

private:
    // Rebuilds the copy and its bounds when the matrix or the appearance changed.
    void PrepareRender(const CImageDraw& image, ISurface& target, bool smooth);
    bool Build(const CImageDraw& image, ISurface& target, bool smooth);
    std::shared_ptr<ISurface> ReusableCopy(int width, int height, int format, const ISurface& surface);
    // Blends rows [y0, y1] of the target from the copy, from its column sourceX on and count pixels wide.
    void BlendRows(const CImageDraw& image, ISurface& target, int x0, int y0, int y1, int sourceX, int sourceY,
                   int count);
    // With a mask used as a rule (vague >= 0): fills the derived mask with the rule coverage at the current step.
    void UpdateDerivedMask(const CImageDraw& image);

    std::shared_ptr<ISurface> m_copy;
    // For a copy of our own: a span a row of it outside which every byte is 0. Empty when the copy is the image's
    // surface.
    std::vector<TSpan> m_content;
    TRect<int> m_bounds;
    CMatrix2D m_lastWorld;
    bool m_everPrepared = false;
    bool m_matrixChanged = true;
    bool m_cut = false;
    std::shared_ptr<ISurface> m_derivedMask;
};

} // namespace velmora
