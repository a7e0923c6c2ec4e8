// Tweens against a fixed clock: delay, runs, loops with loop delay and overshoot, yoyo, finish and stop,
// queues, and the manager's running and incoming maps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/Tween.h"
#include "display/TweenManager.h"
#include "display/TweenQueue.h"

namespace velmora {
namespace {

// A property that remembers every value written to it.
template <typename T> struct CRecorder {
    // Each setter call is appended in order, so tests can check the latest value and also count
    // the writes.
    std::vector<T> values;
    // The setter captures this, so each recorder must outlive its tween, as the locals declared
    // before the tweens do.
    typename TTween<T>::CSetter Setter() {
        return [this](T value) { values.push_back(value); };
    }
    // This calls back() on the vector, so it is only valid after at least one write.
    T Last() const { return values.back(); }
};

// Builds a tween of from, to, duration and delay in milliseconds with no ease argument, which the
// tests show interpolates linearly.
std::shared_ptr<TTween<float>> Linear(CRecorder<float>& property, double from, double to, int duration, int delay = 0) {
    return std::make_shared<TTween<float>>(property.Setter(), from, to, duration, delay);
}

// The first Update at 1000 fixes the start, so the 200 ms delay runs to 1200 and the run to 1300.
// At 1201 the value is 10 + 100 * 1 / 100 = 11, and at 1300 it reaches 110 and returns true.
TEST(Tween, HoldsFromDuringTheDelayThenRuns) {
    CRecorder<float> x;
    auto tween = Linear(x, 10, 110, 100, 200);
    struct CStep {
        std::uint32_t now;
        float value;
        bool finished;
    };
    const CStep steps[] = {{1000, 10, false}, {1100, 10, false},  {1200, 10, false}, {1201, 11, false},
                           {1250, 60, false}, {1299, 109, false}, {1300, 110, true}, {1400, 110, true}};
    for (const CStep& step : steps) {
        const std::size_t writes = x.values.size();
        EXPECT_EQ(tween->Update(step.now), step.finished) << step.now;
        // Only the last step, 1400, comes after the end, and there the test counts writes instead
        // of reading a value.
        if (step.now < 1400)
            EXPECT_FLOAT_EQ(x.Last(), step.value) << step.now;
        else
            EXPECT_EQ(x.values.size(), writes) << "a finished tween writes nothing more";
    }
}

// A start time of 0 must not read as "not started". Otherwise Update(50) would restart the run and
// write 0 instead of 50.
TEST(Tween, ClockStartingAtZeroStillStartsOnce) {
    CRecorder<float> x;
    auto tween = Linear(x, 0, 100, 100);
    EXPECT_FALSE(tween->Update(0));
    EXPECT_FALSE(tween->Update(50));
    EXPECT_FLOAT_EQ(x.Last(), 50);
    EXPECT_TRUE(tween->Update(100));
}

TEST(Tween, FloatFormWritesTheEasedValueInSinglePrecision) {
    CRecorder<float> x;
    TTween<float> tween(x.Setter(), 3, 7.3, 900, 0, kEaseOutElastic);
    ASSERT_FALSE(tween.Update(5000));
    ASSERT_FALSE(tween.Update(5321));
    // The run starts at 5000, so 321 ms have elapsed. The double result of Ease with begin 3 and
    // change 4.3 must equal the written float exactly.
    EXPECT_EQ(x.Last(), static_cast<float>(Ease(kEaseOutElastic, 321, 3, 7.3 - 3, 900)));
}

TEST(Tween, IntFormTruncatesTowardZero) {
    CRecorder<int> x;
    TTween<int> tween(x.Setter(), 0, -10, 100);
    ASSERT_FALSE(tween.Update(1000));
    // Here 0 + (-10) * 37 / 100 = -3.7, and truncation gives -3, where flooring would give -4.
    ASSERT_FALSE(tween.Update(1037)); // -3.7
    EXPECT_EQ(x.Last(), -3);
    EXPECT_EQ(TTween<int>::Convert(2.9), 2);
    // Out-of-range doubles saturate at the int limits instead of overflowing.
    EXPECT_EQ(TTween<int>::Convert(1e300), 2147483647);
    EXPECT_EQ(TTween<int>::Convert(-1e300), -2147483647 - 1);
}

// loop 2 runs three times; each further run restarts at `from` after the loop delay, less a late frame's
// overshoot when that is shorter than the run.
TEST(Tween, LoopOfTwoRunsThreeTimesWithLoopDelayAndOvershoot) {
    CRecorder<float> x;
    auto tween = Linear(x, 0, 100, 100);
    tween->SetLoop(2);
    tween->SetLoopDelay(50);
    struct CStep {
        std::uint32_t now;
        float value;
        bool finished;
    };
    const CStep steps[] = {
        {1000, 0, false},  {1050, 50, false},                    // first run 1000-1100
        {1110, 0, false},                                        // 10 late: second run 1150-1250
        {1150, 0, false},  {1200, 50, false}, {1249, 99, false}, //
        {1250, 0, false},                                        // on time: third run 1300-1400
        {1350, 50, false}, {1400, 100, true},
    };
    for (const CStep& step : steps) {
        EXPECT_EQ(tween->Update(step.now), step.finished) << step.now;
        EXPECT_FLOAT_EQ(x.Last(), step.value) << step.now;
    }
    // The loop count counts down to 0 by the end of the last run.
    EXPECT_EQ(tween->GetFields().loop, 0);
}

// The first run ends at 1100 and the update at 1120 is 20 ms late. That is more than the 5 ms loop
// delay, so the next run began at 1100 + 5 = 1105 and is 15 ms in, which gives 15.
TEST(Tween, OvershootLongerThanTheLoopDelayStartsTheNextRunAtOnce) {
    CRecorder<float> x;
    auto tween = Linear(x, 0, 100, 100);
    tween->SetLoop(1);
    tween->SetLoopDelay(5);
    ASSERT_FALSE(tween->Update(1000));
    ASSERT_FALSE(tween->Update(1120)); // 20 late: the next run began 15 ms ago
    EXPECT_FLOAT_EQ(x.Last(), 15);
    EXPECT_EQ(tween->GetFields().start, 1105u);
}

// The overshoot of 150 ms is not shorter than the 100 ms run. The next start is therefore counted
// from now: 1250 + 30 = 1280, and from (0) is written while it waits.
TEST(Tween, OvershootOfAWholeRunIsNotTakenOffTheLoopDelay) {
    CRecorder<float> x;
    auto tween = Linear(x, 0, 100, 100);
    tween->SetLoop(1);
    tween->SetLoopDelay(30);
    ASSERT_FALSE(tween->Update(1000));
    ASSERT_FALSE(tween->Update(1250)); // 150 late
    EXPECT_EQ(tween->GetFields().start, 1280u);
    EXPECT_FLOAT_EQ(x.Last(), 0);
}

// With a yoyo of 1 the tween runs 20 to 120 over 1000 to 1100, then back over 1100 to 1200. At
// 1175 that gives 120 - 100 * 75 / 100 = 45. EndValue is from because the turn ends backwards.
TEST(Tween, YoyoOfOneRunsForwardThenBackAndEndsOnFrom) {
    CRecorder<float> x;
    auto tween = Linear(x, 20, 120, 100);
    tween->SetYoyo(1);
    EXPECT_EQ(tween->EndValue(), 20);
    const std::pair<std::uint32_t, float> steps[] = {{1000, 20}, {1050, 70}, {1100, 120}, {1150, 70}, {1175, 45}};
    for (const auto& [now, value] : steps) {
        EXPECT_FALSE(tween->Update(now)) << now;
        EXPECT_FLOAT_EQ(x.Last(), value) << now;
    }
    EXPECT_EQ(tween->GetFields().yoyoState, 1);
    EXPECT_TRUE(tween->Update(1200));
    EXPECT_FLOAT_EQ(x.Last(), 20);
}

// A loop of -1 is never counted down. Each 10 ms run keeps restarting through 2000 ms of 7 ms
// steps.
TEST(Tween, EndlessLoopNeverFinishes) {
    CRecorder<float> x;
    auto tween = Linear(x, 0, 10, 10);
    tween->SetLoop(-1);
    for (std::uint32_t now = 1000; now < 3000; now += 7)
        ASSERT_FALSE(tween->Update(now));
    EXPECT_EQ(tween->GetFields().loop, -1);
}

// An even yoyo, including 0, ends on to (9); an odd yoyo ends on from (1). Finishing twice writes
// once and runs the handler once, and Update afterwards only reports finished.
TEST(Tween, FinishAppliesTheEndValueAndRunsTheHandlerOnce) {
    struct CCase {
        int yoyo;
        float end;
    };
    for (const CCase& c : {CCase{0, 9}, CCase{1, 1}, CCase{2, 9}, CCase{-1, 1}}) {
        CRecorder<float> x;
        int ended = 0;
        auto tween = Linear(x, 1, 9, 100);
        tween->SetYoyo(c.yoyo);
        tween->SetEndHandler([&] { ++ended; });
        tween->Finish();
        tween->Finish();
        EXPECT_FLOAT_EQ(x.Last(), c.end) << c.yoyo;
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(tween->Update(5000));
        EXPECT_EQ(x.values.size(), 1u);
    }
}

// The value 30 written at 1030 (100 * 30 / 100) stays after Stop. A later Finish neither writes
// the end value nor runs the handler.
TEST(Tween, StopLeavesThePropertyAndSkipsTheHandler) {
    CRecorder<float> x;
    bool ended = false;
    auto tween = Linear(x, 0, 100, 100);
    tween->SetEndHandler([&] { ended = true; });
    ASSERT_FALSE(tween->Update(1000));
    ASSERT_FALSE(tween->Update(1030));
    tween->Stop();
    EXPECT_TRUE(tween->Update(1200));
    tween->Finish();
    EXPECT_FLOAT_EQ(x.Last(), 30);
    EXPECT_FALSE(ended);
}

// With loop 1 and no loop delay, the runs are 1000 to 1010 and 1010 to 1020. The handler fires
// once, at the second end, although updates go on to 1030.
TEST(Tween, EndHandlerRunsWhenTheLastRunEnds) {
    CRecorder<float> x;
    int ended = 0;
    auto tween = Linear(x, 0, 1, 10);
    tween->SetLoop(1);
    tween->SetEndHandler([&] {
        EXPECT_FLOAT_EQ(x.Last(), 1); // the end value is applied first
        ++ended;
    });
    for (std::uint32_t now = 1000; now <= 1030; now += 5)
        (void)tween->Update(now);
    EXPECT_EQ(ended, 1);
}

// Negative duration, delay and loop delay are clamped to 0. A zero-length run started at 10 still
// ends only on a later update, at 11, which writes to.
TEST(Tween, NegativeTimesCountAsZero) {
    CRecorder<float> x;
    auto tween = Linear(x, 0, 100, -50, -100);
    tween->SetLoopDelay(-7);
    EXPECT_EQ(tween->GetFields().duration, 0);
    EXPECT_EQ(tween->GetFields().delay, 0);
    EXPECT_EQ(tween->GetFields().loopDelay, 0);
    EXPECT_FALSE(tween->Update(10));
    EXPECT_TRUE(tween->Update(11));
    EXPECT_FLOAT_EQ(x.Last(), 100);
}

// Only the head tween is updated. b's first update comes in the call where a ends, at 1120, so its
// 50 ms delay runs to 1170 and its run to 1270, with 550 at 1220. Update returns true once the
// queue is empty.
TEST(TweenQueue, PlaysTweensOneAfterAnotherWithoutEarlyFromValues) {
    CRecorder<float> a, b;
    CTweenQueue queue;
    queue.Append(Linear(a, 0, 100, 100));
    queue.Append(Linear(b, 500, 600, 100, 50));
    EXPECT_FALSE(queue.Update(1000));
    EXPECT_FALSE(queue.Update(1050));
    EXPECT_TRUE(b.values.empty()) << "the second tween must not jump to its start before its turn";
    // The first ends at 1120 and the second starts in the same call: its delay runs to 1170.
    EXPECT_FALSE(queue.Update(1120));
    EXPECT_FLOAT_EQ(a.Last(), 100);
    EXPECT_FLOAT_EQ(b.Last(), 500);
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_FALSE(queue.Update(1220));
    EXPECT_FLOAT_EQ(b.Last(), 550);
    EXPECT_TRUE(queue.Update(1270));
    EXPECT_FLOAT_EQ(b.Last(), 600);
    EXPECT_TRUE(queue.IsEmpty());
}

// Finish goes through the tweens in append order, applying each end value and running each
// handler. An emptied queue then reports finished on Update.
TEST(TweenQueue, FinishFinishesEveryQueuedTweenInOrder) {
    CRecorder<float> a, b;
    std::vector<int> order;
    CTweenQueue queue;
    auto first = Linear(a, 0, 10, 100);
    auto second = Linear(b, 0, 20, 100);
    first->SetEndHandler([&] { order.push_back(1); });
    second->SetEndHandler([&] { order.push_back(2); });
    queue.Append(first);
    queue.Append(second);
    queue.Finish();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(a.Last(), 10);
    EXPECT_FLOAT_EQ(b.Last(), 20);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(queue.Update(2000));
}

// Stop marks the queued tween finished without writing a value or running its handler.
TEST(TweenQueue, StopEmptiesTheQueueWithoutValuesOrHandlers) {
    CRecorder<float> a;
    bool ended = false;
    CTweenQueue queue;
    auto first = Linear(a, 0, 10, 100);
    first->SetEndHandler([&] { ended = true; });
    queue.Append(first);
    queue.Stop();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(first->IsFinished());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(a.values.empty());
}

// The 10 ms tween starts at 1000 and ends in the 1010 tick, which also removes it. The 1000 ms
// tween stays running.
TEST(TweenManager, TickDropsFinishedTweensAndKeepsRunningOnes) {
    CTweenManager manager;
    CRecorder<float> a, b;
    const int shortId = manager.Register(Linear(a, 0, 1, 10));
    const int longId = manager.Register(Linear(b, 0, 1, 1000));
    EXPECT_EQ(longId, shortId + 1) << "ids are consecutive";
    manager.Tick(1000);
    manager.Tick(1010);
    EXPECT_EQ(manager.Find(shortId), nullptr);
    EXPECT_NE(manager.Find(longId), nullptr);
    EXPECT_TRUE(manager.IsTweenRunning(longId));
    EXPECT_FALSE(manager.IsTweenRunning(shortId));
}

// A tween registered inside a tick goes to the incoming map and moves to the running map when the
// tick ends. It is first updated in the following tick, where its start writes from (5).
TEST(TweenManager, TweensMadeByEndHandlersWaitInTheIncomingMap) {
    CTweenManager manager;
    CRecorder<float> a, b;
    int secondId = 0;
    auto first = Linear(a, 0, 1, 10);
    first->SetEndHandler([&] {
        secondId = manager.Register(Linear(b, 5, 6, 10));
        EXPECT_TRUE(manager.IsTicking());
        EXPECT_NE(manager.Incoming().find(secondId), manager.Incoming().end());
        EXPECT_NE(manager.Find(secondId), nullptr) << "lookups also search the incoming map";
    });
    manager.Register(first);
    manager.Tick(1000);
    manager.Tick(1010);
    ASSERT_NE(secondId, 0);
    EXPECT_TRUE(b.values.empty()) << "not updated in the tick that made it";
    EXPECT_TRUE(manager.Incoming().empty());
    EXPECT_EQ(manager.Running().size(), 1u);
    manager.Tick(1020);
    EXPECT_FLOAT_EQ(b.Last(), 5);
}

// StopTween and FinishTween act on the tween at once: b jumps to 8 and its handler runs, while a
// keeps 0 from the 1000 tick. Both stay counted until the next tick removes them.
TEST(TweenManager, StopAndFinishByIdLeaveRemovalToTheNextTick) {
    CTweenManager manager;
    CRecorder<float> a, b;
    bool finished = false;
    auto second = Linear(b, 0, 8, 100);
    second->SetEndHandler([&] { finished = true; });
    const int stopped = manager.Register(Linear(a, 0, 4, 100));
    const int done = manager.Register(second);
    manager.Tick(1000);
    manager.StopTween(stopped);
    manager.FinishTween(done);
    manager.FinishTween(12345678); // unknown ids are skipped
    EXPECT_TRUE(finished);
    EXPECT_FLOAT_EQ(b.Last(), 8);
    EXPECT_FLOAT_EQ(a.Last(), 0);
    EXPECT_EQ(manager.Count(), 2u);
    manager.Tick(1016);
    EXPECT_EQ(manager.Count(), 0u);
}

// Twenty tweens of 10 to 29 ms all end in the 2000 tick, and each end handler calls Clear
// mid-iteration. The clear takes effect after the tick, leaving none.
TEST(TweenManager, ClearFromAnEndHandlerWaitsForTheTickToEnd) {
    CTweenManager manager;
    CRecorder<float> a;
    for (int i = 0; i < 20; ++i) {
        auto tween = Linear(a, 0, 1, 10 + i);
        tween->SetEndHandler([&] { manager.Clear(); });
        manager.Register(tween);
    }
    manager.Tick(1000);
    manager.Tick(2000);
    EXPECT_EQ(manager.Count(), 0u);
}

} // namespace
} // namespace velmora
