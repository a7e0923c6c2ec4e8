// The image-layer interface: surface, mask, colour key, hit testing, dragging and the six layer events.
#pragma once

#include <functional>
#include <memory>

#include "display/IDisplayObject.h"
#include "script/LayerEvent.h"

namespace velmora {

class ISurface;

// Built by the engine from an event target; calling it runs that target.
using CLayerEventHandler = std::function<void()>;

class ILayer : public virtual IDisplayObject {
public:
    virtual std::shared_ptr<ISurface> GetSurface() const = 0;
    virtual std::shared_ptr<ISurface> GetMask() const = 0;
    virtual int GetColorKey() const = 0;
    virtual void GetMaskTransition(int& outVague, int& outStep) const = 0;
    virtual int GetClickableThreshold() const = 0;
    virtual std::uint8_t GetDraggable() const = 0;
    virtual TRect<float> GetDragArea() const = 0;
    virtual CLayerEventHandler GetEventHandler(int kind) const = 0;
    virtual std::uint8_t GetEventEnabled(int kind) const = 0;
    virtual void SetSurface(const std::shared_ptr<ISurface>& surface) = 0;
    virtual void SetMask(const std::shared_ptr<ISurface>& mask) = 0;
    virtual void SetColorKey(int rgb) = 0;
    virtual void SetMaskTransition(int vague, int step) = 0;
    virtual void SetClickableThreshold(int threshold) = 0;
    virtual void SetDraggable(bool value) = 0;
    virtual void SetDragArea(const TRect<float>& area) = 0;
    virtual void SetEventHandler(int kind, CLayerEventHandler handler) = 0;
    virtual void SetEventEnabled(int kind, bool value) = 0;
    virtual void BeginDrag() = 0;
};

} // namespace velmora
