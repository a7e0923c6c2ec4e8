// Frame pacing with a manual clock: steady rate, late frames dropped from drawing, stalls, unlimited mode.
#include "app/Fps.h"
#include "platform/headless/ManualClock.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Fps, SixtyFramesTakeOneSecondBySleepingOnly) {
    CManualClock clock(5000);
    CFps fps(clock);
    fps.Wait(); // starts the schedule
    EXPECT_FALSE(fps.Dropped());
    for (int i = 0; i < 60; ++i) {
        fps.Wait();
        EXPECT_FALSE(fps.Dropped()) << "frame " << i;
    }
    EXPECT_NEAR(double(fps.Now()), 6000.0, 1.0);
    EXPECT_EQ(clock.SleepCalls(), 60);
    // Two clock reads a frame at most: no spinning on the clock.
    EXPECT_LE(clock.Reads(), 1 + 2 * 60);
}

TEST(Fps, ClockStartingAtZeroIsNotMistakenForNoFrame) {
    CManualClock clock(0);
    CFps fps(clock);
    fps.Wait();
    fps.Wait();
    EXPECT_EQ(clock.SleepCalls(), 1);
    EXPECT_EQ(fps.Now(), 16u);
}

TEST(Fps, LateFrameUpdatesWithoutDrawingUntilScheduleIsMet) {
    CManualClock clock(1000);
    CFps fps(clock);
    fps.Wait();
    fps.Wait();
    fps.Wait();
    fps.Wait(); // at 1050 now
    const std::uint64_t onTime = fps.Now();
    ASSERT_NEAR(double(onTime), 1050.0, 1.0);

    clock.Advance(40); // this frame's work took 40 ms
    fps.Wait();
    EXPECT_TRUE(fps.Dropped());
    fps.Wait();
    EXPECT_TRUE(fps.Dropped());
    fps.Wait(); // the schedule is met again at three periods after 1050
    EXPECT_FALSE(fps.Dropped());
    EXPECT_NEAR(double(fps.Now()), double(onTime) + 50.0, 1.0);
    fps.Wait();
    EXPECT_FALSE(fps.Dropped());
    EXPECT_NEAR(double(fps.Now()), double(onTime) + 66.7, 1.0);
}

TEST(Fps, StallOfOneSecondStartsNewScheduleWithoutDropping) {
    CManualClock clock(1000);
    CFps fps(clock);
    fps.Wait();
    fps.Wait();
    clock.Advance(1500);
    fps.Wait();
    EXPECT_FALSE(fps.Dropped());
    EXPECT_EQ(fps.Carried(), 0.0f);
    const std::uint64_t restart = fps.Now();
    fps.Wait();
    EXPECT_FALSE(fps.Dropped());
    EXPECT_EQ(fps.Now(), restart + 16);
}

TEST(Fps, UnlimitedNeverSleepsNorDrops) {
    CManualClock clock(1000);
    CFps fps(clock);
    fps.SetUnlimited(true);
    for (int i = 0; i < 10; ++i) {
        clock.Advance(100);
        fps.Wait();
        EXPECT_FALSE(fps.Dropped());
    }
    EXPECT_EQ(clock.SleepCalls(), 0);
    // Back to normal pacing: the first frame starts a fresh schedule instead of paying for the fast ones.
    fps.SetUnlimited(false);
    fps.Wait();
    EXPECT_FALSE(fps.Dropped());
    EXPECT_EQ(clock.SleepCalls(), 0);
    fps.Wait();
    EXPECT_EQ(clock.SleepCalls(), 1);
}

TEST(Fps, OversleepingIsPaidBackByShorterSleeps) {
    CManualClock clock(1000);
    clock.SetOversleep(2);
    CFps fps(clock);
    fps.Wait();
    for (int i = 0; i < 60; ++i) {
        fps.Wait();
        EXPECT_FALSE(fps.Dropped());
    }
    EXPECT_NEAR(double(fps.Now()), 2000.0, 3.0);
}

TEST(Fps, FrameRateZeroMeansSixty) {
    CManualClock clock;
    EXPECT_EQ(CFps(clock, 0).FramesPerSecond(), 60);
    EXPECT_FLOAT_EQ(CFps(clock, 0).Period(), 1000.0f / 60.0f);
    EXPECT_FLOAT_EQ(CFps(clock, 30).Period(), 1000.0f / 30.0f);
}

} // namespace
} // namespace velmora
