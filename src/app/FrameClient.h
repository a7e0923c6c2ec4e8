// What the main window drives each frame: the engine, seen from the window.
#pragma once

#include "platform/PlatformEvent.h"

#include <cstdint>

namespace velmora {

class CMainWindow;

// Window-button requests offered to the game's script before the window acts on them.
enum WindowButton : int { kWindowButtonClose = 0, kWindowButtonMaximize = 1, kWindowButtonMinimize = 2 };

class IFrameClient {
public:
    virtual ~IFrameClient() = default;

    // The software renderer neither scales nor survives a client size other than the logical one.
    virtual bool UsesSoftwareRenderer() const = 0;
    // Completes the set-up with the created window and loads the boot script. True on failure.
    [[nodiscard]] virtual bool Start(CMainWindow& window) = 0;

    // One engine frame at the pacer's time; then the drawing of the frame unless the pacer dropped it.
    virtual void Step(std::uint64_t now) = 0;
    // An idle game stays cheap only by not presenting a picture that has not changed.
    virtual void Draw() = 0;
    // Milliseconds the window may sleep waiting for input before the next frame, because until then a frame would
    // neither change the picture nor move the game on; 0 when the next frame is due at the steady rate.
    virtual std::uint32_t IdleWait() { return 0; }
    // The window's picture was lost (exposed, new client size): the next frame must be presented even if unchanged.
    virtual void PictureLost() {}
    // The engine has reached its end (status 14): the window closes without a final save.
    virtual bool ShouldExit() const = 0;
    // Skipping runs frames as fast as possible.
    virtual bool Skipping() const = 0;
    // Writes the save that keeps the game's state when the window closes before the script ended.
    virtual void FinalSave() = 0;

    // Offers a window button to the script; true when a handler took it, so the window must not act.
    virtual bool RequestWindowButton(WindowButton button) = 0;
    // The engine's full-screen switch: it toggles the window (unless its renderer cannot scale) and then adapts the
    // renderer to the new client size.
    virtual void ToggleFullScreen() = 0;
    // The client area has a new size (restored window, full screen entered or left).
    virtual void ClientResized(int width, int height) = 0;
    virtual void MouseMoved() = 0;
    // One notch of the wheel: +1 up, -1 down.
    virtual void WheelNotch(int direction) = 0;
    // Every event reaches the input layer too (keys, buttons, text, touch, game pads).
    virtual void HandleEvent(const CPlatformEvent& event) = 0;
};

} // namespace velmora
