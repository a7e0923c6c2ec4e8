// Running a game without a window or sound device: -frames, -clock fixed, -log, -debugmode, -debuglevel,
// -screenshot, -input, -autoclick.
#pragma once

#include "app/EngineInput.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace velmora {

class CDynamicVariables;
class CVelmora;

struct CRunOptions {
    std::int64_t frames = -1; // -1: until the script ends
    bool fixedClock = false;  // 1000/60 ms per frame from 1, unpaced
    std::string logFile;
    std::optional<int> debugMode;
    std::optional<int> debugLevel;
    std::string screenshotFile; // the last drawn frame as PNG when the run ends
    CInputOptions input;        // -input FILE, -autoclick N
};

// The options from the command-line map.
CRunOptions ReadRunOptions(const std::map<std::string, std::string>& arguments);

// -debugmode and -debuglevel override the game's settings; call before the engine is made.
void ApplyDebugOptions(const CRunOptions& options, CDynamicVariables& settings);

// The engine clock of frame `frame` (from 0) under the fixed clock.
std::uint32_t FixedClockTime(std::int64_t frame);

// InputFailed: the -input file cannot be read. A scripted "quit" ends the run as FramesDone does.
enum class ERunOutcome { Ended, FramesDone, BootFailed, LogFailed, DisplayFailed, ScreenshotFailed, InputFailed };

// Starts the engine with the settings store as start-up left it, then runs frames until the script ends or the
// frame count is reached, drawing each frame into memory at ini.Width x ini.Height. `prepare` (optional) sees the
// engine before it starts.
ERunOutcome RunHeadless(const CRunOptions& options, void (*prepare)(CVelmora&) = nullptr);

} // namespace velmora
