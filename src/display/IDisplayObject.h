// The display-object interface: everything the screen shows has these properties and per-frame operations.
#pragma once

#include <cstdint>
#include <memory>

#include "display/Outline.h"
#include "render/Geometry.h"
#include "render/ImageDraw.h" // the layer modes

namespace velmora {

// Dirty flags kept by every display object.
enum EDirtyFlag : int {
    kDirtyTransform = 1,  // world matrix must be recomposed
    kDirtyAlpha = 2,      // opacity changed
    kDirtyAppearance = 4, // anything cached from the pixels must be redone
    kDirtyColorKey = 8,   // colour-key parameters changed
};

class IDisplayObject {
public:
    virtual ~IDisplayObject() = default;
    virtual std::shared_ptr<IDisplayObject> Clone(bool copyState) const = 0;
    virtual void Update(const CMatrix2D& parent, float parentAlpha) = 0;
    virtual void Draw(const CMatrix2D& parent, float parentAlpha) = 0;

    virtual float GetLeft() const = 0;
    virtual float GetTop() const = 0;
    virtual float GetRight() const = 0;
    virtual float GetBottom() const = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual float GetAlpha() const = 0;
    virtual float GetAnchorX() const = 0;
    virtual float GetAnchorY() const = 0;
    virtual float GetXScale() const = 0;
    virtual float GetYScale() const = 0;
    virtual float GetRotate() const = 0;
    virtual std::uint8_t GetReverseX() const = 0;
    virtual std::uint8_t GetReverseY() const = 0;
    virtual TRect<float> GetClip() const = 0;
    virtual int GetLayerMode() const = 0;
    virtual std::uint8_t GetNegative() const = 0;
    virtual std::uint8_t GetGrayscale() const = 0;
    virtual int GetColorMultiply() const = 0;
    virtual std::uint8_t GetVisible() const = 0;
    virtual int GetDirtyFlags() const = 0;

    virtual void SetLeft(float value) = 0;
    virtual void SetTop(float value) = 0;
    virtual void SetAlpha(float value) = 0;
    virtual void SetAnchorX(float value) = 0;
    virtual void SetAnchorY(float value) = 0;
    virtual void SetXScale(float value) = 0;
    virtual void SetYScale(float value) = 0;
    virtual void SetRotate(float degrees) = 0;
    virtual void SetReverseX(bool value) = 0;
    virtual void SetReverseY(bool value) = 0;
    virtual void SetClip(const TRect<float>& clip) = 0;
    virtual void SetLayerMode(int mode) = 0;
    virtual void SetNegative(bool value) = 0;
    virtual void SetGrayscale(bool value) = 0;
    virtual void SetColorMultiply(int rgb) = 0;
    virtual void SetVisible(bool value) = 0;
    virtual void AddDirtyFlags(int bits) = 0;

    // Grow bounds to contain the object's corners mapped by m (composed with the local transform unless
    // transformed says m already includes it).
    virtual void UnionBounds(TRect<float>& bounds, const CMatrix2D& m, bool transformed) const = 0;
    virtual void AppendOutline(COutlines& outlines, const CMatrix2D& m, bool transformed) const = 0;
};

} // namespace velmora
