// The engine's host when it runs in the main window: title, message boxes, the desktop's opener, full screen,
// minimising and the cursor go through the window and its platform.
#pragma once

#include "script/EngineServices.h"

namespace velmora {

class CMainWindow;
class IPlatform;

class CWindowEngineHost : public IEngineHost {
public:
    CWindowEngineHost(CMainWindow& window, IPlatform& platform) : m_window(window), m_platform(platform) {}

    void SetCaption(const std::string& utf8) override;
    bool OpenUrl(const std::string& url) override;
    void ShowMessage(const std::string& utf8Text, const std::string& utf8Caption) override;
    void ToggleFullScreen() override;
    void ToggleMinimize() override;
    bool IsFullScreen() override;
    bool IsMinimized() override;
    void ShowCursor(bool show) override;

private:
    CMainWindow& m_window;
    IPlatform& m_platform;
};

} // namespace velmora
