// Base class of every concrete display object: its properties, dirty flags and per-frame processing.
#pragma once

#include "display/IDisplayObject.h"

namespace velmora {

// Update and Draw both end in Process. Subclasses supply content through OnUpdate and OnDraw and
// report their size through the size getters.
class CDisplayObject : public virtual IDisplayObject {
public:
    CDisplayObject();
    ~CDisplayObject() override;

    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    // The two entry points differ only in the draw argument.
    void Update(const CMatrix2D& parent, float parentAlpha) override { Process(parent, parentAlpha, false); }
    void Draw(const CMatrix2D& parent, float parentAlpha) override { Process(parent, parentAlpha, true); }

    float GetLeft() const override { return m_left; }
    float GetTop() const override { return m_top; }
    // A plain display object has no size.
    float GetRight() const override { return 0; }
    float GetBottom() const override { return 0; }
    float GetWidth() const override { return 0; }
    float GetHeight() const override { return 0; }
    float GetAlpha() const override { return m_alpha; }
    float GetAnchorX() const override { return m_anchorX; }
    float GetAnchorY() const override { return m_anchorY; }
    float GetXScale() const override { return m_xScale; }
    float GetYScale() const override { return m_yScale; }
    float GetRotate() const override { return m_rotate; }
    std::uint8_t GetReverseX() const override { return m_reverseX; }
    std::uint8_t GetReverseY() const override { return m_reverseY; }
    TRect<float> GetClip() const override { return m_clip; }
    int GetLayerMode() const override { return m_layerMode; }
    std::uint8_t GetNegative() const override { return m_negative; }
    std::uint8_t GetGrayscale() const override { return m_grayscale; }
    int GetColorMultiply() const override { return m_colorMultiply; }
    std::uint8_t GetVisible() const override { return m_visible; }
    // The raw bit set, including bits no setter here assigns, such as colour-key.
    int GetDirtyFlags() const override { return m_dirty; }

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

    // Hooks.
    virtual void ApplyTransform(CMatrix2D& m) const;
    virtual void Process(const CMatrix2D& parent, float parentAlpha, bool draw);
    virtual void UpdateMatrix();
    virtual void OnUpdate(const CMatrix2D& world, float alpha, int flags);
    virtual void OnDraw(const CMatrix2D& world, float alpha, int flags);

    const CMatrix2D& GetWorldMatrix() const { return m_world; }
    const CMatrix2D& GetParentMatrix() const { return m_parent; }
    // Clears without noting a scene change.
    void ClearDirtyFlags(int bits) { m_dirty &= ~bits; }

protected:
    // Copies every display property (used by Clone with state of every subclass).
    void CopyDisplayState(const CDisplayObject& other);
    // Replaces the world matrix without touching dirty bits or the stored parent.
    void SetWorldMatrix(const CMatrix2D& world) { m_world = world; }

private:
    float m_left = 0;
    float m_top = 0;
    float m_alpha = 1.0f;
    float m_anchorX = 0;
    float m_anchorY = 0;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    float m_rotate = 0;
    // Stored as 0 or 1; the setters convert from bool.
    std::uint8_t m_reverseX = 0;
    std::uint8_t m_reverseY = 0;
    TRect<float> m_clip;
    int m_layerMode = kModeNormal;
    std::uint8_t m_negative = 0;
    std::uint8_t m_grayscale = 0;
    // 0 is the default value here; what it means to a renderer is decided elsewhere.
    int m_colorMultiply = 0;
    std::uint8_t m_visible = 1;
    // New objects start with transform and appearance dirty, so the first Process builds the
    // matrix and the first draw counts as changed.
    int m_dirty = kDirtyTransform | kDirtyAppearance;
    CMatrix2D m_world;
    // The last parent matrix Process saw, compared with the incoming parent on every call.
    CMatrix2D m_parent;
};

} // namespace velmora
