// Tween progress to and from text.
#include "display/TweenResume.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace velmora {

namespace {

// The first field of every record; text whose first field differs is rejected, so a changed field
// layout needs a new value here.
constexpr const char* kVersion = "1";
// Times in a script are milliseconds an int holds; a day is far beyond any tween a game saves.
constexpr double kMaxTime = 86400000.0;

// A trailing comma adds no field, so "1,2," gives two parts; an empty field in the middle is kept
// and then rejected by ReadNumber.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

// True on failure: empty text, characters left after the number or a value that is not finite; out
// may already be overwritten when it fails.
bool ReadNumber(const std::string& text, double& out) {
    if (text.empty())
        return true;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end != '\0' || !std::isfinite(out);
}

} // namespace

std::string EncodeTweenResume(const CTweenFields& f, bool started, std::uint32_t now) {
    // A run that began 500 ms before now is written as -500; a tween that has not started writes
    // 0.
    const auto offset = started ? static_cast<std::int32_t>(f.start - now) : 0;
    char text[320];
    // %.17g lets each double read back as exactly the same value.
    std::snprintf(text, sizeof text, "%s,%.17g,%.17g,%.17g,%d,%d,%d,%d,%d,%d,%d,%d,%d", kVersion, f.from, f.to,
                  f.amplitude, f.ease, f.duration, f.delay, f.loop, f.yoyo, f.loopDelay, f.yoyoState, started ? 1 : 0,
                  offset);
    return text;
}

bool DecodeTweenResume(const std::string& text, CTweenFields& outFields, bool& outStarted,
                       std::int32_t& outStartOffset) {
    const std::vector<std::string> parts = Split(text);
    if (parts.size() != 13 || parts[0] != kVersion)
        return true;
    double v[12];
    for (std::size_t i = 0; i < 12; ++i)
        if (ReadNumber(parts[i + 1], v[i]))
            return true;
    // Integer fields must be whole and within their bounds, so 2.5 or -2 for a loop count fails;
    // the results go to a local and are copied out only after every check passes.
    const auto inRange = [](double value, double low, double high) {
        return value >= low && value <= high && value == std::floor(value);
    };
    if (!inRange(v[3], 0, kEaseCount - 1) || !inRange(v[4], 0, kMaxTime) || !inRange(v[5], 0, kMaxTime) ||
        !inRange(v[6], -1, 1e9) || !inRange(v[7], -1, 1e9) || !inRange(v[8], 0, kMaxTime) || !inRange(v[9], 0, 1) ||
        !inRange(v[10], 0, 1) || !inRange(v[11], -kMaxTime, kMaxTime))
        return true;
    CTweenFields fields;
    fields.from = v[0];
    fields.to = v[1];
    fields.amplitude = v[2];
    fields.ease = static_cast<int>(v[3]);
    fields.duration = static_cast<int>(v[4]);
    fields.delay = static_cast<int>(v[5]);
    fields.loop = static_cast<int>(v[6]);
    fields.yoyo = static_cast<int>(v[7]);
    fields.loopDelay = static_cast<int>(v[8]);
    fields.yoyoState = static_cast<std::uint8_t>(v[9]);
    outFields = fields;
    outStarted = v[10] != 0;
    outStartOffset = static_cast<std::int32_t>(v[11]);
    return false;
}

} // namespace velmora
