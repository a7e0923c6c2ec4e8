// The progress of a tween carried in a saved game: a tween resumed by a run whose clock is elsewhere (even before
// the run's zero) goes on exactly as the saved one would have, and text that is no such record is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Easing.h"
#include "display/Tween.h"
#include "display/TweenResume.h"

namespace velmora {
namespace {

struct CCase {
    const char* what;
    std::uint32_t savedAt;  // the saving run's clock at the save
    std::uint32_t loadedAt; // the loading run's clock at the load
};

TEST(TweenResume, AResumedTweenGoesOnAsTheSavedOneWould) {
    const CCase cases[] = {
        {"the loading clock is ahead", 1500, 90000},
        {"the loading clock is behind the tween's start", 1500, 16},
        {"the saving clock wrapped past its end", 0xFFFFFF00u, 40},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> saved, resumed;
        TTween<float> original([&saved](float v) { saved.push_back(v); }, 0, 280, 2000, 0, kEaseInOutQuad);
        original.SetYoyo(1);
        // Started half a second before the save.
        (void)original.Update(c.savedAt - 500);
        (void)original.Update(c.savedAt);
        const std::string text = EncodeTweenResume(original.GetFields(), original.IsStarted(), c.savedAt);

        CTweenFields fields;
        bool started = false;
        std::int32_t offset = 0;
        ASSERT_FALSE(DecodeTweenResume(text, fields, started, offset)) << text;
        EXPECT_TRUE(started);
        EXPECT_EQ(offset, -500);
        TTween<float> copy([&resumed](float v) { resumed.push_back(v); }, 0, 0, 0);
        copy.Resume(fields, started, offset, c.loadedAt);
        // Through the run, the yoyo turn and the end, both write the same values.
        for (const std::uint32_t step : {0u, 700u, 1500u, 2100u, 3600u, 5000u}) {
            const bool savedDone = original.Update(c.savedAt + step);
            EXPECT_EQ(copy.Update(c.loadedAt + step), savedDone) << step;
            EXPECT_FLOAT_EQ(resumed.back(), saved.back()) << step;
        }
    }
}

TEST(TweenResume, ATweenSavedBeforeItsFirstUpdateStartsAfresh) {
    TTween<float> waiting(nullptr, 5, 10, 100, 50);
    const std::string text = EncodeTweenResume(waiting.GetFields(), waiting.IsStarted(), 777);
    CTweenFields fields;
    bool started = true;
    std::int32_t offset = 1;
    ASSERT_FALSE(DecodeTweenResume(text, fields, started, offset));
    EXPECT_FALSE(started);
    EXPECT_EQ(fields.delay, 50);
    EXPECT_EQ(fields.from, 5);
}

TEST(TweenResume, TextThatIsNoProgressRecordIsRefused) {
    const char* texts[] = {
        "",
        "2,0,280,0,3,2000,0,0,1,0,0,1,-500",   // another version
        "1,0,280,0,3,2000,0,0,1,0,0,1",        // a field short
        "1,0,280,0,3,2000,0,0,1,0,0,1,-500,9", // a field too many
        "1,0,x,0,3,2000,0,0,1,0,0,1,-500",     // not a number
        "1,nan,280,0,3,2000,0,0,1,0,0,1,-500", // not finite
        "1,0,280,0,99,2000,0,0,1,0,0,1,-500",  // no such easing
        "1,0,280,0,3,-5,0,0,1,0,0,1,-500",     // a negative duration
        "1,0,280,0,3,2000,0,-2,1,0,0,1,-500",  // a loop count below endless
        "1,0,280,0,3,2000,0,0,1,0,2,1,-500",   // a yoyo state other than 0 or 1
        "1,0,280,0,3,2000,0,0,1,0,0,1,-1e12",  // an offset no int holds
        "1,0,280,0,3,2000.5,0,0,1,0,0,1,-500", // a time that is not whole
    };
    for (const char* text : texts) {
        CTweenFields fields;
        fields.duration = 42;
        bool started = false;
        std::int32_t offset = 7;
        EXPECT_TRUE(DecodeTweenResume(text, fields, started, offset)) << text;
        EXPECT_EQ(fields.duration, 42) << text;
        EXPECT_EQ(offset, 7) << text;
    }
}

} // namespace
} // namespace velmora
