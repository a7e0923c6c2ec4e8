// The engine's host: title, message boxes, the desktop's opener, full screen, minimising and the cursor go through
// the window the engine draws in and its platform (a real desktop or the headless backend).
#pragma once

#include "script/EngineServices.h"

namespace velmora {

class CMainWindow;
class IPlatform;
class IPlatformWindow;

class CWindowEngineHost : public IEngineHost {
public:
    // `mainWindow` switches full screen; without one (tools that assemble the engine without running it) full screen
    // is the platform window's own state.
    CWindowEngineHost(IPlatform& platform, IPlatformWindow& window, CMainWindow* mainWindow)
        : m_platform(platform), m_window(window), m_mainWindow(mainWindow) {}

    void SetCaption(const std::string& utf8) override;
    bool OpenUrl(const std::string& url) override;
    void ShowMessage(const std::string& utf8Text, const std::string& utf8Caption) override;
    void ToggleFullScreen() override;
    void ToggleMinimize() override;
    bool IsFullScreen() override;
    bool IsMinimized() override;
    void ShowCursor(bool show) override;

private:
    IPlatform& m_platform;
    IPlatformWindow& m_window;
    CMainWindow* m_mainWindow;
};

} // namespace velmora
