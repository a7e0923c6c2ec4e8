// The command-line options of a run, the same in a window and headless: -headless, -frames, -clock fixed, -log,
// -debugmode, -debuglevel, -fsr, -screenshot, -soundout, -input, -autoclick.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace velmora {

class CDynamicVariables;

// Scripted input: -input FILE, -autoclick N.
struct CInputOptions {
    std::string inputFile;
    int autoClickPeriod = 0; // frames between automatic left clicks; 0 none
};

struct CRunOptions {
    bool headless = false;    // the headless platform: no window, no sound device
    std::int64_t frames = -1; // -1: until the script ends
    bool fixedClock = false;  // 1000/60 ms per frame from 1, the same run every time
    std::string logFile;
    std::optional<int> debugMode;
    std::optional<int> debugLevel;
    bool forceSoftware = false; // -fsr: the software renderer, the only one so far
    std::string screenshotFile; // the last drawn frame as PNG when the run ends
    std::string soundOutFile;   // everything the mixer produced during the run, as WAVE
    CInputOptions input;
};

CInputOptions ReadInputOptions(const std::map<std::string, std::string>& arguments);

// The options from the command-line map; -headless also from VELMORA_HEADLESS=1.
CRunOptions ReadRunOptions(const std::map<std::string, std::string>& arguments);

// -debugmode and -debuglevel override the game's settings; call before the engine is made.
void ApplyDebugOptions(const CRunOptions& options, CDynamicVariables& settings);

// The engine clock of frame `frame` (from 0) under the fixed clock.
std::uint32_t FixedClockTime(std::int64_t frame);

} // namespace velmora
