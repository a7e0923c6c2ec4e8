// How the parameters of the sound-starting tags read: the two loop defaults, optional gain and pan, atoi numbers.
#include "sound/SoundStartParams.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Returns a finder that gives a pointer to the stored value, or nullptr for an absent name; it
// holds the map by reference, so the map must outlive its calls.
CSoundParamFinder Finder(const std::map<std::string, std::string, std::less<>>& params) {
    return [&params](std::string_view name) -> const std::string* {
        const auto it = params.find(name);
        return it == params.end() ? nullptr : &it->second;
    };
}

// Music loops unless the text is exactly "0"; effects loop only when the param is present and not
// "0", so "false" and "00" still loop.
TEST(SoundStartParams, OnlyTheExactTextZeroStopsMusicLoopingWhileEffectsLoopOnlyWhenAsked) {
    const struct {
        const char* loop; // null: absent
        bool music, effect;
    } cases[] = {
        {nullptr, true, false}, {"0", false, false}, {"1", true, true},
        {"false", true, true},  {"", true, true},    {"00", true, true},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string, std::less<>> params{{"file", "bgm01"}};
        if (c.loop)
            params["loop"] = c.loop;
        SCOPED_TRACE(c.loop ? c.loop : "(absent)");
        EXPECT_EQ(ReadMusicStart(Finder(params)).loop, c.music);
        EXPECT_EQ(ReadEffectStart(Finder(params)).loop, c.effect);
    }
}

TEST(SoundStartParams, GainAndPanCountOnlyWhenGivenAndNumbersReadAsAtoi) {
    // atoi skips the leading space and stops at "m", which gives 1500.
    std::map<std::string, std::string, std::less<>> params{{"file", "se/door"}, {"time", " 1500ms"}};
    CSoundStartParams read = ReadEffectStart(Finder(params));
    EXPECT_EQ(read.file, "se/door");
    EXPECT_EQ(read.time, 1500);
    EXPECT_FALSE(read.gain.has_value());
    EXPECT_FALSE(read.pan.has_value());
    // Unparsable "abc" still counts as given, with the value 0.
    params["gain"] = "abc";
    params["pan"] = "-300";
    read = ReadMusicStart(Finder(params));
    EXPECT_EQ(read.gain, 0);
    EXPECT_EQ(read.pan, -300);
    // With no time param the time reads as 0.
    EXPECT_EQ(ReadMusicStart(Finder({})).time, 0);
}

} // namespace
} // namespace velmora
