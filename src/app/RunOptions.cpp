// The command-line options of a run.
#include "app/RunOptions.h"

#include "file/DynamicVariables.h"
#include "platform/PlatformFactory.h"
#include "variables/DecimalText.h"

#include <algorithm>

namespace velmora {

namespace {

const std::string* Find(const std::map<std::string, std::string>& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &it->second;
}

} // namespace

CInputOptions ReadInputOptions(const std::map<std::string, std::string>& arguments) {
    CInputOptions options;
    if (const std::string* file = Find(arguments, "input"))
        options.inputFile = *file;
    if (const std::string* period = Find(arguments, "autoclick"))
        options.autoClickPeriod = std::max(0, ParseDecimal(*period));
    return options;
}

CRunOptions ReadRunOptions(const std::map<std::string, std::string>& arguments) {
    CRunOptions options;
    options.headless = arguments.count("headless") || HeadlessRequestedByEnvironment();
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
    options.forceSoftware = arguments.count("fsr") != 0;
    if (const std::string* screenshot = Find(arguments, "screenshot"))
        options.screenshotFile = *screenshot;
    if (const std::string* soundOut = Find(arguments, "soundout"))
        options.soundOutFile = *soundOut;
    options.input = ReadInputOptions(arguments);
    return options;
}

void ApplyDebugOptions(const CRunOptions& options, CDynamicVariables& settings) {
    if (options.debugMode)
        settings.SetInt("ini.DebugMode", *options.debugMode);
    if (options.debugLevel)
        settings.SetInt("ini.DebugLevel", *options.debugLevel);
}

std::uint32_t FixedClockTime(std::int64_t frame) {
    return static_cast<std::uint32_t>(1 + frame * 1000 / 60);
}

} // namespace velmora
