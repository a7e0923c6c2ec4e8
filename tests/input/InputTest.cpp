// Device-fed input: focus and mouse-outside rules, wheel keys, mouse points, swapped buttons, modifiers, game pad,
// presses that come and go between two updates.
#include "input/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmora {
namespace {

class InputDevices : public ::testing::Test {
protected:
    void Frame() {
        // Each frame advances this fixture's clock, which starts at 0, by 16 ms before updating.
        m_now += 16;
        m_input.Update(m_now);
    }
    CInput m_input;
    std::uint32_t m_now = 0;
};

TEST_F(InputDevices, NoKeyAnswersWithoutFocus) {
    m_input.SetMouse(5, 5, true);
    m_input.SetKeyDown(kKeyEnter, true);
    m_input.SetKeyDown(kKeyLeftButton, true);
    m_input.SetPadConnected(true);
    m_input.SetPadButton(0, true);
    // While focus is lost, keyboard keys, mouse buttons and pad buttons all answer false.
    m_input.SetFocus(false);
    Frame();
    for (const int key : {kKeyEnter, kKeyLeftButton, kKeyPadButtonFirst}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(m_input.IsPush(key));
        EXPECT_FALSE(m_input.IsDown(key));
        EXPECT_FALSE(m_input.IsDownEdge(key));
        EXPECT_FALSE(m_input.IsDecide(key));
    }
    // Regaining focus brings back the edges computed during the unfocused update, without another
    // Update.
    m_input.SetFocus(true);
    EXPECT_TRUE(m_input.IsDownEdge(kKeyEnter));
    EXPECT_TRUE(m_input.IsDownEdge(kKeyLeftButton));
    EXPECT_TRUE(m_input.IsDownEdge(kKeyPadButtonFirst));
}

TEST_F(InputDevices, MouseButtonsOneAndTwoAreSilentOutsideTheClientArea) {
    // The third argument says whether the pointer is inside the client area. Outside it, the left
    // and right buttons are silent, while the middle button and keyboard keys still count.
    m_input.SetMouse(-3, 40, false);
    for (const int key : {kKeyLeftButton, kKeyRightButton, kKeyMiddleButton, kKeyEnter})
        m_input.SetKeyDown(key, true);
    Frame();
    EXPECT_FALSE(m_input.IsDown(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDecide(kKeyRightButton));
    EXPECT_TRUE(m_input.IsDown(kKeyMiddleButton));
    EXPECT_TRUE(m_input.IsDown(kKeyEnter));
    // Moving the pointer back inside restores the left and right buttons at once, with no Frame,
    // and they keep the edge from the last update.
    m_input.SetMouse(3, 40, true);
    EXPECT_TRUE(m_input.IsDown(kKeyLeftButton));
    EXPECT_TRUE(m_input.IsDownEdge(kKeyRightButton));
}

TEST_F(InputDevices, WheelNotchAnswersOnceAndWaitsUntilRead) {
    // Three notches still form one wheel-up key. The notch survives updates until a positive query
    // reads it. IsDecide consumes it on the first call, while a false answer such as IsUpEdge does
    // not.
    m_input.AddWheel(3); // several notches in one frame are still one key
    Frame();
    Frame();                                     // not read yet: the notch survives frame updates
    EXPECT_FALSE(m_input.IsUpEdge(kKeyWheelUp)); // a negative answer does not consume
    EXPECT_TRUE(m_input.IsDecide(kKeyWheelUp));
    EXPECT_FALSE(m_input.IsDecide(kKeyWheelUp));
    EXPECT_FALSE(m_input.IsDown(kKeyWheelUp));

    // A negative amount reports wheel down, which counts as down but never as push. Adding zero
    // clears both wheel keys.
    m_input.AddWheel(-1);
    EXPECT_FALSE(m_input.IsDown(kKeyWheelUp));
    EXPECT_TRUE(m_input.IsDown(kKeyWheelDown));
    EXPECT_FALSE(m_input.IsPush(kKeyWheelDown));
    m_input.AddWheel(0);
    EXPECT_FALSE(m_input.IsDown(kKeyWheelDown));
    EXPECT_FALSE(m_input.IsDown(kKeyWheelUp));
}

TEST_F(InputDevices, MousePointMapsThroughOffsetAndScale) {
    struct Case {
        float scale, offsetX, offsetY;
        int x, y;
        float gameX, gameY;
    };
    // The game point is (client − offset) × scale. For example, with scale 0.5 and offset (80,
    // 10), client (100, 50) gives (20 × 0.5, 40 × 0.5) = (10, 20). The integer point stays in
    // client coordinates.
    const std::vector<Case> cases{
        {1.0f, 0.0f, 0.0f, 100, 50, 100.0f, 50.0f},
        {0.5f, 0.0f, 0.0f, 100, 50, 50.0f, 25.0f}, // window twice the logical size
        {2.0f, 0.0f, 0.0f, 100, 50, 200.0f, 100.0f},
        {1.0f, 80.0f, 0.0f, 100, 50, 20.0f, 50.0f}, // pillar-boxed
        {0.5f, 80.0f, 10.0f, 100, 50, 10.0f, 20.0f},
        {1.0f, 80.0f, 0.0f, 40, 50, -40.0f, 50.0f}, // over the side bar
    };
    for (const Case& c : cases) {
        m_input.SetScale(c.scale);
        m_input.SetOffset(c.offsetX, c.offsetY);
        m_input.SetMouse(c.x, c.y, true);
        Frame();
        const TInputPoint<float> game = m_input.GetMousePoint();
        EXPECT_FLOAT_EQ(game.x, c.gameX);
        EXPECT_FLOAT_EQ(game.y, c.gameY);
        EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{c.x, c.y}));
    }
}

// The pointer is sampled by Update. A SetMouse call between updates changes neither the point nor
// the rectangle test until the next Frame.
TEST_F(InputDevices, MouseIsReadOncePerFrame) {
    m_input.SetMouse(10, 20, true);
    Frame();
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{10, 20}));
    m_input.SetMouse(30, 40, true);
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{10, 20}));
    // The sampled point (10, 20) counts as inside this rectangle, while (30, 40) after the next
    // frame does not.
    EXPECT_TRUE(m_input.IsMouseInRect({5.0f, 15.0f, 10.0f, 20.0f})); // edges included
    Frame();
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{30, 40}));
    EXPECT_FALSE(m_input.IsMouseInRect({5.0f, 15.0f, 10.0f, 20.0f}));
}

TEST_F(InputDevices, MousePointIsMinusOneWithoutFocus) {
    m_input.SetMouse(10, 20, true);
    m_input.SetFocus(false);
    Frame();
    // Without focus, both forms of the mouse point read as −1 and the pointer is not in the client
    // area.
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{-1, -1}));
    EXPECT_FLOAT_EQ(m_input.GetMousePoint().x, -1.0f);
    EXPECT_FALSE(m_input.IsMouseInClient());
}

TEST_F(InputDevices, InjectedMousePointStaysUntilTheMouseMoves) {
    m_input.SetClientSize(800, 600);
    m_input.SetScale(0.5f);
    // SetMousePoint takes a client point and converts it at once: 200 × 0.5 = 100. The point then
    // persists through a Frame, with no device movement.
    m_input.SetMousePoint({200, 100});
    EXPECT_FLOAT_EQ(m_input.GetMousePoint().x, 100.0f);
    Frame();
    EXPECT_EQ(m_input.GetMousePointInt(), (TInputPoint<int>{200, 100}));
    EXPECT_TRUE(m_input.IsMouseInClient());
    m_input.SetMousePoint({-1, -1});
    EXPECT_FALSE(m_input.IsMouseInClient());
    // The client area is 800 wide, so x = 800 is already outside, as is (−1, −1).
    m_input.SetMousePoint({800, 10});
    EXPECT_FALSE(m_input.IsMouseInClient());
}

TEST_F(InputDevices, SwappedButtonsKeepKeyOneThePrimaryButton) {
    m_input.SetMouse(1, 1, true);
    // With swapped buttons, the physical right button is reported as kKeyLeftButton, and
    // kKeyRightButton stays up.
    m_input.SetButtonsSwapped(true);
    m_input.SetKeyDown(kKeyRightButton, true); // the physical right button is primary
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyLeftButton));
    EXPECT_FALSE(m_input.IsDown(kKeyRightButton));
}

TEST_F(InputDevices, GenericModifierFollowsEitherSide) {
    m_input.SetKeyDown(kKeyLeftShift, true);
    Frame();
    EXPECT_TRUE(m_input.IsDownEdge(kKeyShift));
    // Switching from left Shift to right Shift within one frame keeps generic Shift down.
    // Releasing both sides gives the generic key an up edge, and Alt and Control follow either
    // side in the same way.
    m_input.SetKeyDown(kKeyRightShift, true);
    m_input.SetKeyDown(kKeyLeftShift, false);
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyShift));
    m_input.SetKeyDown(kKeyRightShift, false);
    m_input.SetKeyDown(kKeyRightAlt, true);
    m_input.SetKeyDown(kKeyLeftControl, true);
    Frame();
    EXPECT_TRUE(m_input.IsUpEdge(kKeyShift));
    EXPECT_TRUE(m_input.IsDown(kKeyAlt));
    EXPECT_TRUE(m_input.IsDown(kKeyControl));
}

TEST_F(InputDevices, PadAxesCrossTheirThresholdAtFiveHundred) {
    struct Case {
        int axis, value, key; // key expected down, 0 for none of the axis's two keys
    };
    // An axis value of magnitude 500 or more presses one of that axis's two keys, while 499
    // presses neither. The inner loop checks that no other axis key is down. Resetting the axis to
    // 0 after each case releases the key before the next case.
    const std::vector<Case> cases{
        {0, -500, 288}, {0, -499, 0},  {0, 500, 290},  {0, 499, 0},   {1, -1000, 289}, {1, 1000, 291},
        {2, -700, 292}, {2, 700, 293}, {3, -600, 294}, {3, 600, 296}, {4, -600, 295},  {4, 600, 297},
        {5, -600, 298}, {5, 600, 299}, {6, -500, 300}, {6, 500, 301}, {7, -500, 302},  {7, 500, 303},
    };
    m_input.SetPadConnected(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " value " << c.value);
        m_input.SetPadAxis(c.axis, c.value);
        Frame();
        for (int key = kKeyPadAxisFirst; key < kKeyPadHatFirst; ++key)
            EXPECT_EQ(m_input.IsDown(key), key == c.key) << key;
        m_input.SetPadAxis(c.axis, 0);
        Frame();
    }
}

TEST_F(InputDevices, PadHatAnglesMapToOneDirectionEach) {
    struct Case {
        int angle, direction; // 0 left, 1 up, 2 right, 3 down, -1 none
    };
    // Each direction covers a sector 9000 wide: up covers 31500 through 4499, right 4500–13499,
    // down 13500–22499 and left 22500–31499. The centred value presses none of them.
    const std::vector<Case> cases{
        {0, 1},     {4499, 1},  {4500, 2},  {9000, 2},  {13499, 2}, {13500, 3}, {18000, 3},
        {22499, 3}, {22500, 0}, {27000, 0}, {31499, 0}, {31500, 1}, {35999, 1}, {CInput::kHatCentred, -1},
    };
    m_input.SetPadConnected(true);
    for (const int hat : {0, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "hat " << hat << " angle " << c.angle);
            m_input.SetPadHat(hat, c.angle);
            Frame();
            for (int direction = 0; direction < 4; ++direction)
                EXPECT_EQ(m_input.IsDown(kKeyPadHatFirst + hat * 4 + direction), direction == c.direction);
        }
        m_input.SetPadHat(hat, CInput::kHatCentred);
    }
}

TEST_F(InputDevices, PadButtonsFollowTheStateMachineAndStayUpWithoutPad) {
    // While no pad is connected, the button press is not reported. The test sets the button again
    // after connecting.
    m_input.SetPadButton(5, true);
    Frame();
    EXPECT_FALSE(m_input.IsDown(kKeyPadButtonFirst + 5)); // no pad connected
    m_input.SetPadConnected(true);
    m_input.SetPadButton(5, true);
    Frame();
    EXPECT_TRUE(m_input.IsDecide(kKeyPadButtonFirst + 5));
    Frame();
    EXPECT_TRUE(m_input.IsDown(kKeyPadButtonFirst + 5));
    EXPECT_FALSE(m_input.IsDecide(kKeyPadButtonFirst + 5));
    // Unplugging the pad while a button is held gives that button an up edge on the next update.
    m_input.SetPadConnected(false); // unplugged while held: released like a key
    Frame();
    EXPECT_TRUE(m_input.IsUpEdge(kKeyPadButtonFirst + 5));
}

// A quick tap (touchpad, xdotool) delivers press and release before the next update; the state machine must still
// see the press in that update and the release in the one after.
TEST_F(InputDevices, PressAndReleaseBetweenTwoUpdatesAreAPressThenARelease) {
    struct Case {
        const char* name;
        int key;                          // the key that is read
        std::function<void(bool)> device; // reports the press (true) or release (false)
    };
    const std::vector<Case> cases{
        {"keyboard key", kKeyEnter, [&](bool down) { m_input.SetKeyDown(kKeyEnter, down); }},
        {"mouse button", kKeyLeftButton, [&](bool down) { m_input.SetKeyDown(kKeyLeftButton, down); }},
        {"generic modifier", kKeyShift, [&](bool down) { m_input.SetKeyDown(kKeyRightShift, down); }},
        {"pad button", kKeyPadButtonFirst + 3, [&](bool down) { m_input.SetPadButton(3, down); }},
    };
    m_input.SetMouse(10, 10, true);
    m_input.SetPadConnected(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both press and release arrive before one Update. The press is latched so that the first
        // update reports a down edge and decide, the second reports the release, and the third
        // reports neither.
        c.device(true);
        c.device(false);
        Frame();
        EXPECT_TRUE(m_input.IsDownEdge(c.key));
        EXPECT_TRUE(m_input.IsDecide(c.key));
        Frame();
        EXPECT_TRUE(m_input.IsUpEdge(c.key));
        EXPECT_FALSE(m_input.IsDown(c.key));
        Frame();
        EXPECT_FALSE(m_input.IsUpEdge(c.key));
        EXPECT_FALSE(m_input.IsDecide(c.key));
    }
}

TEST_F(InputDevices, ALatchedPressIsForgottenByReset) {
    m_input.SetKeyDown(kKeyEnter, true);
    m_input.SetKeyDown(kKeyEnter, false);
    // Reset also drops a latched press, so the next update shows neither a press nor a release.
    m_input.Reset();
    Frame();
    EXPECT_FALSE(m_input.IsDown(kKeyEnter));
    EXPECT_FALSE(m_input.IsUpEdge(kKeyEnter));
}

} // namespace
} // namespace velmora
