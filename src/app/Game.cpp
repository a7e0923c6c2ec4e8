// Runs the game of a prepared process in the main window.
#include "app/Game.h"

#include "app/BootReport.h"
#include "app/MainWindow.h"
#include "app/RendererChoice.h"
#include "app/VelmoraFrameClient.h"
#include "app/WindowMessages.h"
#include "app/WindowStyle.h"
#include "display/Stage.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/FileSystem.h"
#include "file/TextConvert.h"
#include "platform/MessageBox.h"
#include "platform/PlatformFactory.h"
#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

// Keeps references to the platform, the startup state and the variable store, so each must outlive
// the game; only the run options are held by value.
CGame::CGame(IPlatform& platform, const CStartupState& state, CDynamicVariables& store, CRunOptions options)
    : m_platform(platform), m_state(state), m_store(store), m_options(std::move(options)) {}

CGame::~CGame() {
    // The engine may still hold on to the window's presenter.
    m_window.reset();
    // The window goes before the client. m_window is declared after m_client, so this is also the
    // order in which the members' own destruction would run.
    m_client.reset();
}

void CGame::ReportBootFailure() {
    // The report is built from the archive, data and save paths and the ini.Boot script, with a
    // probe that counts a path as present when it opens for reading.
    const CBootState boot{m_state.mainArchive, m_state.gameDataPath, m_state.saveDataPath,
                          m_store.GetString("ini.Boot")};
    const std::string report =
        BuildBootFailureReport(boot, [](const std::string& path) { return OpenForReading(path) != nullptr; });
    if (m_platform.IsHeadless()) {
        // No desktop to show a box on: the report goes to the standard error stream as it stands.
        std::fprintf(stderr, "%s\n%s", kStartupErrorCaption, report.c_str());
        return;
    }
    CMessageBoxRequest request;
    // Only the box gets the report converted from the process's character code to UTF-8; the
    // standard error path writes it unconverted.
    request.text = ToUtf8(report, GetProcessCharCode());
    request.caption = kStartupErrorCaption;
    request.icon = MessageBoxIcon::Error;
    m_platform.MessageBox().Show(request);
}

int CGame::Run() {
    // The client is made first because the window's factory hands out m_client; the lambda
    // captures this, so it reads the member when the window calls it.
    m_client = std::make_shared<CVelmoraFrameClient>(m_platform, m_options);
    m_window = std::make_unique<CMainWindow>(m_platform, [this](CMainWindow&) { return m_client; });
    CStageSettings stage = CStageSettings::FromVariables(m_store, m_options.forceSoftware, m_options.renderer);
    stage.headless = m_platform.IsHeadless();
    // Whether the window gets an OpenGL context follows from the stage settings, which take the
    // forced-software and renderer options and whether the platform is headless.
    m_window->SetOpenGl(WantsOpenGlWindow(stage));
    const std::uint32_t style = MainWindowStyle(m_store.GetBool("ini.Frameless"), m_store.GetBool("ini.Resizable"));
    // Create answers true on failure. The reason shown is the first that holds: no window handle
    // gives the creation-failure box, a client failure message goes to standard error, and
    // otherwise the boot report, unless the window has already reported a failure.
    if (m_window->Create(kWindowCentred, kWindowCentred, m_store.GetInt("ini.Width"), m_store.GetInt("ini.Height"),
                         "Velmora", "", style, kShowNormal)) {
        if (!m_window->Handle())
            ShowWindowCreationFailure(m_platform.MessageBox());
        else if (!m_client->FailureMessage().empty())
            std::fprintf(stderr, "%s\n", m_client->FailureMessage().c_str());
        else if (!m_window->FailureReported())
            ReportBootFailure();
        return 1;
    }
    m_window->Run();
    // Once the window has closed, a failed screenshot, a failed state dump and a client failure
    // message each end the run with status 1, checked in that order, so the first hides the later
    // ones.
    if (m_client->WriteScreenshot()) {
        std::fprintf(stderr, "velmora: cannot write the screenshot %s\n", m_options.screenshotFile.c_str());
        return 1;
    }
    if (m_client->WriteStateDump()) {
        std::fprintf(stderr, "velmora: cannot write the state dump %s\n", m_options.dumpStateFile.c_str());
        return 1;
    }
    if (!m_client->FailureMessage().empty()) {
        std::fprintf(stderr, "%s\n", m_client->FailureMessage().c_str());
        return 1;
    }
    return 0;
}

std::unique_ptr<IPlatform> MakeGamePlatform(const CRunOptions& options, int width, int height, std::string& outReason) {
    if (!options.headless) {
        CPlatformOptions platformOptions;
        // A desktop backend that cannot start yields null and the reason rather than a silent
        // switch to the headless backend.
        platformOptions.fallbackToHeadless = false;
        return CreatePlatform(platformOptions, outReason);
    }
    if (width <= 0 || height <= 0) {
        outReason = "no frame buffer of the screen size (ini.Width x ini.Height)";
        return nullptr;
    }
    auto platform = std::make_unique<CHeadlessPlatform>();
    if (!options.fixedClock)
        platform->UseSteadyClock();
    const CWindowSize desktop = platform->DesktopSize();
    const CWindowSize frame = CHeadlessPlatform::kDefaultFrame;
    // The desktop grows to hold the screen plus the window frame: a 1280x720 screen on a desktop
    // narrower than 1280 plus the frame width gets exactly that width; larger sides are kept.
    platform->SetDesktopSize(
        {std::max(desktop.width, width + frame.width), std::max(desktop.height, height + frame.height)});
    return platform;
}

int RunGame(const CStartupState& state, CDynamicVariables& store) {
    const CRunOptions options = ReadRunOptions(state.arguments, state.screenshots);
    // Debug options reach the store before the platform and the game are made.
    ApplyDebugOptions(options, store);
    std::string reason;
    const std::unique_ptr<IPlatform> platform =
        MakeGamePlatform(options, store.GetInt("ini.Width"), store.GetInt("ini.Height"), reason);
    if (!platform) {
        if (options.headless)
            std::fprintf(stderr, "velmora: %s\n", reason.c_str());
        else
            std::fprintf(stderr, "velmora: %s; run with -headless to play without a window\n", reason.c_str());
        return 1;
    }
    CGame game(*platform, state, store, options);
    return game.Run();
}

} // namespace velmora
