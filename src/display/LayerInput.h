// What image layers read of the mouse: the point in game coordinates and the left button's states.
#pragma once

#include <memory>

#include "render/Geometry.h"
#include "script/KeyIndex.h" // kKeyLeftButton: layers read the left button by the input table's index

namespace velmora {

class ILayerInput {
public:
    virtual ~ILayerInput() = default;
    virtual TPoint<float> GetMousePoint() const = 0;
    virtual bool IsHeld(int key) const = 0;
    virtual bool IsPressed(int key) const = 0; // went down this frame
    virtual bool IsClicked(int key) const = 0; // a click was decided this frame
};

// The input object the engine installs; layers do nothing with input while none is installed.
void SetLayerInput(std::shared_ptr<ILayerInput> input);
const ILayerInput* GetLayerInput();

} // namespace velmora
