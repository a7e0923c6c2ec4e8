// One node of the layer tree: a display object per page (shown and edit), named children per page, and the
// forwarding of property and event operations to what it wraps.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "display/ChildOrder.h"
#include "display/ILayer.h"
#include "render/SceneChange.h"

namespace velmora {

class IGraphicsRenderer;
class CLayerSet;

// The deepest layer path the tree accepts: far beyond any scene, and it keeps every walk over the tree (updates,
// drawing, commits) well inside the stack.
inline constexpr std::size_t kMaxLayerPathDepth = 64;
// The number of names in a dotted layer path.
std::size_t LayerPathDepth(std::string_view path);

using CLayerChildren = std::map<std::string, std::shared_ptr<CLayerSet>, CChildOrder>;

enum ELayerSetKind : int { kKindContainer = 0, kKindObject = 1, kKindImage = 2 };

class CLayerSet : public virtual ILayer, public std::enable_shared_from_this<CLayerSet> {
public:
    // A container.
    explicit CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer);
    // A node wrapping a display object; an image layer makes it a kind-2 node.
    CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IDisplayObject> object);
    CLayerSet(const CLayerSet&) = delete;
    CLayerSet& operator=(const CLayerSet&) = delete;

    // Without state: an empty container of this node's class. With state: a node of the same kind wrapping a
    // copy of the shown object and sharing the shown children.
    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void Draw(const CMatrix2D& parent, float parentAlpha) override;

    float GetLeft() const override { return Shown().GetLeft(); }
    float GetTop() const override { return Shown().GetTop(); }
    float GetRight() const override { return Shown().GetRight(); }
    float GetBottom() const override { return Shown().GetBottom(); }
    float GetWidth() const override { return Shown().GetWidth(); }
    float GetHeight() const override { return Shown().GetHeight(); }
    float GetAlpha() const override { return Shown().GetAlpha(); }
    float GetAnchorX() const override { return Shown().GetAnchorX(); }
    float GetAnchorY() const override { return Shown().GetAnchorY(); }
    float GetXScale() const override { return Shown().GetXScale(); }
    float GetYScale() const override { return Shown().GetYScale(); }
    float GetRotate() const override { return Shown().GetRotate(); }
    std::uint8_t GetReverseX() const override { return Shown().GetReverseX(); }
    std::uint8_t GetReverseY() const override { return Shown().GetReverseY(); }
    TRect<float> GetClip() const override { return Shown().GetClip(); }
    int GetLayerMode() const override { return Shown().GetLayerMode(); }
    std::uint8_t GetNegative() const override { return Shown().GetNegative(); }
    std::uint8_t GetGrayscale() const override { return Shown().GetGrayscale(); }
    int GetColorMultiply() const override { return Shown().GetColorMultiply(); }
    std::uint8_t GetVisible() const override { return Shown().GetVisible(); }
    int GetDirtyFlags() const override { return Shown().GetDirtyFlags(); }

    void SetLeft(float value) override;
    void SetTop(float value) override;
    void SetAlpha(float value) override;
    void SetAnchorX(float value) override;
    void SetAnchorY(float value) override;
    void SetXScale(float value) override;
    void SetYScale(float value) override;
    void SetRotate(float degrees) override;
    void SetReverseX(bool value) override;
    void SetReverseY(bool value) override;
    void SetClip(const TRect<float>& clip) override;
    void SetLayerMode(int mode) override;
    void SetNegative(bool value) override;
    void SetGrayscale(bool value) override;
    void SetColorMultiply(int rgb) override;
    void SetVisible(bool value) override;
    void AddDirtyFlags(int bits) override;
    void UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const override;
    void AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const override;

    std::shared_ptr<ISurface> GetSurface() const override;
    std::shared_ptr<ISurface> GetMask() const override;
    int GetColorKey() const override;
    void GetMaskTransition(int& outVague, int& outStep) const override;
    int GetClickableThreshold() const override;
    std::uint8_t GetDraggable() const override;
    TRect<float> GetDragArea() const override;
    CLayerEventHandler GetEventHandler(int kind) const override;
    std::uint8_t GetEventEnabled(int kind) const override;
    void SetSurface(const std::shared_ptr<ISurface>& surface) override;
    // On a container this sets the intermediate mask.
    void SetMask(const std::shared_ptr<ISurface>& mask) override;
    void SetColorKey(int rgb) override;
    void SetMaskTransition(int vague, int step) override;
    void SetClickableThreshold(int threshold) override;
    void SetDraggable(bool value) override;
    void SetDragArea(const TRect<float>& area) override;
    void SetEventHandler(int kind, CLayerEventHandler handler) override;
    void SetEventEnabled(int kind, bool value) override;
    void BeginDrag() override;

    virtual void UpdateEditPage(const CMatrix2D& m, float alpha);
    virtual void DrawEditPage(const CMatrix2D& m, float alpha);
    int GetKind() const { return m_kind; }
    std::shared_ptr<IDisplayObject> PeekEditObject() const { return m_objects[m_editPage]; }
    virtual std::shared_ptr<IDisplayObject> GetEditObject();
    std::shared_ptr<CLayerSet> GetChild(const std::string& path) const;
    const CLayerChildren& GetShownChildren() const { return m_children[m_shownChildren]; }
    const CLayerChildren& GetEditChildren() const { return m_children[m_editChildren]; }
    virtual bool HasChangedChildren(bool editPage) const;
    // Inserts, replaces or (with an empty node) removes the node at path; missing containers are created. A path
    // deeper than kMaxLayerPathDepth changes nothing.
    void SetChild(const std::string& path, const std::shared_ptr<CLayerSet>& node);
    // Takes the node at path out of the shown and the edit page at once, for a node that leaves the tree to be
    // drawn elsewhere (the click-wait glyph following the text): a flip must not be needed to stop drawing it here.
    void DetachChild(const std::string& path);
    void EnableIntermediate(bool enable);
    bool IsIntermediate() const { return m_intermediateEnabled; }
    void UnionBoundsEditPage(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const;
    void AppendOutlineEditPage(COutlines& outlines, const CMatrix2D& m, bool transformed) const;
    // Makes the edit pages the shown pages, children first.
    void Commit();
    void UpdateChildren(const CMatrix2D& world, float alpha);
    void DrawChildren(const CMatrix2D& world, float alpha);
    void UnionChildBounds(TRect<float>& bounds, const CMatrix2D& world) const;
    void AppendChildOutlines(COutlines& outlines, const CMatrix2D& world) const;

    bool HasEditPage() const { return m_shownPage != m_editPage; }
    bool IsDrawingEditPage() const { return m_drawingEditPage != 0; }
    const std::shared_ptr<IGraphicsRenderer>& GetRenderer() const { return m_renderer; }
    // The page layer shown (kind 2 only).
    std::shared_ptr<ILayer> GetShownLayer() const { return m_layers[m_shownPage]; }
    std::shared_ptr<ILayer> PeekEditLayer() const { return m_layers[m_editPage]; }

protected:
    // A new empty container of the same class as this node; subclasses that add state override it.
    virtual std::shared_ptr<CLayerSet> MakeContainer() const;
    // Copies this node's own extra state into a clone of the same class.
    virtual std::shared_ptr<CLayerSet> MakeCopy() const;
    const CLayerChildren& ActiveChildren() const {
        return m_drawingEditPage ? m_children[m_editChildren] : m_children[m_shownChildren];
    }
    template <typename F> void ForEachPageObject(F&& apply);
    template <typename F> void ForEachPageLayer(F&& apply);
    std::shared_ptr<ILayer> ShownLayer() const { return m_layers[m_shownPage]; }
    std::shared_ptr<ILayer> PageLayer(int page) const { return m_layers[page]; }
    std::shared_ptr<IDisplayObject> PeekShown() const { return m_objects[m_shownPage]; }
    void MarkChildrenChanged() {
        m_flags |= (m_editChildren != m_shownChildren ? 2 : 1);
        NoteSceneChange();
    }

private:
    friend class CPropertyHolder;
    const IDisplayObject& Shown() const { return *m_objects[m_shownPage]; }
    // Inserts, replaces or removes a direct child in the edit children.
    void PutChild(const std::string& name, const std::shared_ptr<CLayerSet>& node);
    void DrawIntermediate(const CMatrix2D& world, float alpha);
    std::vector<std::shared_ptr<CLayerSet>> Snapshot(const CLayerChildren& children) const;

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    int m_kind = kKindContainer;
    std::shared_ptr<IDisplayObject> m_objects[2];
    std::shared_ptr<ILayer> m_layers[2];
    CLayerChildren m_children[2];
    int m_shownPage = 0;
    int m_editPage = 0;
    int m_shownChildren = 0;
    int m_editChildren = 0;
    bool m_intermediateEnabled = false;
    std::shared_ptr<ILayer> m_intermediate[2];
    std::shared_ptr<ISurface> m_intermediateMask;
    int m_flags = 0;
    // Set while the edit page is updated, drawn or measured; the measuring operations are const.
    mutable std::uint8_t m_drawingEditPage = 0;
};

} // namespace velmora
