// The software renderer's image layer: a cached, transformed copy of the image (PrepareRender) blended into the
// current target by the blend loop of its mode, source kind and opacity.
#pragma once

#include <memory>

#include "display/ImageLayer.h"

namespace velmora {

class CGdiRenderer;

class CLayer : public CImageLayer {
public:
    explicit CLayer(std::shared_ptr<CGdiRenderer> renderer);

    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

    // The transformed copy that is blended; may be the layer's own surface.
    const std::shared_ptr<ISurface>& GetRenderCopy() const { return m_copy; }
    // Where the copy lies in target pixels (inclusive).
    const TRect<int>& GetBounds() const { return m_bounds; }
    bool IsCut() const { return m_cut; }
    // Rebuilds the copy and its bounds when the matrix or the appearance changed (flags bit 4).
    void PrepareRender(const CMatrix2D& world, int flags, bool smooth);
    // With a mask used as a rule (vague >= 0): fills the derived mask with the rule coverage at the current step.
    void UpdateDerivedMask();
    const std::shared_ptr<ISurface>& GetDerivedMask() const { return m_derivedMask; }

protected:
    void OnSurfaceReplaced() override { m_copy.reset(); }

private:
    bool HasColorEffects() const;
    bool Build(const CMatrix2D& world, bool smooth);

    std::shared_ptr<CGdiRenderer> m_renderer;
    std::shared_ptr<ISurface> m_copy;
    TRect<int> m_bounds;
    CMatrix2D m_lastWorld;
    bool m_everPrepared = false;
    bool m_matrixChanged = true;
    bool m_cut = false;
    std::shared_ptr<ISurface> m_derivedMask;
};

} // namespace velmora
