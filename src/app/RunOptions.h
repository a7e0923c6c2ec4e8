// The command-line options of a run, the same in a window and headless: -headless, -frames, -clock fixed, -log,
// -debugmode, -debuglevel, -fsr, -screenshot, -soundout, -input, -autoclick, -start, -dumpstate, -watch.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CDynamicVariables;

// Scripted input: -input FILE, -autoclick N[@X,Y].
struct CInputOptions {
    std::string inputFile;
    int autoClickPeriod = 0;                   // frames between automatic left clicks; 0 none
    std::optional<int> autoClickX, autoClickY; // where they land; unset: the pointer stays where it is
};

// -screenshot [FRAME:]FILE: the picture after FRAME steps, or (frame -1) the last one.
struct CScreenshotRequest {
    std::int64_t frame = -1;
    std::string file;
};

CScreenshotRequest ParseScreenshotRequest(const std::string& value);

struct CRunOptions {
    bool headless = false;    // the headless platform: no window, no sound device
    std::int64_t frames = -1; // -1: until the script ends
    bool fixedClock = false;  // 1000/60 ms per frame from 1, the same run every time
    std::string logFile;
    std::optional<int> debugMode;
    std::optional<int> debugLevel;
    bool forceSoftware = false;                 // -fsr or -renderer software
    std::string renderer;                       // -renderer gl|software; empty: not given (it comes before -fsr)
    std::string screenshotFile;                 // the last drawn frame as PNG when the run ends
    std::vector<CScreenshotRequest> frameShots; // pictures of chosen frames, as they are drawn
    std::string soundOutFile;                   // everything the mixer produced during the run, as WAVE
    CInputOptions input;
    // -start FILE[:LABEL]: play from there after a fresh start instead of from the boot script.
    std::string startFile, startLabel;
    std::string dumpStateFile; // -dumpstate: variables and layers as JSON when the run ends
    bool watch = false;        // -watch: reload the running script when its file changes
};

CInputOptions ReadInputOptions(const std::map<std::string, std::string>& arguments);

// The options from the command-line map; -headless also from VELMORA_HEADLESS=1. screenshots: every -screenshot
// value (the map holds only the last); when empty, the map's is read.
CRunOptions ReadRunOptions(const std::map<std::string, std::string>& arguments,
                           const std::vector<std::string>& screenshots = {});

// -debugmode and -debuglevel override the game's settings; call before the engine is made.
void ApplyDebugOptions(const CRunOptions& options, CDynamicVariables& settings);

// The engine clock of frame `frame` (from 0) under the fixed clock.
std::uint32_t FixedClockTime(std::int64_t frame);

} // namespace velmora
