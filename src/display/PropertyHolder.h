// A container node's page object: carries the container's own properties and visits its children.
#pragma once

#include "display/DisplayObject.h"

namespace velmora {

class CLayerSet;

class CPropertyHolder : public CDisplayObject {
public:
    // The node owns its holders through its pages, so the back reference never outlives it.
    explicit CPropertyHolder(CLayerSet* node) : m_node(node) {}

    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;
    void UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const override;
    void AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const override;

    void SetNode(CLayerSet* node) { m_node = node; }

private:
    CLayerSet* m_node;
};

} // namespace velmora
