// lytween, lytweendel and tweenset through the engine with a clock the test sets: waiting, queues, logged end
// states, end handlers and the parameter conversions.
#include "LayerTagTestFixture.h"

#include "display/Easing.h"

namespace velmora::test {
namespace {

constexpr const char* kLayers = "[lyc id=a width=4 height=4 color=ffffff][lyc id=b width=4 height=4 color=ffffff]";

float Left(const std::shared_ptr<CVelmoraLayer>& node) {
    return node->PeekEditObject()->GetLeft();
}
float Top(const std::shared_ptr<CVelmoraLayer>& node) {
    return node->PeekEditObject()->GetTop();
}

// Step(1016) starts the 100 ms run, so at 1066 the tween is 50 ms in and left is 10 + (110 - 10) *
// 50 / 100 = 60. At 1116 the run ends, and the script resumes in that same frame.
TEST_F(LayerTagTest, SyncTweenHoldsTheScriptUntilItEnds) {
    Run(std::string(kLayers) + "[lytween id=a param=left from=10 to=110 time=100 sync=1][probe id=after][stop]");
    EXPECT_EQ(engine->Status(), kStatusOwnWait);
    EXPECT_EQ(Left(Node("a")), 10) << "set to from at once";
    Step(1016); // the tween's first frame starts it
    Step(1066);
    EXPECT_EQ(Left(Node("a")), 60);
    // The probe after the tween has not run yet because the script is still held by the sync wait.
    EXPECT_TRUE(probes.empty());
    Step(1116);
    EXPECT_EQ(Left(Node("a")), 110);
    EXPECT_EQ(probes, std::vector<std::string>{"after"}) << "resumed in the frame the tween ended";
    EXPECT_EQ(engine->Status(), kStatusStopped);
}

// Here lytweendel arrives from outside while the script waits on a 1000 ms tween that is only 84
// ms in.
TEST_F(LayerTagTest, LytweendelFinishesASyncTweenAndResumes) {
    Run(std::string(kLayers) + "[lytween id=a param=top from=0 to=40 time=1000 sync=1][probe id=after][stop]");
    Step(1016);
    Step(1100);
    EXPECT_EQ(engine->Status(), kStatusOwnWait);
    // The tag is executed straight through the engine, not from the script, which is still paused
    // at the sync tween.
    engine->Execute(CScriptBlock("lytweendel", {{"id", "a"}}, 0), false);
    EXPECT_EQ(Top(Node("a")), 40) << "the end value";
    EXPECT_TRUE(Node("a")->GetTweens().empty());
    // The waiting script is only checked after the next frame, so the resume is seen there rather
    // than inside Execute.
    Step(1116);
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
    // The finished tween is gone from the manager by this frame, matching the manager's rule that
    // removal waits for a tick.
    EXPECT_EQ(tweens.Count(), 0u);
}

// Trace: a runs 1016 to 1116 from 10 to 20, so it reads 15 at 1066. b then takes 1116 to 1216 from
// 30 to 40, reading 35 at 1166.
TEST_F(LayerTagTest, TweensetPlaysTweensOneAfterAnother) {
    Run(std::string(kLayers) +
        "[tweenset][lytween id=a param=left from=10 to=20 time=100][lytween id=b param=top from=30 to=40 time=100]"
        "[/tweenset][stop]");
    // Closing the tweenset leaves no queue open, so later lytween tags are registered on their own
    // again.
    EXPECT_FALSE(tags->IsTweenQueueOpen());
    EXPECT_EQ(Left(Node("a")), 0) << "no jump to from before its turn";
    EXPECT_EQ(Top(Node("b")), 0);
    ASSERT_EQ(Node("a")->GetTweens().size(), 1u);
    // Each layer holds one tween id, and the two ids are the same, because the whole queue is
    // registered once.
    EXPECT_EQ(Node("a")->GetTweens(), Node("b")->GetTweens()) << "both carry the queue's id";
    Step(1016);
    EXPECT_EQ(Left(Node("a")), 10);
    EXPECT_EQ(Top(Node("b")), 0);
    Step(1066);
    EXPECT_EQ(Left(Node("a")), 15);
    Step(1116);
    EXPECT_EQ(Left(Node("a")), 20);
    EXPECT_EQ(Top(Node("b")), 30) << "the second starts in the frame the first ends";
    Step(1166);
    EXPECT_EQ(Top(Node("b")), 35);
    Step(1216);
    EXPECT_EQ(Top(Node("b")), 40);
    // The frame after the last run ends is needed before the manager drops the finished queue.
    Step(1232);
    EXPECT_EQ(tweens.Count(), 0u);
}

// Naming either layer of a queue finishes the whole queue. The running tween of a and the still
// waiting tween of b both jump to their end values.
TEST_F(LayerTagTest, LytweendelOnAQueueFinishesEveryTweenOfIt) {
    Run(std::string(kLayers) +
        "[tweenset][lytween id=a param=left to=20 time=100][lytween id=b param=top to=40 time=100][/tweenset][stop]");
    Step(1016);
    // At this point a is in its run and b has not started, yet deleting by b's id ends both.
    Run("[lytweendel id=b][stop]");
    EXPECT_EQ(Left(Node("a")), 20);
    EXPECT_EQ(Top(Node("b")), 40);
}

// The sync flag inside a tweenset takes effect only once /tweenset is reached. The probe has run
// at 1116, when a ends, while b would still run until 1216.
TEST_F(LayerTagTest, SyncTweenInsideTweensetWaitsOnceTheQueueStarts) {
    Run(std::string(kLayers) +
        "[tweenset][lytween id=a param=left to=20 time=100 sync=1][lytween id=b param=top to=40 time=100]"
        "[/tweenset][probe id=after][stop]");
    EXPECT_EQ(engine->Status(), kStatusOwnWait) << "/tweenset was reached";
    Step(1016);
    Step(1116);
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
}

// Script units are converted. Alpha 0 to 255 maps to 0 to 1, so 127.5 / 255 = 0.5 halfway, and
// xscale 100 to 300 maps to 1 to 3, so 2 at the midpoint. msec= is taken as the duration like
// time=.
TEST_F(LayerTagTest, LytweenConvertsScriptUnitsAndDefaults) {
    Run(std::string(kLayers) +
        "[lytween id=a param=alpha from=0 to=255 time=100][lytween id=b param=xscale from=100 to=300 msec=100]"
        "[lytween id=a param=left to=100 time=100 ease=no_such_ease][lytween id=b param=rotate to=90 time=100 "
        "ease=easein_quad delay=50][stop]");
    Step(1016);
    Step(1066);
    EXPECT_FLOAT_EQ(Node("a")->PeekEditObject()->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(Node("b")->PeekEditObject()->GetXScale(), 2.0f);
    EXPECT_EQ(Left(Node("a")), 50) << "absent from is 0, unknown ease is linear";
    // The delay of 50 holds rotate until 1066, so its run spans 1066 to 1166.
    EXPECT_EQ(Node("b")->PeekEditObject()->GetRotate(), 0) << "still in its delay";
    Step(1116);
    // At 1116 rotate is 50 ms into its 100 ms run, eased from 0 by a change of 90, narrowed to
    // float as the tween writes it.
    EXPECT_FLOAT_EQ(Node("b")->PeekEditObject()->GetRotate(), static_cast<float>(Ease(kEaseInQuad, 50, 0, 90, 100)));
}

// The width param starts no tween. The log for a still holds only its lyc block, so nothing was
// logged for the tween either.
TEST_F(LayerTagTest, LytweenWithAnotherParamDoesNothing) {
    Run(std::string(kLayers) + "[lytween id=a param=width from=1 to=2 time=100][stop]");
    EXPECT_EQ(tweens.Count(), 0u);
    EXPECT_EQ(tags->GetLog().Find("a")->size(), 1u);
}

// Each tween is logged as the state it ends on. A yoyo of 1 ends back on from (5), loop=2 ends on
// to (9), and b's loop=-1 never ends.
TEST_F(LayerTagTest, LoggedEndStateIsTheValueTheTweenEndsOn) {
    Run(std::string(kLayers) + "[lytween id=a param=left from=5 to=50 time=100 yoyo=1]"
                               "[lytween id=a param=top from=1 to=9 time=100 loop=2]"
                               "[lytween id=b param=left from=1 to=9 time=100 loop=-1][stop]");
    const auto* a = tags->GetLog().Find("a");
    ASSERT_TRUE(a);
    // Both end states join one lyprop block of the layer.
    ASSERT_EQ(a->size(), 2u);
    // Entry 0 of a's log is its lyc block; the merged end state follows it.
    EXPECT_EQ((*a)[1].Name(), "lyprop");
    EXPECT_EQ((*a)[1].GetParam("left"), "5") << "one yoyo turn ends on from";
    EXPECT_EQ((*a)[1].GetParam("id"), "a");
    EXPECT_EQ((*a)[1].GetParam("top"), "9");
    const auto* b = tags->GetLog().Find("b");
    EXPECT_EQ(b->back().Name(), "lytween") << "an endless tween is replayed as itself";
}

// With delete=1 the tween is logged as itself and not as an end state. When it ends at 1116 the
// layer and its log entries are removed.
TEST_F(LayerTagTest, DeleteTweenRemovesTheLayerWhenItEnds) {
    Run(std::string(kLayers) + "[lytween id=a param=alpha from=255 to=0 time=100 delete=1][stop]");
    EXPECT_EQ(tags->GetLog().Find("a")->back().Name(), "lytween");
    Step(1016);
    EXPECT_TRUE(Node("a"));
    Step(1116);
    EXPECT_FALSE(Node("a"));
    EXPECT_FALSE(tags->GetLog().Find("a"));
}

// The end handler runs when the 50 ms run ends at 1066. The probe records the layer id and, since
// it is not a sync tween, the script is already stopped.
TEST_F(LayerTagTest, TweenEndRunsItsEventTarget) {
    Run(std::string(kLayers) + "[lytween id=a param=left to=5 time=50 handler=probe][stop]");
    Step(1016);
    EXPECT_TRUE(probes.empty());
    Step(1066);
    EXPECT_EQ(probes, std::vector<std::string>{"a"});
    EXPECT_EQ(engine->Status(), kStatusStopped);
}

// Each run is 100 ms, and the next starts 50 ms after the previous one's end, whatever the
// lateness. The first run ends at 1116, so the next starts at 1166. The second ends at 1266 and
// the third starts at 1316, giving 50 at 1366 and 100 at 1416.
TEST_F(LayerTagTest, LoopingLayerTweenRunsThreeTimes) {
    Run(std::string(kLayers) + "[lytween id=a param=left from=0 to=100 time=100 loop=2 loopdelay=50][stop]");
    const std::pair<std::uint32_t, float> steps[] = {{1016, 0},  {1066, 50}, {1126, 0}, // 10 late: next at 1166
                                                     {1216, 50}, {1266, 0},  {1366, 50}, {1416, 100}};
    for (const auto& [time, left] : steps) {
        Step(time);
        EXPECT_EQ(Left(Node("a")), left) << time;
    }
    // One more frame lets the manager drop the finished tween.
    Step(1432);
    EXPECT_EQ(tweens.Count(), 0u);
}

// id=~ targets the message layer registered under the key used here. Its tweens are kept in a map
// by that key, not on a layer node, and lytweendel id=~ erases the key itself.
TEST_F(LayerTagTest, MessageLayerTweensAreKeptByName) {
    auto message = std::make_shared<CDisplayObject>();
    stage->GetMessageLayers()[""] = {message, false};
    Run("[lytween id=~ param=top from=0 to=10 time=100][stop]");
    EXPECT_EQ(tags->GetMessageLayerTweens()[""].size(), 1u);
    Step(1016);
    Step(1066);
    // At 1066 the tween is 50 ms into its 100 ms run, so top is 0 + 10 * 50 / 100 = 5.
    EXPECT_EQ(message->GetTop(), 5);
    Run("[lytweendel id=~][stop]");
    EXPECT_EQ(message->GetTop(), 10);
    EXPECT_TRUE(tags->GetMessageLayerTweens().empty());
}

// The logged end state of alpha 51 replays as 51 / 255 = 0.2, overriding the lyprop that set alpha
// to 1 in between.
TEST_F(LayerTagTest, LyprpReplayOfATweenEndStateRestoresTheProperty) {
    Run(std::string(kLayers) + "[lytween id=a param=alpha from=0 to=51 time=100][stop]");
    const CScriptBlock end = tags->GetLog().Find("a")->back();
    Run("[lyprop id=a alpha=255][stop]");
    engine->Execute(end, true);
    EXPECT_FLOAT_EQ(Node("a")->PeekEditObject()->GetAlpha(), 0.2f);
}

} // namespace
} // namespace velmora::test
