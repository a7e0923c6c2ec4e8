// A slider drawn above the layer tree: a background image and a knob the player drags along it with the left button
// or a finger, or steps with the arrow keys once pressed, reporting the value between its minimum and maximum.
#pragma once

#include "display/DisplayObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class CImageLayer;
class CImageLoaders;
class IGraphicsRenderer;
class ILayerInput;

class CUISlider : public CDisplayObject {
public:
    using CSlideHandler = std::function<void(int value)>;

    // What the slider tag hands over; width present gives a horizontal slider, else height a vertical one (their
    // values are not used: the images decide the size).
    struct CSetup {
        float x = 0;
        float y = 0;
        std::optional<int> width;
        std::optional<int> height;
        int minimum = 0;
        int maximum = 0;
        int now = 0;
        std::string backgroundPath;
        std::string controllerPath;
        CSlideHandler onSlide;
    };

    CUISlider(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<CImageLoaders> loaders);

    // True on failure: no orientation, or an image that cannot be loaded.
    [[nodiscard]] bool Setup(const CSetup& setup);
    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;

    bool IsVertical() const { return m_vertical; }
    float Track() const { return m_track; }
    float KnobPosition() const; // along the axis, in the slider's own pixels
    bool IsDragging() const { return m_dragging; }
    // A press on the background gives the slider the keyboard, a press anywhere else takes it away.
    bool HasFocus() const { return m_focused; }
    // How far one arrow key moves the value: a twentieth of the range, at least 1.
    int KeyStep() const;
    // The value a knob position stands for (the minimum when the track or the range is empty).
    int ValueAt(float knobPosition) const;

    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

private:
    void StepByKeys(const ILayerInput& input);
    void PlaceKnob(int value);

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    std::shared_ptr<CImageLoaders> m_loaders;
    bool m_vertical = false;
    std::shared_ptr<CImageLayer> m_background;
    std::shared_ptr<CImageLayer> m_knob;
    float m_track = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_range = 0;
    CSlideHandler m_onSlide;
    bool m_dragging = false;
    bool m_focused = false;
    int m_value = 0; // the last value placed or reported
    float m_lastPointer = 0;
    CMatrix2D m_screen; // the parent matrix of the last update
};

} // namespace velmora
