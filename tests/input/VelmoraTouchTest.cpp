// Gestures as the engine sees them: injected keys and mouse points, frame by frame.
#include "input/VelmoraTouch.h"
#include "input/VelmoraInput.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Wires a CVelmoraTouch to a CVelmoraInput with an 800 by 600 client, and steps both with one
// shared clock.
class TouchKeys : public ::testing::Test {
protected:
    // m_input is declared before m_touch, so it is built first and the reference handed to m_touch
    // refers to a constructed object.
    TouchKeys() : m_touch(m_input) { m_input.SetClientSize(800, 600); }
    // One engine frame: the touch object's long-press check, then the input update.
    void Frame(std::uint32_t milliseconds = 16) {
        // The clock advances before either update, so both updates of a frame see the same new
        // time.
        m_now += milliseconds;
        m_touch.Update(m_now);
        m_input.Update(m_now);
    }
    CVelmoraInput m_input;
    CVelmoraTouch m_touch;
    std::uint32_t m_now = 5000;
};

// A tap presses key one on the next frame and decides it only on the frame of release, while the
// mouse point follows the finger at once, before any frame.
TEST_F(TouchKeys, TapIsKeyOneDecidedOnRelease) {
    m_touch.OnTouchDown(1, {200, 150}, m_now);
    Frame();
    EXPECT_TRUE(m_input.IsDownEdge(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton));
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{200, 150}));
    m_touch.OnTouchMove(1, {210, 150}, m_now);
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{210, 150}));
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton));
    // The up edge and the decide arrive together on the frame after release and are gone one frame
    // later.
    m_touch.OnTouchUp(1, {0, 0}, m_now);
    Frame();
    EXPECT_TRUE(m_input.IsUpEdge(kKeyLeftButton));
    EXPECT_TRUE(m_input.IsDecide(kKeyLeftButton));
    Frame();
    EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
}

// 400 ms between fingers is inside the 500 ms window, so the press turns into the two-finger key:
// key one is dropped and the mouse point becomes -1, -1.
TEST_F(TouchKeys, SecondFingerWithin500MillisecondsMakesTwoFingerKey) {
    m_touch.OnTouchDown(1, {100, 100}, m_now);
    Frame(400);
    m_touch.OnTouchDown(2, {300, 100}, m_now);
    Frame();
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyTwoFingers));
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{-1, -1}));
    m_touch.OnTouchUp(1, {0, 0}, m_now);
    m_touch.OnTouchUp(2, {0, 0}, m_now);
    Frame();
    // Lifting both fingers decides the two-finger key on the next frame.
    EXPECT_TRUE(m_input.IsDecide(kKeyTwoFingers));
    EXPECT_FALSE(m_input.IsUpEdge(kKeyLeftButton)); // the cancelled press gives no click
}

// 600 ms is past the window, so key one stays held and no two-finger key appears.
TEST_F(TouchKeys, SecondFingerAfter600MillisecondsChangesNothing) {
    m_touch.OnTouchDown(1, {100, 100}, m_now);
    Frame(600);
    m_touch.OnTouchDown(2, {300, 100}, m_now);
    Frame();
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDown(kKeyTwoFingers));
}

// Three fingers within 20 ms give only the three-finger key, neither the two-finger key nor key
// one.
TEST_F(TouchKeys, ThreeFingersHoldKey140) {
    m_touch.OnTouchDown(1, {100, 100}, m_now);
    m_touch.OnTouchDown(2, {200, 100}, m_now + 10);
    m_touch.OnTouchDown(3, {300, 100}, m_now + 20);
    Frame();
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyThreeFingers));
    EXPECT_FALSE(m_input.IsDown(kKeyTwoFingers));
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
}

// Touched at 5000 and released at 5300 after a 41-pixel move to the right, the finger makes a
// flick right, and key one is cancelled with no up edge and no decide.
TEST_F(TouchKeys, FlickClicksItsKeyAndCancelsKeyOneWithoutUpEdge) {
    m_touch.OnTouchDown(1, {100, 100}, m_now);
    Frame();
    m_touch.OnTouchMove(1, {120, 100}, m_now);
    Frame();
    m_touch.OnTouchMove(1, {141, 100}, m_now);
    Frame(268); // released 300 ms after touching
    m_touch.OnTouchUp(1, {0, 0}, m_now);
    bool keyOneDecided = false;
    bool flickDecided = false;
    // Four frames are scanned because the test pins no single frame for the flick's decide.
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
        keyOneDecided |= m_input.IsDecide(kKeyLeftButton) || m_input.IsUpEdge(kKeyLeftButton);
        flickDecided |= m_input.IsDecide(kKeyFlickRight);
    }
    EXPECT_TRUE(flickDecided);
    EXPECT_FALSE(keyOneDecided);
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
}

// 80 frames of 16 ms hold the finger for 1280 ms. The long press is decided during the hold, and
// key one gives no decide or up edge, even after release.
TEST_F(TouchKeys, LongPressClicksKey143) {
    m_touch.SetLongPressEnabled(true);
    m_touch.OnTouchDown(1, {100, 100}, m_now);
    bool longPress = false;
    bool keyOneDecided = false;
    for (int frame = 0; frame < 80; ++frame) {
        Frame();
        longPress |= m_input.IsDecide(kKeyLongPress);
        keyOneDecided |= m_input.IsDecide(kKeyLeftButton);
    }
    m_touch.OnTouchUp(1, {0, 0}, m_now);
    Frame();
    Frame();
    keyOneDecided |= m_input.IsDecide(kKeyLeftButton) || m_input.IsUpEdge(kKeyLeftButton);
    EXPECT_TRUE(longPress);
    EXPECT_FALSE(keyOneDecided);
}

TEST_F(TouchKeys, DisabledTouchReachesNoKey) {
    m_touch.SetDisabled(true);
    m_touch.OnTouchDown(1, {100, 100}, m_now);
    Frame();
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
    m_touch.OnTouchUp(1, {0, 0}, m_now);
    Frame();
    EXPECT_FALSE(m_input.IsDecide(kKeyLeftButton));
}

TEST(MultiTouch, NormalisedFingersBecomeClientPixels) {
    CInputBase input;
    CVelmoraTouch touch(input);
    touch.SetClientSize(800, 600);
    EXPECT_FALSE(touch.IsAvailable());
    EXPECT_EQ(touch.ToClient(0.0f, 0.0f), (TInputPoint<int>{0, 0}));
    EXPECT_EQ(touch.ToClient(0.5f, 0.25f), (TInputPoint<int>{400, 150}));
    EXPECT_EQ(touch.ToClient(0.9999f, 0.9999f), (TInputPoint<int>{799, 599}));
    EXPECT_EQ(touch.ToClient(-0.01f, 0.5f).x, -8);
    // An id above 32 bits must be tracked as one finger through down, move and up, and 0.75 by 800
    // moves it to 600.
    const std::int64_t bigId = (std::int64_t{1} << 40) + 7;
    touch.OnFingerDown(bigId, 0.5f, 0.5f, 100);
    EXPECT_EQ(touch.GetTouchCount(), 1);
    EXPECT_EQ(touch.GetTouchPoint(), (TInputPoint<int>{400, 300}));
    touch.OnFingerMove(bigId, 0.75f, 0.5f, 110);
    EXPECT_EQ(touch.GetTouchPoint(), (TInputPoint<int>{600, 300}));
    touch.OnFingerUp(bigId, 0.75f, 0.5f, 120);
    EXPECT_EQ(touch.GetTouchCount(), 0);
}

} // namespace
} // namespace velmora
