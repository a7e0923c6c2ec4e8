// The main window: the game window and the frame pump in one object, driving the engine each frame and turning
// window events (close, maximise, minimise, Alt+Enter, screen-saver input) into engine requests.
#pragma once

#include "app/FrameClient.h"
#include "app/GameApplication.h"
#include "app/GameWindow.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Animations keep running while the window is dragged because SDL never holds the main thread in a modal move or
// size loop on X11 or Wayland: the pump keeps turning and frames go on. There is therefore no worker thread for
// such loops here; a port to a platform with modal loops would add one that runs frames without the script while
// the loop lasts and is joined before the pump's next frame.
class CMainWindow : public CGameApplication, public CGameWindow {
public:
    // Makes the engine for the window once the window exists; null when it cannot be made.
    using ClientFactory = std::function<std::shared_ptr<IFrameClient>(CMainWindow& window)>;

    CMainWindow(IPlatform& platform, ClientFactory factory);
    ~CMainWindow() override;

    // Creates the window, reads ini.FixedAspectRatio and ini.ScreenSaver, makes the engine and starts it.
    // True on failure; Handle() then tells whether the window itself was made.
    [[nodiscard]] bool Create(int x, int y, int width, int height, const std::string& className,
                              const std::string& title, std::uint32_t style, int showCommand) override;
    void Update() override;
    void Draw() override;

    // Closes the window at the next turn of the pump: the final save unless the engine ended, then the quit.
    void PostDestroy() { m_destroyPending = true; }
    bool DestroyPosted() const { return m_destroyPending; }
    const std::shared_ptr<IFrameClient>& Client() const { return m_client; }
    bool ScreenSaver() const { return m_screenSaver; }
    // True when Create failed after telling the user why (the software renderer's refusal of a shrunken window),
    // so start-up need not add a boot failure report that would blame the boot script.
    bool FailureReported() const { return m_failureReported; }
    void SetScreenSaver(bool screenSaver) { m_screenSaver = screenSaver; }

protected:
    void ProcessEvents() override;
    std::uint32_t IdleWait() override;
    [[nodiscard]] bool WaitForEvent(std::uint32_t milliseconds) override;
    bool Hook(const CPlatformEvent& event) override;

private:
    void OnDestroy();
    bool Requested(WindowButton button);
    void HandleSystemKey(const CPlatformEvent& event);
    void HandleScreenSaverInput(const CPlatformEvent& event);

    ClientFactory m_factory;
    std::shared_ptr<IFrameClient> m_client;
    bool m_screenSaver = false;
    std::optional<CWindowPosition> m_screenSaverMouse;
    bool m_destroyPending = false;
    bool m_failureReported = false;
};

} // namespace velmora
