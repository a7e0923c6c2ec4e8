// The mouse cursor: visibility and moving it.
#pragma once

namespace velmora {

class IPlatformWindow;

class ICursor {
public:
    virtual ~ICursor() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Moves the cursor to a client position of the window; a mouse-move event follows.
    virtual void Warp(IPlatformWindow& window, int x, int y) = 0;
};

} // namespace velmora
