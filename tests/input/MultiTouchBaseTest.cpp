// The gesture recogniser's rules: grouping of fingers, flicks, long press, limits, with exact times and distances.
#include "input/MultiTouchBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Records each callback of the recogniser as one string, so a test can compare the whole sequence
// of gesture events with a single vector. A flick's start point is printed as x,y.
class CRecorder : public CMultiTouchBase {
public:
    std::vector<std::string> calls;

protected:
    void OnGestureBegin(int fingers) override { calls.push_back("begin " + std::to_string(fingers)); }
    void OnLongPress() override { calls.push_back("long"); }
    void OnGestureMove() override { calls.push_back("move"); }
    void OnGestureEnd(int fingers) override { calls.push_back("end " + std::to_string(fingers)); }
    void OnFlick(int direction, const CTimedPoint& start) override {
        calls.push_back("flick " + std::to_string(direction) + " from " + std::to_string(start.x) + "," +
                        std::to_string(start.y));
    }
};

using Calls = std::vector<std::string>;
// Base time in milliseconds. Every touch in these tests is stamped at an offset from it.
constexpr std::uint32_t kT0 = 10000;

TEST(MultiTouchBase, FingersLandingTogetherFormOneGesture) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> downOffsets;
        Calls expected;
    };
    // A finger joins the gesture only when it lands less than 500 ms after the previous
    // touch-down, so 499 groups and 500 does not. The single end call carries the finger count the
    // gesture reached.
    const std::vector<Case> cases{
        {"one finger", {0}, {"begin 1", "end 1"}},
        {"two fingers 400 ms apart", {0, 400}, {"begin 1", "begin 2", "end 2"}},
        {"two fingers 499 ms apart", {0, 499}, {"begin 1", "begin 2", "end 2"}},
        {"two fingers 500 ms apart", {0, 500}, {"begin 1", "end 1"}},
        {"two fingers 600 ms apart", {0, 600}, {"begin 1", "end 1"}},
        {"three fingers", {0, 100, 200}, {"begin 1", "begin 2", "begin 3", "end 3"}},
        // The window counts from the latest touch-down, even one that started nothing.
        {"late second, close third", {0, 600, 900}, {"begin 1", "begin 3", "end 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorder touch;
        for (std::size_t i = 0; i < c.downOffsets.size(); ++i)
            touch.OnTouchDown(static_cast<int>(i), {100 + 50 * static_cast<int>(i), 100}, kT0 + c.downOffsets[i]);
        EXPECT_EQ(touch.GetTouchCount(), static_cast<int>(c.downOffsets.size()));
        // The case is grouped when a second finger joined, that is, when the call after "begin 1"
        // is not "end 1".
        const bool grouped = c.downOffsets.size() >= 2 && c.expected[1] != "end 1";
        // With more than one finger in the gesture the single touch point reads as (-1, -1). With
        // one finger it is that finger's position.
        EXPECT_EQ(touch.GetTouchPoint() == (TInputPoint<int>{-1, -1}), grouped);
        for (std::size_t i = 0; i < c.downOffsets.size(); ++i)
            touch.OnTouchUp(static_cast<int>(i), {0, 0}, kT0 + 1000);
        EXPECT_EQ(touch.calls, c.expected);
        EXPECT_EQ(touch.GetGestureFingerCount(), 0);
    }
}

TEST(MultiTouchBase, FlickNeedsDistanceSpeedAndDirection) {
    struct Case {
        int dx, dy;
        std::uint32_t releaseAfter;
        int sensitivity;
        const char* expected;
    };
    // These cases give the direction codes: 0 up, 1 right, 2 down, 3 left, with y growing
    // downwards. A flick needs more than the sensitivity in pixels (41 flicks at 40, 40 does not)
    // and a release no later than 500 ms after the touch-down (500 flicks, 501 does not). When
    // both axes move equally, as in 50,50, the vertical direction wins. Sensitivity -1 turns
    // flicks off, and at 0 any nonzero move counts.
    const std::vector<Case> cases{
        {41, 0, 300, 40, "flick 1 from 100,100"},
        {40, 0, 300, 40, "end 1"},
        {41, 0, 600, 40, "end 1"},
        {41, 0, 500, 40, "flick 1 from 100,100"},
        {41, 0, 501, 40, "end 1"},
        {-41, 0, 300, 40, "flick 3 from 100,100"},
        {30, -50, 300, 40, "flick 0 from 100,100"},
        {50, 50, 300, 40, "flick 2 from 100,100"},
        {-50, -50, 300, 40, "flick 0 from 100,100"},
        {0, 41, 300, 40, "flick 2 from 100,100"},
        {0, -40, 300, 40, "end 1"},
        {39, -41, 300, 40, "flick 0 from 100,100"},
        {100, 0, 300, -1, "end 1"},
        {1, 0, 300, 0, "flick 1 from 100,100"},
        {0, 0, 300, 0, "end 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " after " << c.releaseAfter << " sensitivity "
                                        << c.sensitivity);
        CRecorder touch;
        touch.SetFlickSensitivity(c.sensitivity);
        touch.OnTouchDown(7, {100, 100}, kT0);
        // A halfway point. Integer division rounds it toward zero, so 41 / 2 = 20.
        touch.OnTouchMove(7, {100 + c.dx / 2, 100 + c.dy / 2}, kT0 + 10);
        touch.OnTouchMove(7, {100 + c.dx, 100 + c.dy}, kT0 + 20);
        touch.OnTouchUp(7, {0, 0}, kT0 + c.releaseAfter);
        // A flick takes the place of the "end 1" call rather than following it.
        EXPECT_EQ(touch.calls, (Calls{"begin 1", "move", "move", c.expected}));
    }
}

TEST(MultiTouchBase, TapWithoutMovesIsNeverAFlick) {
    CRecorder touch;
    // At sensitivity 0 any movement would flick, so the only thing that keeps this from flicking
    // is that no move was recorded.
    touch.SetFlickSensitivity(0);
    touch.OnTouchDown(1, {100, 100}, kT0);
    touch.OnTouchUp(1, {300, 100}, kT0 + 50); // the release point is not used
    EXPECT_EQ(touch.calls, (Calls{"begin 1", "end 1"}));
}

TEST(MultiTouchBase, FlickFromNegativeStartOrWithTwoFingersIsATap) {
    CRecorder outside;
    // A start with a negative x rules out a flick, even for a 205 px swipe in 20 ms.
    outside.OnTouchDown(1, {-5, 100}, kT0);
    outside.OnTouchMove(1, {200, 100}, kT0 + 10);
    outside.OnTouchUp(1, {0, 0}, kT0 + 20);
    EXPECT_EQ(outside.calls, (Calls{"begin 1", "move", "end 1"}));

    CRecorder two;
    two.OnTouchDown(1, {100, 100}, kT0);
    two.OnTouchDown(2, {150, 100}, kT0 + 10);
    two.OnTouchMove(1, {300, 100}, kT0 + 20); // two fingers down: no gesture move
    two.OnTouchUp(2, {0, 0}, kT0 + 30);
    two.OnTouchUp(1, {0, 0}, kT0 + 40);
    // A two-finger gesture ends with a single "end 2" and never flicks.
    EXPECT_EQ(two.calls, (Calls{"begin 1", "begin 2", "end 2"}));
}

TEST(MultiTouchBase, HistoryKeepsThe99LatestPoints) {
    CRecorder touch;
    touch.OnTouchDown(1, {0, 0}, kT0);
    // All 150 moves share one timestamp, so the release at +100 ms stays within the flick time.
    for (int i = 1; i <= 150; ++i)
        touch.OnTouchMove(1, {i, 0}, kT0 + 1);
    const auto touches = touch.GetTouches();
    const auto& history = touches.at(1).history;
    // Only the 99 newest past positions survive, x = 51 to 149. The latest move lives in current,
    // and start keeps the touch-down point.
    ASSERT_EQ(history.size(), 99u);
    EXPECT_EQ(history.front().x, 150 - 99);
    EXPECT_EQ(history.back().x, 149);
    EXPECT_EQ(touches.at(1).current.x, 150);
    EXPECT_EQ(touches.at(1).start.x, 0);
    // The flick is measured from the oldest kept point: 150 - 51 = 99 > 40.
    touch.OnTouchUp(1, {0, 0}, kT0 + 100);
    EXPECT_EQ(touch.calls.back(), "flick 1 from 51,0");
}

TEST(MultiTouchBase, LongPressNeedsOverOneSecondWithinTenPixels) {
    struct Case {
        const char* name;
        std::vector<TInputPoint<int>> moves;
        std::uint32_t checkAfter;
        bool enabled;
        bool fires;
    };
    // A long press needs strictly more than 1000 ms: 1001 fires and 1000 does not. Each axis is
    // checked on its own against the 10 px limit. For example, (110, 90) is 10 px off on both
    // axes, over 14 px in a straight line, and still fires, while 111 on either axis stops it.
    const std::vector<Case> cases{
        {"still for 1001 ms", {}, 1001, true, true},
        {"still for exactly 1000 ms", {}, 1000, true, false},
        {"long press off", {}, 1500, false, false},
        {"wandered 10 px", {{110, 90}, {105, 95}}, 1500, true, true},
        {"moved 11 px and on again", {{111, 100}, {105, 100}}, 1500, true, false},
        {"moved 11 px down and on again", {{100, 111}, {100, 100}}, 1500, true, false},
        // Only earlier points are checked: the latest position is not in the history yet.
        {"one move of 11 px", {{111, 100}}, 1500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorder touch;
        touch.SetLongPressEnabled(c.enabled);
        touch.OnTouchDown(3, {100, 100}, kT0);
        for (const auto& point : c.moves)
            touch.OnTouchMove(3, point, kT0 + 10);
        // Drops the touch-down's "begin 1" so that only what Update adds is compared.
        touch.calls.clear();
        touch.Update(kT0 + c.checkAfter);
        EXPECT_EQ(touch.calls, c.fires ? Calls{"long"} : Calls{});
        EXPECT_EQ(touch.IsLongPressFired(), c.fires);
        // Firing ends the gesture, so its finger count drops to 0.
        EXPECT_EQ(touch.GetGestureFingerCount(), c.fires ? 0 : 1);
    }
}

TEST(MultiTouchBase, AfterLongPressNothingStartsUntilEveryFingerIsUp) {
    CRecorder touch;
    touch.SetLongPressEnabled(true);
    touch.SetFlickSensitivity(0);
    touch.OnTouchDown(1, {100, 100}, kT0);
    // The long press fires here, 1001 ms after the touch-down.
    touch.Update(kT0 + 1001);
    // While the long-press flag is set, a new finger begins nothing and moves report nothing.
    touch.OnTouchDown(2, {200, 100}, kT0 + 1100);
    touch.OnTouchMove(2, {300, 100}, kT0 + 1110);
    touch.OnTouchMove(1, {300, 300}, kT0 + 1120);
    touch.OnTouchUp(1, {0, 0}, kT0 + 1130);
    // Lifting one finger is not enough: the flag stays set while finger 2 is still down.
    EXPECT_TRUE(touch.IsLongPressFired());
    touch.OnTouchUp(2, {0, 0}, kT0 + 1140); // quick long swipe, but no flick and no end
    EXPECT_FALSE(touch.IsLongPressFired());
    EXPECT_EQ(touch.calls, (Calls{"begin 1", "long"}));
    // Once every finger is up, the next touch starts again from a one-finger gesture.
    touch.OnTouchDown(3, {100, 100}, kT0 + 1200);
    EXPECT_EQ(touch.calls.back(), "begin 1");
}

TEST(MultiTouchBase, LongPressFiresOnce) {
    CRecorder touch;
    touch.SetLongPressEnabled(true);
    touch.OnTouchDown(1, {100, 100}, kT0);
    // Polls every 16 ms for three seconds, yet "long" still appears only once.
    for (std::uint32_t t = kT0; t < kT0 + 3000; t += 16)
        touch.Update(t);
    EXPECT_EQ(touch.calls, (Calls{"begin 1", "long"}));
}

TEST(MultiTouchBase, LongPressWatchesOnlyOneFingerGestures) {
    CRecorder touch;
    touch.SetLongPressEnabled(true);
    touch.OnTouchDown(1, {100, 100}, kT0);
    // The second finger lands within 500 ms and joins, making a two-finger gesture that Update
    // never long-presses, even after 3000 ms.
    touch.OnTouchDown(2, {200, 100}, kT0 + 100);
    touch.Update(kT0 + 3000);
    EXPECT_FALSE(touch.IsLongPressFired());
}

TEST(MultiTouchBase, TouchLimitIgnoresExtraFingers) {
    CRecorder single;
    // A limit of 1 drops the second touch-down entirely, so it counts neither as a touch nor as a
    // gesture finger.
    single.SetTouchLimit(1);
    single.OnTouchDown(1, {100, 100}, kT0);
    single.OnTouchDown(2, {200, 100}, kT0 + 100);
    EXPECT_EQ(single.GetTouchCount(), 1);
    single.OnTouchUp(2, {0, 0}, kT0 + 150); // not down: ignored
    single.OnTouchUp(1, {0, 0}, kT0 + 200);
    EXPECT_EQ(single.calls, (Calls{"begin 1", "end 1"}));

    CRecorder none;
    // A limit of 0 accepts no touch at all, not even a gesture begin.
    none.SetTouchLimit(0);
    none.OnTouchDown(1, {100, 100}, kT0);
    EXPECT_EQ(none.GetTouchCount(), 0);
    EXPECT_TRUE(none.calls.empty());
}

TEST(MultiTouchBase, UnknownIdsAreIgnoredAndCancelAllLiftsEveryFinger) {
    CRecorder touch;
    // Id 9 was never down, so its move and its lift raise no callbacks.
    touch.OnTouchMove(9, {1, 1}, kT0);
    touch.OnTouchUp(9, {1, 1}, kT0);
    EXPECT_TRUE(touch.calls.empty());
    touch.OnTouchDown(1, {100, 100}, kT0);
    touch.OnTouchMove(1, {105, 100}, kT0 + 5);
    // With one finger down, the touch point follows that finger's latest move.
    EXPECT_EQ(touch.GetTouchPoint(), (TInputPoint<int>{105, 100}));
    touch.OnTouchDown(2, {200, 100}, kT0 + 10);
    // Cancelling lifts both fingers at once and ends the gesture with one "end 2" and no flick.
    touch.CancelAll(kT0 + 20);
    EXPECT_EQ(touch.GetTouchCount(), 0);
    EXPECT_EQ(touch.calls, (Calls{"begin 1", "move", "begin 2", "end 2"}));
}

} // namespace
} // namespace velmora
