// Runs the game of a prepared process in the main window.
#include "app/WindowedGame.h"

#include "app/BootReport.h"
#include "app/MainWindow.h"
#include "app/VelmoraFrameClient.h"
#include "app/WindowMessages.h"
#include "app/WindowStyle.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/FileSystem.h"
#include "file/TextConvert.h"
#include "platform/MessageBox.h"
#include "platform/PlatformFactory.h"

#include <cstdio>

namespace velmora {

namespace {

// Centred on the desktop, as the window asks for with both coordinates at this value.
constexpr int kCentred = 0x7FFFFFFF;

void ShowBootFailure(IPlatform& platform, const CStartupState& state, CDynamicVariables& store) {
    // The report uses the startup paths and the ini.Boot setting; each path is checked by trying
    // to open it for reading.
    const CBootState boot{state.mainArchive, state.gameDataPath, state.saveDataPath, store.GetString("ini.Boot")};
    const std::string report =
        BuildBootFailureReport(boot, [](const std::string& path) { return OpenForReading(path) != nullptr; });
    CMessageBoxRequest request;
    // The report is in the process character code and is converted to UTF-8 for the box.
    request.text = ToUtf8(report, GetProcessCharCode());
    request.caption = kStartupErrorCaption;
    request.icon = MessageBoxIcon::Error;
    platform.MessageBox().Show(request);
}

} // namespace

int RunWindowedGame(const CStartupState& state, CDynamicVariables& store) {
    std::string reason;
    CPlatformOptions options;
    // There is no headless fallback here: without a display the run ends with status 1 and a hint
    // to use -headless.
    options.fallbackToHeadless = false;
    std::unique_ptr<IPlatform> platform = CreatePlatform(options, reason);
    if (!platform) {
        std::fprintf(stderr, "velmora: %s; run with -headless to play without a window\n", reason.c_str());
        return 1;
    }

    const CInputOptions inputOptions = ReadInputOptions(state.arguments);
    const CRunOptions runOptions = ReadRunOptions(state.arguments);
    // The debug options go into the store before the window and the engine are made.
    ApplyDebugOptions(runOptions, store);
    // The main window calls this factory to get its frame client, which is built on the same
    // platform.
    CMainWindow window(*platform, [&](CMainWindow&) -> std::shared_ptr<IFrameClient> {
        auto client = std::make_shared<CVelmoraFrameClient>(*platform);
        client->SetInputOptions(inputOptions);
        client->SetRunOptions(runOptions);
        return client;
    });
    // The ini settings choose the style, and a frameless setting overrides resizable.
    const std::uint32_t style = MainWindowStyle(store.GetBool("ini.Frameless"), store.GetBool("ini.Resizable"));
    if (window.Create(kCentred, kCentred, store.GetInt("ini.Width"), store.GetInt("ini.Height"), "Velmora", "", style,
                      kShowNormal)) {
        // No handle means the window itself was not made; with a handle, the start after creation
        // failed, and a box is shown only if nothing reported it yet.
        if (!window.Handle())
            ShowWindowCreationFailure(platform->MessageBox());
        else if (!window.FailureReported())
            ShowBootFailure(*platform, state, store);
        return 1;
    }
    // Run returns when the window closes, and the status is then 0 whatever the game did.
    window.Run();
    return 0;
}

} // namespace velmora
