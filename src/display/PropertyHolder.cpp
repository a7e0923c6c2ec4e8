// Container page objects forward their per-frame hooks to the node's children.
#include "display/PropertyHolder.h"

#include "display/LayerSet.h"

namespace velmora {

// The copy points at the same container node rather than a copy of it, and display state is copied
// only on request.
std::shared_ptr<IDisplayObject> CPropertyHolder::Clone(bool copyState) const {
    auto copy = std::make_shared<CPropertyHolder>(m_node);
    if (copyState)
        copy->CopyDisplayState(*this);
    return copy;
}

// The flags argument is ignored; the container's children receive the world matrix and alpha as
// given.
void CPropertyHolder::OnUpdate(const CMatrix2D& world, float alpha, int) {
    m_node->UpdateChildren(world, alpha);
}
void CPropertyHolder::OnDraw(const CMatrix2D& world, float alpha, int) {
    m_node->DrawChildren(world, alpha);
}

// When transformed is false, the holder's own transform is applied to m first, so the children are
// measured inside the container's space.
void CPropertyHolder::UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const {
    CMatrix2D world = m;
    if (!transformed)
        ApplyTransform(world);
    m_node->UnionChildBounds(bounds, world);
}

void CPropertyHolder::AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const {
    CMatrix2D world = m;
    if (!transformed)
        ApplyTransform(world);
    m_node->AppendChildOutlines(outlines, world);
}

} // namespace velmora
