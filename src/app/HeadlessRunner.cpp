// Running a game without a window or sound device.
#include "app/HeadlessRunner.h"

#include "app/EngineDisplay.h"
#include "file/DynamicVariables.h"
#include "platform/headless/HeadlessPlatform.h"
#include "render/Screenshot.h"
#include "render/software/GdiRenderer.h"
#include "script/HeadlessHost.h"
#include "script/Velmora.h"
#include "variables/DecimalText.h"

#include <chrono>
#include <thread>

namespace velmora {

namespace {

constexpr std::uint32_t kFixedSeed = 1;

// The pointer refers into the map and is null when the key is absent.
const std::string* Find(const std::map<std::string, std::string>& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &it->second;
}

} // namespace

CRunOptions ReadRunOptions(const std::map<std::string, std::string>& arguments) {
    CRunOptions options;
    // Absent keys keep the defaults; a negative frame count is raised to 0, which runs no frame.
    if (const std::string* frames = Find(arguments, "frames"))
        options.frames = std::max(0, ParseDecimal(*frames));
    if (const std::string* clock = Find(arguments, "clock"))
        options.fixedClock = *clock == "fixed";
    if (const std::string* log = Find(arguments, "log"))
        options.logFile = *log;
    if (const std::string* mode = Find(arguments, "debugmode"))
        options.debugMode = ParseDecimal(*mode);
    if (const std::string* level = Find(arguments, "debuglevel"))
        options.debugLevel = ParseDecimal(*level);
    if (const std::string* screenshot = Find(arguments, "screenshot"))
        options.screenshotFile = *screenshot;
    options.input = ReadInputOptions(arguments);
    return options;
}

void ApplyDebugOptions(const CRunOptions& options, CDynamicVariables& settings) {
    // Only values given on the command line overwrite the settings.
    if (options.debugMode)
        settings.SetInt("ini.DebugMode", *options.debugMode);
    if (options.debugLevel)
        settings.SetInt("ini.DebugLevel", *options.debugLevel);
}

std::uint32_t FixedClockTime(std::int64_t frame) {
    // Frame times start at 1 and advance by 1000/60 ms, truncated: frame 0 gives 1, frame 1 gives
    // 17, frame 3 gives 51, frame 60 gives 1001.
    return static_cast<std::uint32_t>(1 + frame * 1000 / 60);
}

ERunOutcome RunHeadless(const CRunOptions& options, void (*prepare)(CVelmora&)) {
    CDynamicVariables& settings = CDynamicVariables::Instance();
    ApplyDebugOptions(options, settings);

    CHeadlessHost host;
    CVelmora engine;
    engine.SetHost(&host);
    // OpenFile answers true on failure, which stops the run before any window is made.
    if (!options.logFile.empty() && engine.EngineLog().OpenFile(options.logFile))
        return ERunOutcome::LogFailed;
    if (options.fixedClock)
        engine.SeedRandom(kFixedSeed); // a fixed clock promises the same run every time
    CHeadlessPlatform platform;
    CWindowDesc desc;
    desc.clientSize = {settings.GetInt("ini.Width"), settings.GetInt("ini.Height")};
    std::string error;
    const std::unique_ptr<IPlatformWindow> window = platform.CreateWindow(desc, error);
    // A missing window and a display that cannot be created both report DisplayFailed.
    if (!window)
        return ERunOutcome::DisplayFailed;
    const std::unique_ptr<CEngineDisplay> display =
        CEngineDisplay::Create(engine, *window, CStageSettings::FromVariables(settings, false));
    if (!display)
        return ERunOutcome::DisplayFailed;
    CEngineInput input(engine, settings.GetInt("ini.Width"), settings.GetInt("ini.Height"));
    input.SetStage(&display->Stage());
    input.SetAutoClick(options.input.autoClickPeriod);
    // Without a desktop the pointer would never enter the screen; unattended clicks land in its centre (until an
    // input file moves it), so they reach the layers there as a player's would.
    if (options.input.autoClickPeriod > 0)
        input.Input().SetMouse(settings.GetInt("ini.Width") / 2, settings.GetInt("ini.Height") / 2, true);
    if (!options.input.inputFile.empty() && input.LoadInputScript(options.input.inputFile))
        return ERunOutcome::InputFailed;
    // The prepare callback sees the engine after the input is set up and before it starts, so
    // whatever it changes is in place for the boot.
    if (prepare)
        prepare(engine);
    if (engine.Start())
        return ERunOutcome::BootFailed;
    // Every return through finish writes the screenshot from the display's renderer when one was
    // asked for; a failed write replaces the outcome.
    const auto finish = [&](ERunOutcome outcome) {
        if (!options.screenshotFile.empty() && WriteFrameScreenshot(display->Renderer(), options.screenshotFile))
            return ERunOutcome::ScreenshotFailed;
        return outcome;
    };

    using CSteady = std::chrono::steady_clock;
    const auto begin = CSteady::now();
    const auto period = std::chrono::microseconds(1000000 / 60);
    // A negative frame count runs until the script ends or the input stops the loop.
    for (std::int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        std::uint32_t now = 0;
        if (options.fixedClock) {
            now = FixedClockTime(frame);
        } else {
            // Frame n is due n times 16666 microseconds after the start; sleep_until returns at
            // once for a late frame, so lateness is never slept off, and now is the elapsed
            // milliseconds plus 1, close to 51 at frame 3.
            std::this_thread::sleep_until(begin + period * frame);
            now = 1 + static_cast<std::uint32_t>(
                          std::chrono::duration_cast<std::chrono::milliseconds>(CSteady::now() - begin).count());
        }
        // A true answer from the input leaves the loop before this frame's step.
        if (input.BeginFrame(frame, now))
            break;
        engine.Step(now);
        // An engine that exits returns at once: this frame is not drawn and no final save is
        // written.
        if (engine.Status() == kStatusExit)
            return finish(ERunOutcome::Ended);
        display->Draw();
    }
    // The frame count or a scripted quit ends the run as a closed window would.
    engine.FinalSave();
    return finish(ERunOutcome::FramesDone);
}

} // namespace velmora
