// A top-level window on the platform layer: creation at a client size, placement on the desktop and the
// chain of handlers every window event passes through.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velmora {

class CWindow {
public:
    // Returns true to let the event go on to the next handler, false to end its processing.
    using MessageHandler = std::function<bool(const CPlatformEvent& event)>;

    explicit CWindow(IPlatform& platform) : m_platform(platform) {}
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Opens the window with the given client size (0 × 0: a desktop-sized window); a coordinate of kWindowCentred
    // centres it. True on failure: the outer size does not fit the desktop or the platform refused the window.
    [[nodiscard]] virtual bool Create(int x, int y, int width, int height, const std::string& className,
                                      const std::string& title, std::uint32_t style, int showCommand);
    // Sets the style and the client size and places the window; kWindowCentred centres a coordinate.
    virtual void Reposition(int x, int y, int width, int height, std::uint32_t style);
    virtual void Destroy();
    // The next Create makes a window that OpenGL can draw into.
    void SetOpenGl(bool openGl) { m_openGl = openGl; }

    virtual int WindowX() const { return m_x; }
    virtual int WindowY() const { return m_y; }
    virtual int ClientWidth() const { return m_clientWidth; }
    virtual int ClientHeight() const { return m_clientHeight; }
    virtual float AspectRatio() const { return m_aspectRatio; }
    virtual const std::string& ClassName() const { return m_className; }
    virtual std::uint32_t Style() const { return m_style; }
    virtual int ShowCommand() const { return m_showCommand; }
    virtual int DesktopWidth() const { return m_desktopWidth; }
    virtual int DesktopHeight() const { return m_desktopHeight; }
    // The platform window; null before Create and after Destroy.
    virtual IPlatformWindow* Handle() const { return m_handle.get(); }
    // Where frames are shown (the window's drawing target); null without a window.
    virtual IFramePresenter* Presenter() const { return m_handle ? &m_handle->Presenter() : nullptr; }

    virtual void AddMessageHandler(int id, MessageHandler handler) { m_handlers[id] = std::move(handler); }
    virtual void RemoveMessageHandler(int id) { m_handlers.erase(id); }

    // The window procedure: refreshes the desktop size on display changes, offers the event to the handlers in
    // id order, then to the hook. Returns false when a handler ended the processing.
    bool Dispatch(const CPlatformEvent& event);

    void SetTitle(const std::string& title);
    // True when the last Create failed only because the window would not fit on the desktop.
    bool DesktopTooSmall() const { return m_desktopTooSmall; }
    int FrameWidth() const { return m_frameWidth; }
    int FrameHeight() const { return m_frameHeight; }

protected:
    // Sees every event after the handlers; true to let the default processing run. The base does nothing.
    virtual bool Hook(const CPlatformEvent& event);
    IPlatform& Platform() const { return m_platform; }
    void ReadDesktopSize();
    // Keeps the remembered geometry in step with what the platform reports.
    void SetClientSizeField(int width, int height) {
        m_clientWidth = width;
        m_clientHeight = height;
    }
    void SetPositionField(int x, int y) {
        m_x = x;
        m_y = y;
    }

private:
    IPlatform& m_platform;
    int m_x = 0;
    int m_y = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    float m_aspectRatio = 0;
    std::string m_className;
    std::uint32_t m_style = 0;
    int m_showCommand = 0;
    int m_desktopWidth = 0;
    int m_desktopHeight = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_desktopTooSmall = false;
    bool m_openGl = false;
    std::unique_ptr<IPlatformWindow> m_handle;
    std::map<int, MessageHandler> m_handlers;
};

} // namespace velmora
