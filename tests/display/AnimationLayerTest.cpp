// Animation layers against a fixed clock: frame choice, end entries, loop counts, replacement, size, clone.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "display/AnimationLayer.h"

namespace velmora {
namespace {

// The fixture's layer reads time only through this lambda, so each test moves `now` to pick
// frames. The layer starts at 5000, frame0 is 10×20 and frame100 is 30×40, which the size and
// bounds tests rely on.
struct AnimationLayerFixture : ::testing::Test {
    std::uint32_t now = 5000;
    std::shared_ptr<CAnimationLayer> anim = std::make_shared<CAnimationLayer>([this] { return now; });
    std::shared_ptr<CImageLayer> frame0 = test::MakeImageLayer(10, 20);
    std::shared_ptr<CImageLayer> frame100 = test::MakeImageLayer(30, 40);

    // The key shown at start time + elapsed.
    std::uint32_t KeyAt(std::uint32_t elapsed) {
        // Elapsed time is relative to 5000, the clock value when the fixture built the layer, so
        // KeyAt(150) sets the clock to 5150.
        now = 5000 + elapsed;
        // UpdateFrame has to run before GetCurrentKey; moving the clock alone does not change the
        // reported key.
        anim->UpdateFrame();
        return anim->GetCurrentKey();
    }
};

// The end entry at 200 gives the sequence a length of 200. A loop count of 1 plays it a second
// time: elapsed 250 is 50 into the second pass and shows key 0. From 400 on, both passes are over
// and the last real frame, key 100, stays.
TEST_F(AnimationLayerFixture, LoopOfOneShowsTheSequenceTwiceThenKeepsTheLastFrame) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    // A null layer is not shown as a frame; it only marks where the sequence ends.
    anim->AddFrame(200, nullptr);
    anim->SetLoop(1);
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {
        {0, 0}, {99, 0}, {100, 100}, {199, 100}, {200, 0}, {299, 0}, {300, 100}, {399, 100}, {400, 100}, {1000, 100}};
    for (const auto& [elapsed, key] : expected)
        EXPECT_EQ(KeyAt(elapsed), key) << elapsed;
    // Each finished repetition takes one off the loop count, so it ends at 0.
    EXPECT_EQ(anim->GetLoop(), 0);
}

// With no SetLoop call the count is -1, and the sequence repeats without limit. Elapsed 250
// becomes 50 (key 0) and 310 becomes 110 (key 100).
TEST_F(AnimationLayerFixture, RepeatsForeverByDefaultCarryingTimeBeyondTheEnd) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->AddFrame(200, nullptr);
    EXPECT_EQ(anim->GetLoop(), -1);
    EXPECT_EQ(KeyAt(250), 0u);
    EXPECT_EQ(KeyAt(310), 100u);
    // Many repetitions passed in one call land where frame by frame would have.
    EXPECT_EQ(KeyAt(200 * 1000000 + 150), 100u);
    EXPECT_EQ(anim->GetStartTime(), 5000u + 200 * 1000000);
}

// Loop 3 gives four passes: 0–199, 200–399, 400–599 and 600–799.
TEST_F(AnimationLayerFixture, OneLongPauseCountsEveryPassedRepetition) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->AddFrame(200, nullptr);
    anim->SetLoop(3);
    // At 450 the first two passes are done, so the count drops from 3 to 1, and 450 is 50 into the
    // third pass.
    EXPECT_EQ(KeyAt(450), 0u); // two repetitions passed
    EXPECT_EQ(anim->GetLoop(), 1);
    EXPECT_EQ(KeyAt(5000), 100u); // the last repetition, then the last frame stays
    EXPECT_EQ(anim->GetLoop(), 0);
    // The start time stops at 600, the start of the final pass, and does not move forward after
    // the sequence ends.
    EXPECT_EQ(anim->GetStartTime(), 5000u + 600);
}

// Loop 0 plays the sequence once. Elapsed 250 is past the end at 200, so the last frame, key 100,
// stays.
TEST_F(AnimationLayerFixture, LoopZeroPlaysOnce) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->AddFrame(200, nullptr);
    anim->SetLoop(0);
    EXPECT_EQ(KeyAt(250), 100u);
}

// Without an end entry the sequence never wraps, and from 100 on the frame at key 100 stays.
TEST_F(AnimationLayerFixture, WithoutEndTheLastFrameStays) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    EXPECT_EQ(KeyAt(50), 0u);
    EXPECT_EQ(KeyAt(100000), 100u);
    EXPECT_EQ(anim->GetCurrentFrame(), frame100);
}

// Frames are kept by time, one per key. Adding a frame at a time already used replaces the old
// frame, and time 0 replaces the frame given to Init.
TEST_F(AnimationLayerFixture, SecondFrameAtTheSameTimeReplacesTheFirst) {
    auto other = test::MakeImageLayer(7, 7);
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->AddFrame(100, other);
    anim->AddFrame(0, other);
    EXPECT_EQ(anim->GetFrames().size(), 2u);
    EXPECT_EQ(anim->GetCurrentFrame(), other) << "time 0 replaces the first frame";
    EXPECT_EQ(anim->GetFrames().at(100), other);
}

// An end entry at time 0 gives the sequence no length, so time can never be carried past its end.
// The update must still finish and pick a frame.
TEST_F(AnimationLayerFixture, EndAtTimeZeroDoesNotHang) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->AddFrame(0, nullptr);
    EXPECT_EQ(KeyAt(150), 100u);
    // Calling Init again starts the layer over. The same end time is then added twice, and only
    // frame0 can ever show.
    anim->Init(frame0);
    anim->AddFrame(50, nullptr);
    anim->AddFrame(50, nullptr);
    EXPECT_EQ(KeyAt(5000 + 1000), 0u);
}

// With no frames the size is 0. Otherwise the size is that of the frame currently shown.
TEST_F(AnimationLayerFixture, SizeIsTheCurrentFrames) {
    EXPECT_EQ(anim->GetWidth(), 0);
    EXPECT_EQ(anim->GetHeight(), 0);
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    EXPECT_EQ(anim->GetWidth(), 10);
    EXPECT_EQ(anim->GetHeight(), 20);
    KeyAt(120);
    EXPECT_EQ(anim->GetWidth(), 30);
    EXPECT_EQ(anim->GetHeight(), 40);
    // GetRight is the inclusive right edge: left 0 + width 30 − 1 = 29.
    EXPECT_EQ(anim->GetRight(), 29);
}

// Staying on the same frame must leave the appearance bit clear. It is set only when the shown
// frame changes.
TEST_F(AnimationLayerFixture, FrameChangesMarkTheAppearanceDirty) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->ClearDirtyFlags(kDirtyAppearance);
    KeyAt(50);
    EXPECT_EQ(anim->GetDirtyFlags() & kDirtyAppearance, 0);
    KeyAt(150);
    EXPECT_NE(anim->GetDirtyFlags() & kDirtyAppearance, 0);
}

// Draw picks the frame from the clock itself: 5150 is 150 after the start, so key 100 is shown
// without an UpdateFrame call.
TEST_F(AnimationLayerFixture, DrawPicksTheFrameForTheClock) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    now = 5150;
    anim->Draw(CMatrix2D(), 1.0f);
    EXPECT_EQ(anim->GetCurrentKey(), 100u);
}

// Clone(true) carries over the clock state (start time, current key, loop count) and base
// properties such as left. The frame map compares equal, so it refers to the same frame layers.
TEST_F(AnimationLayerFixture, CloneWithStateSharesFramesAndKeepsTheClockState) {
    anim->Init(frame0);
    anim->AddFrame(100, frame100);
    anim->SetLoop(4);
    anim->SetLeft(12);
    KeyAt(130);
    // Clone returns a base-class pointer, so this cast checks that the copy really is an animation
    // layer.
    auto copy = std::dynamic_pointer_cast<CAnimationLayer>(anim->Clone(true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetFrames(), anim->GetFrames());
    EXPECT_EQ(copy->GetStartTime(), anim->GetStartTime());
    EXPECT_EQ(copy->GetCurrentKey(), 100u);
    EXPECT_EQ(copy->GetLoop(), 4);
    EXPECT_EQ(copy->GetLeft(), 12);
    // Clone(false) copies no frames.
    auto empty = std::dynamic_pointer_cast<CAnimationLayer>(anim->Clone(false));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetFrames().empty());
}

// Bounds add the frame's own offset to the layer's. Left is 100 + 5 = 105 and top is 0 + 6 = 6.
// The edges are inclusive: right is 105 + 10 − 1 = 114 and bottom is 6 + 20 − 1 = 25.
TEST_F(AnimationLayerFixture, BoundsIncludeTheFramesOwnPlacement) {
    frame0->SetLeft(5);
    frame0->SetTop(6);
    anim->Init(frame0);
    anim->SetLeft(100);
    TRect<float> bounds;
    anim->UnionBounds(bounds, CMatrix2D(), false);
    EXPECT_EQ(bounds.GetLeft(), 105);
    EXPECT_EQ(bounds.GetTop(), 6);
    EXPECT_EQ(bounds.GetRight(), 114);
    EXPECT_EQ(bounds.GetBottom(), 25);
}

} // namespace
} // namespace velmora
