// The five-state key machine, the repeat delay and the injection queues.
#include "input/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Each simulated frame advances the clock by 16 ms.
constexpr std::uint32_t kFrame = 16;

class InputFrames : public ::testing::Test {
protected:
    // The clock is advanced before Update, so key changes made before Frame are applied by that
    // update at the new time.
    void Frame() {
        m_now += kFrame;
        m_input.Update(m_now);
    }
    CInput m_input;
    std::uint32_t m_now = 1000;
};

TEST_F(InputFrames, PhysicalKeyWalksTheFiveStates) {
    struct Step {
        bool down;
        int state;
        bool push, isDown, downEdge, upEdge;
    };
    // For a physical key, decide matches the down edge, and push is true only on the Pressed
    // frame. A press right after Released goes straight to Pressed without passing through Up.
    const std::vector<Step> steps{
        {false, kStateUp, false, false, false, false},      {true, kStatePressed, true, true, true, false},
        {true, kStateHeld, false, true, false, false},      {true, kStateHeld, false, true, false, false},
        {false, kStateReleased, false, false, false, true}, {false, kStateUp, false, false, false, false},
        {true, kStatePressed, true, true, true, false},     {false, kStateReleased, false, false, false, true},
        {true, kStatePressed, true, true, true, false}, // pressed again straight after the release frame
    };
    int frame = 0;
    for (const Step& step : steps) {
        m_input.SetKeyDown(kKeyEnter, step.down);
        Frame();
        SCOPED_TRACE(frame++);
        EXPECT_EQ(m_input.GetState(kKeyEnter), step.state);
        EXPECT_EQ(m_input.IsPush(kKeyEnter), step.push);
        EXPECT_EQ(m_input.IsDown(kKeyEnter), step.isDown);
        EXPECT_EQ(m_input.IsDownEdge(kKeyEnter), step.downEdge);
        EXPECT_EQ(m_input.IsUpEdge(kKeyEnter), step.upEdge);
        EXPECT_EQ(m_input.IsDecide(kKeyEnter), step.downEdge);
    }
}

TEST_F(InputFrames, KeyHeld600MillisecondsRepeatsAfterTheDelay) {
    m_input.SetKeyDown(kKeySpace, true);
    Frame();
    // The clock starts at 1000, so the press lands at 1016 and `pressed` holds that update's time.
    const std::uint32_t pressed = m_now;
    EXPECT_TRUE(m_input.IsPush(kKeySpace));
    // The loop runs frames while elapsed time is at most 600, that is at 32, 48, …, 592 ms. The
    // first 31 frames report Held with no push; from elapsed 512, the first value above 500, the
    // key reports Repeat and push.
    while (m_now + kFrame <= pressed + 600) {
        Frame();
        const bool afterDelay = m_now - pressed > 500;
        SCOPED_TRACE(m_now - pressed);
        EXPECT_EQ(m_input.IsPush(kKeySpace), afterDelay);
        EXPECT_EQ(m_input.GetState(kKeySpace), afterDelay ? kStateRepeat : kStateHeld);
        EXPECT_FALSE(m_input.IsDownEdge(kKeySpace));
    }
    m_input.SetKeyDown(kKeySpace, false);
    Frame();
    EXPECT_FALSE(m_input.IsPush(kKeySpace));
    EXPECT_TRUE(m_input.IsUpEdge(kKeySpace));
}

TEST_F(InputFrames, RepeatStartsOnlyPastTheDelay) {
    // With a delay of 100, an elapsed time of exactly 100 (at 1100) is still Held. Repeat starts
    // only when the elapsed time is strictly greater, at 1101.
    m_input.SetRepeatDelay(100);
    m_input.SetKeyDown(kKeyA, true);
    m_input.Update(1000);
    for (const std::uint32_t t : {1050u, 1100u}) {
        m_input.Update(t);
        EXPECT_EQ(m_input.GetState(kKeyA), kStateHeld) << t;
    }
    m_input.Update(1101);
    EXPECT_EQ(m_input.GetState(kKeyA), kStateRepeat);
    EXPECT_TRUE(m_input.IsPush(kKeyA));
}

TEST_F(InputFrames, InjectedClickDecidesOnItsReleaseFrame) {
    // ClickKey queues a press and then a release. Unlike a physical key, the injected click
    // decides on its release frame, not on its press frame. The third frame returns it to Up.
    m_input.ClickKey(kKeyFlickRight);
    Frame();
    EXPECT_TRUE(m_input.IsDownEdge(kKeyFlickRight));
    EXPECT_FALSE(m_input.IsDecide(kKeyFlickRight));
    Frame();
    EXPECT_TRUE(m_input.IsUpEdge(kKeyFlickRight));
    EXPECT_TRUE(m_input.IsDecide(kKeyFlickRight));
    Frame();
    EXPECT_EQ(m_input.GetState(kKeyFlickRight), kStateUp);
    EXPECT_FALSE(m_input.IsDecide(kKeyFlickRight));
}

TEST_F(InputFrames, InjectedHoldIgnoresTheDeviceUntilReleased) {
    // The mouse is put inside the client area because mouse buttons are silent outside it. While
    // the injection holds the key, the device's down state is not read: 40 frames (640 ms) pass
    // without reaching Repeat.
    m_input.SetKey(kKeyLeftButton, true);
    m_input.SetKeyDown(kKeyLeftButton, true); // read from the device, this would start repeating
    m_input.SetMouse(10, 10, true);
    Frame();
    EXPECT_TRUE(m_input.IsDownEdge(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton)); // the queue still holds the held state
    for (int i = 0; i < 40; ++i) {
        Frame();
        EXPECT_EQ(m_input.GetState(kKeyLeftButton), kStateHeld); // no repeat, no device read
        EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton));
    }
    m_input.SetKey(kKeyLeftButton, false);
    Frame();
    EXPECT_TRUE(m_input.IsUpEdge(kKeyLeftButton));
    EXPECT_TRUE(m_input.IsDecide(kKeyLeftButton));
    // After the injected release, the device still reports the button down. Releasing the device
    // as well leaves the key up and no longer held by injection.
    m_input.SetKeyDown(kKeyLeftButton, false);
    Frame();
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsHeldByInjection(kKeyLeftButton));
}

TEST_F(InputFrames, ResetKeyCancelsAnInjectedPressWithoutUpEdge) {
    m_input.SetKey(kKeyLeftButton, true);
    m_input.SetMouse(10, 10, true);
    Frame();
    Frame();
    // ResetKey drops the injected hold. The key returns straight to Up, with no up edge and no
    // decide.
    m_input.ResetKey(kKeyLeftButton);
    Frame();
    EXPECT_EQ(m_input.GetState(kKeyLeftButton), kStateUp);
    EXPECT_FALSE(m_input.IsUpEdge(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton));
}

TEST_F(InputFrames, InjectionIgnoresPadKeysAndOutOfRangeKeysAnswerFalse) {
    // Injection into pad keys is ignored. Key ids outside the table, such as -1, 320 and 100000,
    // answer false to every query.
    m_input.ClickKey(kKeyPadButtonFirst);
    m_input.SetKey(300, true);
    m_input.ResetKey(-1);
    Frame();
    EXPECT_FALSE(m_input.IsDown(kKeyPadButtonFirst));
    EXPECT_FALSE(m_input.IsDown(300));
    for (const int key : {-1, 320, 100000}) {
        EXPECT_FALSE(m_input.IsPush(key));
        EXPECT_FALSE(m_input.IsDown(key));
        EXPECT_FALSE(m_input.IsDownEdge(key));
        EXPECT_FALSE(m_input.IsUpEdge(key));
        EXPECT_FALSE(m_input.IsDecide(key));
    }
}

TEST_F(InputFrames, ResetClearsStatesAndInjection) {
    m_input.SetKeyDown(kKeyEnter, true);
    m_input.SetKey(kKeyTwoFingers, true);
    Frame();
    // Reset takes effect at once, with no Frame needed, and clears both key states and injection
    // queues.
    m_input.Reset();
    EXPECT_FALSE(m_input.IsDown(kKeyEnter));
    EXPECT_FALSE(m_input.IsDown(kKeyTwoFingers));
    EXPECT_FALSE(m_input.HasInjectedStates(kKeyTwoFingers));
    EXPECT_FALSE(m_input.IsHeldByInjection(kKeyTwoFingers));
}

TEST_F(InputFrames, SettledOnlyOnceEveryKeyIsUpAndNoInjectionWaits) {
    EXPECT_TRUE(m_input.IsSettled());
    m_input.SetKeyDown(kKeyEnter, true);
    Frame();
    EXPECT_FALSE(m_input.IsSettled()); // pressed
    Frame();
    EXPECT_FALSE(m_input.IsSettled()); // held
    m_input.SetKeyDown(kKeyEnter, false);
    Frame();
    // On the Released frame, input is not yet settled. It becomes settled only on the next frame,
    // when the key is Up.
    EXPECT_FALSE(m_input.IsSettled()); // released: the frame after still sees it
    Frame();
    EXPECT_TRUE(m_input.IsSettled());

    m_input.ClickKey(kKeyFlickRight);
    // A queued click makes input unsettled at once, before any update plays it. Four frames are
    // enough for it to press, release and return to Up.
    EXPECT_FALSE(m_input.IsSettled()); // the injected click has not been played yet
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(m_input.IsSettled());
}

TEST(InputBase, FirstObjectIsTheProcessWideInput) {
    // The first CInputBase constructed becomes the process-wide instance, and constructing a
    // second does not replace it. Once both are destroyed, Instance returns null again.
    EXPECT_EQ(CInputBase::Instance(), nullptr);
    {
        CInputBase first;
        CInputBase second;
        EXPECT_EQ(CInputBase::Instance(), &first);
    }
    EXPECT_EQ(CInputBase::Instance(), nullptr);
}

} // namespace
} // namespace velmora
