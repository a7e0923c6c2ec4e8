// Layer-tree nodes: page forwarding, children maps, paths, edit pages and commit.
#include "display/LayerSet.h"

#include <algorithm>
#include <cmath>

#include "display/ImageLayer.h"
#include "display/PropertyHolder.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"

namespace velmora {

// The count is dots plus one, so "a.b.c" gives 3 and an empty path gives 1; names are not checked,
// so "a..b" also counts 3.
std::size_t LayerPathDepth(std::string_view path) {
    return 1 + static_cast<std::size_t>(std::count(path.begin(), path.end(), '.'));
}

// A container's shown object is a property holder bound to this node; its children maps start
// empty and no page layer is set, so ForEachPageLayer and the image getters skip it.
CLayerSet::CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer) : m_renderer(std::move(renderer)) {
    m_objects[0] = std::make_shared<CPropertyHolder>(this);
}

CLayerSet::CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IDisplayObject> object)
    : m_renderer(std::move(renderer)) {
    // A missing object is replaced by a plain display object, so every node has a shown object and
    // Shown() can always be dereferenced.
    if (!object)
        object = std::make_shared<CDisplayObject>();
    // The kind is decided once here: an object that is also an ILayer makes an image node,
    // anything else an object node, whose m_layers[0] stays empty.
    m_layers[0] = std::dynamic_pointer_cast<ILayer>(object);
    m_kind = m_layers[0] ? kKindImage : kKindObject;
    m_objects[0] = std::move(object);
}

// Only the renderer is passed on, so the new container has no children, default properties and
// intermediate rendering off.
std::shared_ptr<CLayerSet> CLayerSet::MakeContainer() const {
    return std::make_shared<CLayerSet>(m_renderer);
}

// For non-containers the copy wraps a deep clone of the shown object only; an uncommitted edit
// page is not carried over.
std::shared_ptr<CLayerSet> CLayerSet::MakeCopy() const {
    if (m_kind == kKindContainer)
        return MakeContainer();
    return std::make_shared<CLayerSet>(m_renderer, Shown().Clone(true));
}

// Without state even an image or object node yields an empty container, since MakeContainer
// ignores the kind.
std::shared_ptr<IDisplayObject> CLayerSet::Clone(bool copyState) const {
    if (!copyState)
        return MakeContainer();
    std::shared_ptr<CLayerSet> copy = MakeCopy();
    if (m_kind == kKindContainer) {
        // The cloned holder would still be bound to this node, so it is rebound to the copy before
        // it becomes the copy's shown object.
        auto holder = std::dynamic_pointer_cast<CPropertyHolder>(Shown().Clone(true));
        holder->SetNode(copy.get());
        copy->m_objects[0] = holder;
        // The map is copied but its entries are shared pointers, so copy and original share the
        // child nodes; the intermediate layers are not copied and are rebuilt on the copy's first
        // intermediate draw.
        copy->m_children[0] = GetShownChildren();
        copy->m_intermediateEnabled = m_intermediateEnabled;
        copy->m_intermediateMask = m_intermediateMask;
    }
    return copy;
}

void CLayerSet::Update(const CMatrix2D& parent, float parentAlpha) {
    // Only the shown page is updated and drawn here; the edit page is reached through
    // UpdateEditPage and DrawEditPage.
    m_objects[m_shownPage]->Update(parent, parentAlpha);
}
void CLayerSet::Draw(const CMatrix2D& parent, float parentAlpha) {
    m_objects[m_shownPage]->Draw(parent, parentAlpha);
}

// A change goes to the shown object and, when a separate edit page exists, to it as well, so a
// property set before Commit shows at once and is not lost when the edit page replaces the shown
// one.
template <typename F> void CLayerSet::ForEachPageObject(F&& apply) {
    apply(*m_objects[m_shownPage]);
    if (m_editPage != m_shownPage)
        apply(*m_objects[m_editPage]);
}

// Only image nodes have page layers; for containers and object nodes the layer-level setters below
// do nothing.
template <typename F> void CLayerSet::ForEachPageLayer(F&& apply) {
    if (m_kind != kKindImage)
        return;
    apply(*m_layers[m_shownPage]);
    if (m_editPage != m_shownPage)
        apply(*m_layers[m_editPage]);
}

// Each generated setter writes the value to both pages through ForEachPageObject; the header's
// getters read the shown page only.
#define VELMORA_FORWARD(Name, Type)                                                                                    \
    void CLayerSet::Name(Type value) {                                                                                 \
        ForEachPageObject([&](IDisplayObject& object) { object.Name(value); });                                        \
    }
VELMORA_FORWARD(SetLeft, float)
VELMORA_FORWARD(SetTop, float)
VELMORA_FORWARD(SetAlpha, float)
VELMORA_FORWARD(SetAnchorX, float)
VELMORA_FORWARD(SetAnchorY, float)
VELMORA_FORWARD(SetXScale, float)
VELMORA_FORWARD(SetYScale, float)
VELMORA_FORWARD(SetRotate, float)
VELMORA_FORWARD(SetReverseX, bool)
VELMORA_FORWARD(SetReverseY, bool)
VELMORA_FORWARD(SetClip, const TRect<float>&)
VELMORA_FORWARD(SetLayerMode, int)
VELMORA_FORWARD(SetNegative, bool)
VELMORA_FORWARD(SetGrayscale, bool)
VELMORA_FORWARD(SetColorMultiply, int)
VELMORA_FORWARD(SetVisible, bool)
VELMORA_FORWARD(AddDirtyFlags, int)
#undef VELMORA_FORWARD

void CLayerSet::UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const {
    Shown().UnionBounds(bounds, m, transformed);
}

void CLayerSet::AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const {
    Shown().AppendOutline(outlines, m, transformed);
}

std::shared_ptr<ISurface> CLayerSet::GetSurface() const {
    if (m_kind == kKindImage)
        return ShownLayer()->GetSurface();
    // A container reports the surface of its shown intermediate layer, which exists only after an
    // intermediate draw; before that, and for object nodes, the result is null.
    if (m_kind == kKindContainer && m_intermediate[0])
        return m_intermediate[0]->GetSurface();
    return nullptr;
}

std::shared_ptr<ISurface> CLayerSet::GetMask() const {
    if (m_kind == kKindImage)
        return ShownLayer()->GetMask();
    // A container's mask is the one kept for intermediate rendering, a single field shared by both
    // pages.
    return m_kind == kKindContainer ? m_intermediateMask : nullptr;
}

int CLayerSet::GetColorKey() const {
    return m_kind == kKindImage ? ShownLayer()->GetColorKey() : 0;
}

void CLayerSet::GetMaskTransition(int& outVague, int& outStep) const {
    // Outputs are zeroed first so containers and object nodes report no transition.
    outVague = outStep = 0;
    if (m_kind == kKindImage)
        ShownLayer()->GetMaskTransition(outVague, outStep);
}

int CLayerSet::GetClickableThreshold() const {
    return m_kind == kKindImage ? ShownLayer()->GetClickableThreshold() : 0;
}
std::uint8_t CLayerSet::GetDraggable() const {
    return m_kind == kKindImage ? ShownLayer()->GetDraggable() : 0;
}
TRect<float> CLayerSet::GetDragArea() const {
    return m_kind == kKindImage ? ShownLayer()->GetDragArea() : TRect<float>();
}

CLayerEventHandler CLayerSet::GetEventHandler(int kind) const {
    return m_kind == kKindImage ? ShownLayer()->GetEventHandler(kind) : CLayerEventHandler();
}

std::uint8_t CLayerSet::GetEventEnabled(int kind) const {
    return m_kind == kKindImage ? ShownLayer()->GetEventEnabled(kind) : 0;
}

void CLayerSet::SetSurface(const std::shared_ptr<ISurface>& surface) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetSurface(surface); });
}

void CLayerSet::SetMask(const std::shared_ptr<ISurface>& mask) {
    // A container has no page layer, so the mask is stored for DrawIntermediate, which applies it
    // to the composite layer on each draw.
    if (m_kind == kKindContainer) {
        m_intermediateMask = mask;
        NoteSceneChange();
        return;
    }
    ForEachPageLayer([&](ILayer& layer) { layer.SetMask(mask); });
}

void CLayerSet::SetColorKey(int rgb) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetColorKey(rgb); });
}
void CLayerSet::SetMaskTransition(int vague, int step) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetMaskTransition(vague, step); });
}
void CLayerSet::SetClickableThreshold(int threshold) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetClickableThreshold(threshold); });
}
void CLayerSet::SetDraggable(bool value) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetDraggable(value); });
}
void CLayerSet::SetDragArea(const TRect<float>& area) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetDragArea(area); });
}
void CLayerSet::SetEventHandler(int kind, CLayerEventHandler handler) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetEventHandler(kind, handler); });
}
void CLayerSet::SetEventEnabled(int kind, bool value) {
    ForEachPageLayer([&](ILayer& layer) { layer.SetEventEnabled(kind, value); });
}

void CLayerSet::BeginDrag() {
    if (m_kind != kKindImage)
        return;
    // The drag-in handler runs once; the edit page follows the same drag.
    ShownLayer()->BeginDrag();
    if (m_editPage != m_shownPage) {
        // AdoptDrag needs the concrete image-layer type; if either page holds some other ILayer,
        // the edit page keeps its own drag state.
        auto shown = std::dynamic_pointer_cast<CImageLayer>(ShownLayer());
        auto edit = std::dynamic_pointer_cast<CImageLayer>(m_layers[m_editPage]);
        if (shown && edit)
            edit->AdoptDrag(*shown);
    }
}

void CLayerSet::UpdateEditPage(const CMatrix2D& m, float alpha) {
    // The flag is restored rather than cleared, so an edit-page walk nested inside another keeps
    // the outer walk on edit children; ActiveChildren reads it to pick the children map.
    const std::uint8_t saved = m_drawingEditPage;
    m_drawingEditPage = 1;
    m_objects[m_editPage]->Update(m, alpha);
    m_drawingEditPage = saved;
}

void CLayerSet::DrawEditPage(const CMatrix2D& m, float alpha) {
    const std::uint8_t saved = m_drawingEditPage;
    m_drawingEditPage = 1;
    m_objects[m_editPage]->Draw(m, alpha);
    m_drawingEditPage = saved;
}

std::shared_ptr<IDisplayObject> CLayerSet::GetEditObject() {
    // The edit page is made lazily: the first call after a Commit clones the shown object into the
    // other slot (0 becomes 1, 1 becomes 0); later calls return that clone until the next Commit.
    if (m_editPage == m_shownPage) {
        m_editPage = 1 - m_shownPage;
        m_objects[m_editPage] = Shown().Clone(true);
        if (m_kind == kKindImage)
            m_layers[m_editPage] = std::dynamic_pointer_cast<ILayer>(m_objects[m_editPage]);
    }
    return m_objects[m_editPage];
}

std::shared_ptr<CLayerSet> CLayerSet::GetChild(const std::string& path) const {
    // Walked in a loop over views of the path: a long hostile path costs neither stack nor copies of its tail.
    const CLayerSet* parent = this;
    std::string_view rest = path;
    for (;;) {
        const std::size_t dot = rest.find('.');
        // The walk reads the edit children, so a node added by SetChild is found before Commit;
        // "a.b" finds a here, requires it to be a container, then looks up b in a's edit children.
        const CLayerChildren& children = parent->GetEditChildren();
        const auto found = children.find(std::string(rest.substr(0, dot)));
        if (found == children.end())
            return nullptr;
        if (dot == std::string_view::npos)
            return found->second;
        if (found->second->GetKind() != kKindContainer)
            return nullptr;
        parent = found->second.get();
        rest.remove_prefix(dot + 1);
    }
}

bool CLayerSet::HasChangedChildren(bool editPage) const {
    // Bit 1 tracks the shown children and bit 2 the separate edit children; while the edit page
    // still shares the shown map, its changes are checked through bit 1.
    const bool separate = editPage && m_editChildren != m_shownChildren;
    if (m_flags & (separate ? 2 : 1))
        return true;
    for (const auto& [name, child] : editPage ? GetEditChildren() : GetShownChildren()) {
        const auto& object = editPage ? child->PeekEditObject() : child->m_objects[child->m_shownPage];
        // A child counts as changed when the object of the page asked about has dirty flags or
        // anything deeper changed, so a change anywhere below reaches this node.
        if (object->GetDirtyFlags() != 0 || child->HasChangedChildren(editPage))
            return true;
    }
    return false;
}

void CLayerSet::SetChild(const std::string& path, const std::shared_ptr<CLayerSet>& node) {
    // Checked before any container is created, so a path that is too deep leaves the tree
    // untouched.
    if (LayerPathDepth(path) > kMaxLayerPathDepth)
        return;
    CLayerSet* parent = this;
    std::string_view rest = path;
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        const std::string first(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
        const CLayerChildren& children = parent->GetEditChildren();
        const auto found = children.find(first);
        std::shared_ptr<CLayerSet> child;
        if (found != children.end()) {
            child = found->second;
        } else {
            // Removing a path whose containers do not exist changes nothing instead of creating
            // empty containers.
            if (!node)
                return;
            // For "a.b.c" with no a, containers a and b are created in turn before c is put into
            // b.
            child = parent->MakeContainer();
            parent->PutChild(first, child);
        }
        // A segment naming an image or object node stops the walk and nothing is inserted, which
        // InsertNode in the tags detects by reading the path back.
        if (child->GetKind() != kKindContainer)
            return;
        parent = child.get();
    }
    parent->PutChild(std::string(rest), node);
}

void CLayerSet::PutChild(const std::string& name, const std::shared_ptr<CLayerSet>& node) {
    // Copy-on-write: the first change after a Commit copies the shown map into the other slot, so
    // the shown page keeps its old children until Commit; afterwards the indices always differ, so
    // MarkChildrenChanged sets bit 2.
    if (m_editChildren == m_shownChildren) {
        m_editChildren = 1 - m_shownChildren;
        m_children[m_editChildren] = m_children[m_shownChildren];
    }
    if (node)
        m_children[m_editChildren][name] = node;
    else
        m_children[m_editChildren].erase(name);
    // Every change is recorded (not only with intermediate rendering) so that a transition also notices a
    // removed child, which leaves no dirty object behind.
    MarkChildrenChanged();
}

void CLayerSet::DetachChild(const std::string& path) {
    CLayerSet* parent = this;
    std::string_view rest = path;
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        // The walk stops silently when a segment is missing or is not a container.
        const auto found = parent->GetEditChildren().find(std::string(rest.substr(0, dot)));
        if (found == parent->GetEditChildren().end() || found->second->GetKind() != kKindContainer)
            return;
        parent = found->second.get();
        rest.remove_prefix(dot + 1);
    }
    const std::string name(rest);
    // Erasing from both maps removes the node from the next draw without a Commit; when both
    // indices name the same map the second erase finds nothing.
    parent->m_children[parent->m_shownChildren].erase(name);
    parent->m_children[parent->m_editChildren].erase(name);
    parent->MarkChildrenChanged();
}

void CLayerSet::EnableIntermediate(bool enable) {
    if (m_kind != kKindContainer)
        return;
    m_intermediateEnabled = enable;
    NoteSceneChange();
    // Disabling drops both composite layers, so re-enabling starts with fresh layers and surfaces
    // in DrawIntermediate.
    if (!enable) {
        m_intermediate[0].reset();
        m_intermediate[1].reset();
    }
}

void CLayerSet::UnionBoundsEditPage(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const {
    // Const, yet the mutable flag is flipped so the children measured below are the edit children.
    const std::uint8_t saved = m_drawingEditPage;
    m_drawingEditPage = 1;
    m_objects[m_editPage]->UnionBounds(bounds, m, transformed);
    m_drawingEditPage = saved;
}

void CLayerSet::AppendOutlineEditPage(COutlines& outlines, const CMatrix2D& m, bool transformed) const {
    const std::uint8_t saved = m_drawingEditPage;
    m_drawingEditPage = 1;
    m_objects[m_editPage]->AppendOutline(outlines, m, transformed);
    m_drawingEditPage = saved;
}

void CLayerSet::Commit() {
    NoteSceneChange();
    // Children are committed before this node swaps its indices; the loop walks the edit children,
    // so a child left only in the old shown map is not committed.
    for (const auto& [name, child] : GetEditChildren())
        child->Commit();
    // The old shown object and layer are released only when a separate edit page replaces them;
    // otherwise both indices name the same object, which stays.
    if (m_editPage != m_shownPage) {
        m_objects[m_shownPage].reset();
        m_layers[m_shownPage].reset();
    }
    if (m_editChildren != m_shownChildren)
        m_children[m_shownChildren].clear();
    m_shownPage = m_editPage;
    m_shownChildren = m_editChildren;
    // The composite drawn for the edit page becomes the shown one, so GetSurface reports what was
    // last drawn for the committed children.
    if (m_intermediate[1])
        m_intermediate[0] = m_intermediate[1];
    // Any pending bit collapses to bit 1, because after the swap a change recorded for the edit
    // children belongs to the shown children: 2 or 3 become 1, and 0 stays 0.
    m_flags = m_flags != 0 ? 1 : 0;
}

std::vector<std::shared_ptr<CLayerSet>> CLayerSet::Snapshot(const CLayerChildren& children) const {
    // Handlers run during the visit may change the tree; the snapshot keeps the visited nodes alive.
    std::vector<std::shared_ptr<CLayerSet>> nodes;
    nodes.reserve(children.size());
    for (const auto& [name, child] : children)
        nodes.push_back(child);
    return nodes;
}

void CLayerSet::UpdateChildren(const CMatrix2D& world, float alpha) {
    // The flag is set by an enclosing UpdateEditPage, so it selects both the children map and the
    // method each child gets.
    const bool edit = m_drawingEditPage != 0;
    const auto nodes = Snapshot(ActiveChildren());
    // Updates visit the children in the reverse of the order DrawChildren draws them.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (edit)
            (*it)->UpdateEditPage(world, alpha);
        else
            (*it)->Update(world, alpha);
    }
}

void CLayerSet::DrawChildren(const CMatrix2D& world, float alpha) {
    const bool edit = m_drawingEditPage != 0;
    if (m_intermediateEnabled && m_renderer) {
        // A change found below is recorded in this page's bit before drawing, so it is visible to
        // anything reading HasChangedChildren during the draw.
        if (HasChangedChildren(edit))
            m_flags |= (edit && m_editChildren != m_shownChildren) ? 2 : 1;
        DrawIntermediate(world, alpha);
    } else {
        for (const auto& node : Snapshot(ActiveChildren())) {
            if (edit)
                node->DrawEditPage(world, alpha);
            else
                node->Draw(world, alpha);
        }
    }
    // The bit of the page just drawn is cleared on both paths, so a change counts until that page
    // has been drawn once.
    m_flags &= ~((edit && m_editChildren != m_shownChildren) ? 2 : 1);
}

void CLayerSet::DrawIntermediate(const CMatrix2D& world, float alpha) {
    const bool edit = m_drawingEditPage != 0;
    TRect<float> bounds;
    UnionChildBounds(bounds, world);
    // With no visible child the composite is not drawn at all and its surface is left as it was.
    if (bounds.IsZero())
        return;
    // The extent covers whole pixels with one spare: bounds from 10.5 to 20.2 give left 10 and
    // width 21 - 10 + 1 = 12.
    const int left = int(std::floor(bounds.GetLeft()));
    const int top = int(std::floor(bounds.GetTop()));
    const int width = int(std::ceil(bounds.GetRight())) - left + 1;
    const int height = int(std::ceil(bounds.GetBottom())) - top + 1;
    // Shown and edit page keep separate composite layers in slots 0 and 1, so drawing the edit
    // page does not overwrite what the shown page displays.
    std::shared_ptr<ILayer>& layer = m_intermediate[edit ? 1 : 0];
    if (!layer)
        layer = std::make_shared<CImageLayer>(m_renderer);
    std::shared_ptr<ISurface> surface = layer->GetSurface();
    if (!surface || surface->GetWidth() < width || surface->GetHeight() < height) {
        // Grown only: a shrinking extent reuses the larger surface.
        surface = m_renderer->CreateSurface();
        // A nonzero result from Create is a failure; nothing is drawn this time and the layer
        // keeps its previous surface.
        if (!surface || surface->Create(width, height, kFormatAlpha, true))
            return;
        layer->SetSurface(surface);
    }
    const std::shared_ptr<ISurface> target = m_renderer->GetRenderTarget();
    m_renderer->SetRenderTarget(surface);
    m_renderer->SetClearPending(true);
    // Shifting by the extent's top-left puts the bounds' corner at the surface origin; children
    // draw at full alpha so the node's alpha is applied once, when the composite is drawn.
    CMatrix2D shifted = world;
    shifted.tx -= float(left);
    shifted.ty -= float(top);
    for (const auto& node : Snapshot(ActiveChildren())) {
        if (edit)
            node->DrawEditPage(shifted, 1.0f);
        else
            node->Draw(shifted, 1.0f);
    }
    if (m_renderer->GetClearPending()) {
        surface->Clear(); // no child drew anything
        m_renderer->SetClearPending(false);
    }
    m_renderer->SetRenderTarget(target);

    // Mask, blend mode and colour effects come from the holder of the page being drawn, so edits
    // to the container's own properties show on the edit page before Commit.
    const IDisplayObject& holder = *m_objects[edit ? m_editPage : m_shownPage];
    layer->SetMask(m_intermediateMask);
    // The clip limits the composite to this draw's extent, since a reused surface may be larger
    // and hold pixels from an earlier, wider draw.
    layer->SetClip(TRect<float>(0, 0, float(width), float(height)));
    layer->SetLayerMode(holder.GetLayerMode());
    layer->SetNegative(holder.GetNegative());
    layer->SetGrayscale(holder.GetGrayscale());
    layer->SetColorMultiply(holder.GetColorMultiply());
    layer->AddDirtyFlags(kDirtyAppearance);
    CMatrix2D place;
    // The composite is placed back at the extent's top-left, undoing the shift applied to the
    // children.
    place.Translate(float(left), float(top));
    layer->Draw(place, alpha);
}

void CLayerSet::UnionChildBounds(TRect<float>& bounds, const CMatrix2D& world) const {
    const bool edit = m_drawingEditPage != 0;
    for (const auto& [name, child] : ActiveChildren()) {
        const IDisplayObject& object = edit ? *child->PeekEditObject() : *child->m_objects[child->m_shownPage];
        // Hidden children and children with a zero or negative scale add nothing, so they do not
        // enlarge the composite surface.
        if (!object.GetVisible() || object.GetXScale() <= 0 || object.GetYScale() <= 0)
            continue;
        if (edit)
            child->UnionBoundsEditPage(bounds, world, false);
        else
            child->UnionBounds(bounds, world, false);
    }
}

void CLayerSet::AppendChildOutlines(COutlines& outlines, const CMatrix2D& world) const {
    const bool edit = m_drawingEditPage != 0;
    for (const auto& [name, child] : ActiveChildren()) {
        // The same skip rule as UnionChildBounds decides which children give outlines.
        const IDisplayObject& object = edit ? *child->PeekEditObject() : *child->m_objects[child->m_shownPage];
        if (!object.GetVisible() || object.GetXScale() <= 0 || object.GetYScale() <= 0)
            continue;
        if (edit)
            child->AppendOutlineEditPage(outlines, world, false);
        else
            child->AppendOutline(outlines, world, false);
    }
}

} // namespace velmora
