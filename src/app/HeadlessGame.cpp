// Runs the game of a prepared process without a window.
#include "app/HeadlessGame.h"

#include "app/BootReport.h"
#include "app/HeadlessRunner.h"
#include "app/WindowMessages.h"
#include "file/DynamicVariables.h"
#include "file/FileSystem.h"

#include <cstdio>

namespace velmora {

int RunHeadlessGame(const CStartupState& state, CDynamicVariables& store) {
    // The run options come from the arguments alone, through the headless runner's reader.
    const CRunOptions options = ReadRunOptions(state.arguments);
    switch (RunHeadless(options)) {
    // Reaching the script's end and running out the frame count both count as success; each other
    // failure names its cause on standard error.
    case ERunOutcome::Ended:
    case ERunOutcome::FramesDone:
        return 0;
    case ERunOutcome::LogFailed:
        std::fprintf(stderr, "velmora: cannot write the log file %s\n", options.logFile.c_str());
        return 1;
    case ERunOutcome::DisplayFailed:
        std::fprintf(stderr, "velmora: no frame buffer of the screen size (ini.Width x ini.Height)\n");
        return 1;
    case ERunOutcome::InputFailed:
        std::fprintf(stderr, "velmora: cannot read the input script %s\n", options.input.inputFile.c_str());
        return 1;
    case ERunOutcome::ScreenshotFailed:
        std::fprintf(stderr, "velmora: cannot write the screenshot %s\n", options.screenshotFile.c_str());
        return 1;
    case ERunOutcome::BootFailed:
        break;
    }
    // A boot failure gets the same report the windowed game builds, always on standard error, with
    // the caption before it.
    const CBootState boot{state.mainArchive, state.gameDataPath, state.saveDataPath, store.GetString("ini.Boot")};
    const std::string report =
        BuildBootFailureReport(boot, [](const std::string& path) { return OpenForReading(path) != nullptr; });
    std::fprintf(stderr, "%s\n%s", kStartupErrorCaption, report.c_str());
    return 1;
}

} // namespace velmora
