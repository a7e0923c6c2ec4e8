// The frame pump: handles every waiting window event, then paces, updates and draws one frame.
#pragma once

#include "app/Fps.h"

#include <cstdint>
#include <memory>

namespace velmora {

enum class PumpResult { Continue, Quit };

class CGameApplication {
public:
    explicit CGameApplication(std::shared_ptr<CFps> fps) : m_fps(std::move(fps)) {}
    virtual ~CGameApplication() = default;
    CGameApplication(const CGameApplication&) = delete;
    CGameApplication& operator=(const CGameApplication&) = delete;

    // Runs frames until the quit request; returns 0.
    virtual int Run();
    // One turn of the pump: the waiting events, then a paced frame (update, and drawing unless it is late). While
    // the game stands still the turn first sleeps until input arrives or IdleWait's time has passed.
    PumpResult RunOnce();
    virtual void Update() = 0;
    virtual void Draw() = 0;

    void PostQuit() { m_quit = true; }
    bool QuitPosted() const { return m_quit; }
    CFps& Fps() { return *m_fps; }
    const std::shared_ptr<CFps>& SharedFps() const { return m_fps; }

protected:
    // Takes every waiting event and dispatches it; may post the quit request.
    virtual void ProcessEvents() = 0;
    // How long the pump may sleep waiting for input before the next frame; 0 keeps the steady frame rate.
    virtual std::uint32_t IdleWait() { return 0; }
    // Sleeps until an event waits or the time has passed; true when that cannot be done without spinning.
    [[nodiscard]] virtual bool WaitForEvent(std::uint32_t milliseconds) {
        (void)milliseconds;
        return true;
    }

private:
    std::shared_ptr<CFps> m_fps;
    bool m_quit = false;
};

} // namespace velmora
