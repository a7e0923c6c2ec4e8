// Runs the game of a prepared process in the main window and its frame pump, on the platform backend the run
// options choose: SDL2 on a desktop, or the headless backend for -headless (no display and no sound device, with the
// manual clock for -clock fixed). Both go the same way from here on.
#pragma once

#include "app/RunOptions.h"
#include "app/Startup.h"

#include <memory>

namespace velmora {

class CDynamicVariables;
class CMainWindow;
class CVelmoraFrameClient;
class IPlatform;

class CGame {
public:
    // The platform must outlive the game.
    CGame(IPlatform& platform, const CStartupState& state, CDynamicVariables& store, CRunOptions options);
    ~CGame();

    // Creates the window, starts the engine and runs frames until the window closes. The exit status: 0 when the
    // game ran, 1 when it could not start (with the reason on the standard error stream or in a message box) or its
    // screenshot could not be written.
    int Run();

    // Valid after Run (the window and engine stay until the game is destroyed).
    CMainWindow* Window() { return m_window.get(); }
    CVelmoraFrameClient* Client() { return m_client.get(); }

private:
    void ReportBootFailure();

    IPlatform& m_platform;
    const CStartupState& m_state;
    CDynamicVariables& m_store;
    CRunOptions m_options;
    std::shared_ptr<CVelmoraFrameClient> m_client;
    std::unique_ptr<CMainWindow> m_window;
};

// The platform a run goes on: the headless backend for -headless, with the manual clock for -clock fixed (frames
// follow each other at once) or else the steady clock (frames paced as in a window), on a desktop that takes a
// width x height window; otherwise SDL2 on the desktop. Null with the reason when there is none.
std::unique_ptr<IPlatform> MakeGamePlatform(const CRunOptions& options, int width, int height, std::string& outReason);

// Chooses the platform by the options of the command line and runs the game; the exit status for main().
int RunGame(const CStartupState& state, CDynamicVariables& store);

} // namespace velmora
