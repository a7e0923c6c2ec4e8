// The command-line options of a run.
#include "app/RunOptions.h"

#include "file/DynamicVariables.h"
#include "platform/PlatformFactory.h"
#include "variables/DecimalText.h"

#include <algorithm>

namespace velmora {

namespace {

// Returns a pointer into the map's own value, or null when the key is absent. The pointer is valid
// only while the map lives.
const std::string* Find(const std::map<std::string, std::string>& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &it->second;
}

// Allows at most 18 digits, which keeps std::stoll within the range of int64. An empty string is
// refused.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// "120:shot.png" gives frame 120 and file "shot.png". "shot.png", "C:/a.png" (non-digit prefix)
// and "12:" (nothing after the colon) each give frame -1 with the whole value as the file.
CScreenshotRequest ParseScreenshotRequest(const std::string& value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos || colon + 1 == value.size() || !AllDigits(value.substr(0, colon)))
        return {-1, value};
    return {std::stoll(value.substr(0, colon)), value.substr(colon + 1)};
}

CInputOptions ReadInputOptions(const std::map<std::string, std::string>& arguments) {
    CInputOptions options;
    if (const std::string* file = Find(arguments, "input"))
        options.inputFile = *file;
    if (const std::string* period = Find(arguments, "autoclick")) {
        // A negative period is clamped to 0. For "30@100,200" the X text lies between '@' and the
        // comma and the Y text follows the comma. The comma is searched only from '@' on; without
        // both marks, X and Y stay unset.
        options.autoClickPeriod = std::max(0, ParseDecimal(*period));
        const std::size_t at = period->find('@');
        const std::size_t comma = period->find(',', at);
        if (at != std::string::npos && comma != std::string::npos) {
            options.autoClickX = ParseDecimal(period->substr(at + 1, comma - at - 1));
            options.autoClickY = ParseDecimal(period->substr(comma + 1));
        }
    }
    return options;
}

CRunOptions ReadRunOptions(const std::map<std::string, std::string>& arguments,
                           const std::vector<std::string>& screenshots) {
    CRunOptions options;
    // The presence of -headless counts, whatever its value.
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
    if (const std::string* renderer = Find(arguments, "renderer"))
        options.renderer = *renderer;
    options.forceSoftware = arguments.count("fsr") != 0 || options.renderer == "software";
    // The full list of values wins; the map's single -screenshot value is used only when that list
    // is empty.
    std::vector<std::string> shots = screenshots;
    if (const std::string* screenshot = Find(arguments, "screenshot"); shots.empty() && screenshot)
        shots.push_back(*screenshot);
    for (const std::string& value : shots) {
        CScreenshotRequest request = ParseScreenshotRequest(value);
        // Of several frameless requests, only the last is kept as screenshotFile. Framed ones are
        // kept in command-line order.
        if (request.frame < 0)
            options.screenshotFile = request.file;
        else
            options.frameShots.push_back(std::move(request));
    }
    if (const std::string* soundOut = Find(arguments, "soundout"))
        options.soundOutFile = *soundOut;
    options.input = ReadInputOptions(arguments);
    if (const std::string* start = Find(arguments, "start")) {
        // The split is at the last colon: "first.ks:*start" gives file "first.ks" and label
        // "*start". With no colon, substr(0, npos) keeps the whole value and the label stays
        // empty.
        const std::size_t colon = start->rfind(':');
        options.startFile = start->substr(0, colon);
        if (colon != std::string::npos)
            options.startLabel = start->substr(colon + 1);
    }
    options.watch = arguments.count("watch") != 0;
    if (const std::string* dump = Find(arguments, "dumpstate"))
        options.dumpStateFile = *dump;
    return options;
}

void ApplyDebugOptions(const CRunOptions& options, CDynamicVariables& settings) {
    // Only options that were given override the settings; absent ones leave the game's own values.
    if (options.debugMode)
        settings.SetInt("ini.DebugMode", *options.debugMode);
    if (options.debugLevel)
        settings.SetInt("ini.DebugLevel", *options.debugLevel);
}

// Multiplying before dividing avoids drift. Frame 0 gives 1, frame 1 gives 1 + 16 = 17, frame 3
// gives 51 and frame 60 gives 1001.
std::uint32_t FixedClockTime(std::int64_t frame) {
    return static_cast<std::uint32_t>(1 + frame * 1000 / 60);
}

} // namespace velmora
