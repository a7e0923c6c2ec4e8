// One top-level window of the platform and the events addressed to the program.
#pragma once

#include "platform/FramePresenter.h"
#include "platform/GlContext.h"
#include "platform/PlatformEvent.h"
#include "platform/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

// Windows are created by IPlatform::CreateWindow and destroyed with their object.
class IPlatformWindow {
public:
    virtual ~IPlatformWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetTitle(const std::string& title) = 0; // UTF-8
    virtual std::string Title() const = 0;
    virtual void SetStyle(const CWindowStyle& style) = 0;
    virtual CWindowStyle Style() const = 0;

    // Client size and outer position; kWindowCentred centres a coordinate on the desktop.
    virtual void SetClientSize(int width, int height) = 0;
    virtual CWindowSize ClientSize() const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual CWindowPosition Position() const = 0;

    // Full screen is a borderless window of the desktop's size on top; the display mode is never changed.
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void Minimize() = 0;
    virtual void Maximize() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual bool IsVisible() const = 0;

    // Next waiting event, or nothing when the queue is empty; never blocks.
    virtual std::optional<CPlatformEvent> PollEvent() = 0;
    // Blocks until an event waits for PollEvent or the time has passed, whichever comes first. True when the
    // backend cannot wait without spinning; the caller then keeps its own pace.
    [[nodiscard]] virtual bool WaitEvent(std::uint32_t milliseconds) {
        (void)milliseconds;
        return true;
    }
    // Puts an event at the end of the window's event queue, behind those the system already delivered, so that it
    // comes out of PollEvent like a real one (scripted input). True when the backend cannot queue events.
    [[nodiscard]] virtual bool PostEvent(const CPlatformEvent&) { return true; }
    // Starts or stops text-input events (and the input method).
    virtual void SetTextInput(bool enabled) = 0;
    // Where the text being typed ends, in client pixels: the input method puts its candidate window beside it.
    virtual void SetTextInputRect(int x, int y, int width, int height) { (void)x, (void)y, (void)width, (void)height; }

    virtual IFramePresenter& Presenter() = 0;
    // An OpenGL context for a window created with openGl, or null with the reason in outError (the backend has no
    // OpenGL, the window was not made for it, or the driver refused). The context must go before the window.
    virtual std::unique_ptr<IGlContext> CreateGlContext(std::string& outError) {
        outError = "this backend has no OpenGL";
        return nullptr;
    }
};

} // namespace velmora
