// The game's window: falls back to a smaller window of the same shape on a small desktop, switches to full screen
// and keeps the aspect ratio while the user resizes.
#pragma once

#include "app/Window.h"

namespace velmora {

class CGameWindow : public CWindow {
public:
    explicit CGameWindow(IPlatform& platform) : CWindow(platform) {}

    // When the client size does not fit the desktop, the largest client of the same aspect ratio that fits is
    // used instead; true on failure only when that fails as well.
    [[nodiscard]] bool Create(int x, int y, int width, int height, const std::string& className,
                              const std::string& title, std::uint32_t style, int showCommand) override;
    // A full-screen window has no place on the desktop to speak of: both answer 0 there.
    int WindowX() const override;
    int WindowY() const override;

    // Full screen is a borderless desktop-sized window on top; the display mode stays as it is and the picture is
    // scaled when it is shown. Leaving it brings back the style, position and client size from before.
    virtual void ToggleFullScreen();
    virtual bool IsFullScreen() const { return m_fullScreen; }
    virtual bool GetFixedAspect() const { return m_fixedAspect; }
    virtual void SetFixedAspect(bool fixed) { m_fixedAspect = fixed; }
    bool HeightDriven() const { return m_heightDriven; }

protected:
    bool Hook(const CPlatformEvent& event) override;

private:
    // The window system tells the new size only after the user has dragged the frame, so the correction is applied
    // then: the window is set to the size and place that keep the ratio.
    void KeepAspect(const CPlatformEvent& event);

    bool m_fullScreen = false;
    bool m_fixedAspect = false;
    bool m_heightDriven = false;
    std::uint32_t m_savedStyle = 0;
    CWindowPosition m_savedPosition;
    CWindowSize m_savedClient;
};

} // namespace velmora
