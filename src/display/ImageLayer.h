// The image layer: surface and mask rules, size, hit test, events, dragging, and its drawing, which it hands to the
// renderer as a plain description of the image (the renderer keeps what it derives from it in the layer's cache).
#pragma once

#include <array>
#include <memory>

#include "display/DisplayObject.h"
#include "display/ILayer.h"
#include "render/ImageDraw.h"

namespace velmora {

class IGraphicsRenderer;

class CImageLayer : public CDisplayObject, public ILayer {
public:
    // Without a renderer the layer keeps its state but draws nothing.
    explicit CImageLayer(std::shared_ptr<IGraphicsRenderer> renderer = nullptr) : m_renderer(std::move(renderer)) {}

    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;

    float GetRight() const override { return HasSize() ? GetLeft() + GetWidth() - 1 : 0; }
    float GetBottom() const override { return HasSize() ? GetTop() + GetHeight() - 1 : 0; }
    float GetWidth() const override;
    float GetHeight() const override;
    void SetVisible(bool value) override;

    std::shared_ptr<ISurface> GetSurface() const override { return m_surface; }
    std::shared_ptr<ISurface> GetMask() const override { return m_mask; }
    int GetColorKey() const override { return m_colorKey; }
    void GetMaskTransition(int& outVague, int& outStep) const override;
    int GetClickableThreshold() const override { return m_threshold; }
    std::uint8_t GetDraggable() const override { return m_draggable; }
    TRect<float> GetDragArea() const override { return m_dragArea; }
    CLayerEventHandler GetEventHandler(int kind) const override;
    std::uint8_t GetEventEnabled(int kind) const override;
    void SetSurface(const std::shared_ptr<ISurface>& surface) override;
    void SetMask(const std::shared_ptr<ISurface>& mask) override;
    void SetColorKey(int rgb) override;
    void SetMaskTransition(int vague, int step) override;
    void SetClickableThreshold(int threshold) override { m_threshold = threshold; }
    void SetDraggable(bool value) override { m_draggable = value ? 1 : 0; }
    void SetDragArea(const TRect<float>& area) override { m_dragArea = area; }
    void SetEventHandler(int kind, CLayerEventHandler handler) override;
    void SetEventEnabled(int kind, bool value) override;
    void BeginDrag() override;

    // Whether the mouse point (game coordinates) lies on the layer, honouring the clickable threshold.
    bool HitTest(TPoint<float> mouse);
    bool IsDragging() const { return m_dragStartMouse.x != -1 || m_dragStartMouse.y != -1; }
    bool IsHovering() const { return m_hover != 0; }
    // Takes over another page's drag in progress (both pages of a node follow one drag).
    void AdoptDrag(const CImageLayer& other);

    void UpdateMatrix() override;
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

    const std::shared_ptr<IGraphicsRenderer>& GetRenderer() const { return m_renderer; }
    // What the renderer keeps of this image between frames; null before the first draw.
    const IDrawCache* GetDrawCache() const { return m_drawCache.get(); }

protected:
    void CopyLayerState(const CImageLayer& other);

private:
    bool HasSize() const { return m_surface != nullptr; }
    bool Armed(int kind) const { return m_handlers[kind] && m_enabled[kind]; }
    void RunIfArmed(int kind) const;
    void ContinueDrag(const class ILayerInput& input);

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    std::unique_ptr<IDrawCache> m_drawCache;
    std::shared_ptr<ISurface> m_surface;
    std::shared_ptr<ISurface> m_mask;
    int m_colorKey = 0;
    int m_vague = -1;
    int m_step = 0;
    int m_threshold = 0;
    std::uint8_t m_draggable = 0;
    TRect<float> m_dragArea;
    std::array<CLayerEventHandler, kEventKinds> m_handlers;
    std::array<std::uint8_t, kEventKinds> m_enabled{1, 1, 1, 1, 1, 1};
    std::uint8_t m_hover = 0;
    TPoint<float> m_dragStartMouse{-1, -1};
    TPoint<float> m_dragStartPosition{-1, -1};
    CMatrix2D m_inverse;
    bool m_inverseValid = false;
};

} // namespace velmora
