// The engine's input service inside a running engine: long press into auto mode, the stage's mouse mapping, the
// mouse tag and automatic clicks as seen by image layers.
#include "app/EngineInput.h"
#include "app/PlatformInputFeed.h"
#include "app/WindowEngineHost.h"
#include "display/LayerInput.h"
#include "file/CharCode.h"
#include "input/InputTags.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

namespace {

class EngineInputTest : public ::testing::Test {
protected:
    // m_engine is declared before m_input, so it is fully built when m_input's initializer takes a
    // reference to it. Engine tags are registered first, then the input tags, which are bound to
    // this fixture's input service.
    EngineInputTest() {
        RegisterEngineTags(m_engine);
        RegisterInputTags(m_engine.TagContext(), m_input);
    }

    // Parses the text as UTF-8 and stores it under "t.iet". It then jumps there, where a false
    // result means success, and marks the engine running so the next Step executes the script.
    void Load(const char* text) {
        m_engine.Scripts().Store("t.iet",
                                 std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8)));
        ASSERT_FALSE(m_engine.Jump("t.iet", ""));
        m_engine.SetStatus(kStatusRunning);
    }
    // One frame at 60 per second.
    void Frame() {
        // Integer milliseconds from 1. For example, frame 0 gives 1, frame 1 gives 1 + 16 = 17,
        // and frame 60 gives 1001, so a frame lasts 16 or 17 ms.
        const std::uint32_t now = 1 + static_cast<std::uint32_t>(m_frame * 1000 / 60);
        (void)m_input.BeginFrame(m_frame, now);
        m_engine.Step(now);
        ++m_frame;
    }

    CVelmora m_engine;
    CEngineInput m_input{m_engine, 64, 48};
    // Counts the frames run so far; Frame uses it to derive the clock.
    std::int64_t m_frame = 0;
};

TEST_F(EngineInputTest, InstallsItselfAsInputServiceAndLayerInput) {
    EXPECT_EQ(m_engine.Input(), &m_input);
    ASSERT_NE(GetLayerInput(), nullptr);
    {
        // A second engine and a second input service within a nested scope, so both are destroyed
        // before the final check.
        CVelmora other;
        { CEngineInput second(other, 10, 10); }
        // Destroying the second service clears its engine's input pointer.
        EXPECT_EQ(other.Input(), nullptr);
    }
    EXPECT_EQ(GetLayerInput(), nullptr); // the later object took the layers over and gave them up
}

TEST_F(EngineInputTest, LongPressInAClickWaitStartsAutoModeWhenAllowed) {
    for (const bool allowed : {false, true}) {
        // Auto mode is switched off at the start of each round, so the true round does not inherit
        // a state from the false round.
        m_engine.SetAutoMode(false, true);
        m_engine.AllowAutoMode(allowed);
        Load("[wait input=1 time=100000]\n");
        Frame(); // enters the click wait, which turns long-press detection on when auto mode is allowed
        m_input.Touch().OnTouchDown(1, {20, 20}, m_engine.Now());
        // 75 frames, about 1.25 s, of holding the touch.
        for (int i = 0; i < 75; ++i)
            Frame();
        EXPECT_EQ(m_engine.SwitchState().autoMode, allowed) << allowed;
        // The script variable s.status.automode mirrors the switch as 1 or 0.
        EXPECT_EQ(m_engine.Variables().GetInteger("s.status.automode"), allowed ? 1 : 0) << allowed;
        m_input.Touch().OnTouchUp(1, {20, 20}, m_engine.Now());
        // The touch is released and one more frame runs, so the next round starts with no touch
        // down.
        Frame();
    }
}

TEST_F(EngineInputTest, MouseTagWarpsThroughTheScaleAndOffset) {
    int warpedX = -1;
    int warpedY = -1;
    m_input.SetCursorWarp([&](int x, int y) {
        warpedX = x;
        warpedY = y;
    });
    // With scale 0.5 and offset (4, 2), the game point (10, 6) maps to window point (10 / 0.5 + 4,
    // 6 / 0.5 + 2) = (24, 14).
    m_input.Input().SetScale(0.5f);
    m_input.Input().SetOffset(4, 2);
    Load("[mouse left=10 top=6]\n[wait time=100000]\n");
    Frame();
    EXPECT_EQ(warpedX, 24); // 10 / 0.5 + 4
    EXPECT_EQ(warpedY, 14);
    // Layers read the point back in game coordinates, not window ones.
    const TPoint<float> game = GetLayerInput()->GetMousePoint();
    EXPECT_FLOAT_EQ(game.x, 10);
    EXPECT_FLOAT_EQ(game.y, 6);
}

TEST_F(EngineInputTest, MouseTagAutohideHidesTheIdleCursorUntilTheMouseMoves) {
    CHeadlessScreen screen(64, 48);
    CWindowEngineHost host(screen.Platform(), screen.Window(), nullptr);
    m_engine.SetHost(&host);
    const CHeadlessCursor& cursor = screen.Platform().HeadlessCursor();
    Load("[mouse autohide=100]\n[wait time=100000]\n");
    // This first frame, at 1 ms, runs the mouse tag and starts the 100 ms idle count.
    Frame();
    for (int i = 0; i < 5; ++i)
        Frame(); // 83 ms without a move
    EXPECT_TRUE(cursor.IsVisible());
    // The sixth frame comes at 101 ms, 100 ms after the tag, which hides the cursor.
    Frame();
    EXPECT_FALSE(cursor.IsVisible());
    // A move shows the cursor at once and restarts the 100 ms count, so the same five frames pass
    // before it hides again.
    m_input.MouseMoved(m_engine.Now());
    EXPECT_TRUE(cursor.IsVisible());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(cursor.IsVisible());
    Frame();
    EXPECT_FALSE(cursor.IsVisible());
    // A reset turns auto-hiding off and shows the cursor.
    ASSERT_TRUE(m_engine.Reset()); // no boot script here: only the state is reset
    EXPECT_TRUE(cursor.IsVisible());
    // About 333 ms with no move, and the cursor is still shown.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(cursor.IsVisible());
    // The host is detached before it goes out of scope, because the engine outlives it as a
    // fixture member.
    m_engine.SetHost(nullptr);
}

TEST_F(EngineInputTest, AutoClickIsDownOneFrameAndDecidedWithoutFocus) {
    m_input.SetAutoClick(4);
    m_input.Input().SetFocus(false);
    Load("[wait time=100000]\n");
    std::vector<int> clicked;
    std::vector<int> held;
    for (int i = 0; i < 10; ++i) {
        Frame();
        if (GetLayerInput()->IsClicked(kKeyLeftButton))
            clicked.push_back(i);
        if (GetLayerInput()->IsHeld(kKeyLeftButton))
            held.push_back(i);
    }
    // Clicks come every fourth frame from frame 4, even though the window has no focus.
    EXPECT_EQ(clicked, (std::vector<int>{4, 8}));
    // The button is held only in the click frames, so each automatic press lasts one frame.
    EXPECT_EQ(held, (std::vector<int>{4, 8}));
}

TEST_F(EngineInputTest, WithoutFocusNoKeyAnswers) {
    Load("[wait input=1 time=100000]\n[var name=t.done data=1]\n");
    // The mouse sits inside the window so that only the missing focus keeps the key from counting.
    m_input.Input().SetMouse(10, 10, true);
    m_input.Input().SetFocus(false);
    Frame();
    m_input.Input().SetKeyDown(kKeyEnter, true);
    Frame();
    Frame();
    // Two frames of Enter held without focus still leave the engine in the click wait.
    EXPECT_EQ(m_engine.Status(), kStatusClickWait);
    m_input.Input().SetKeyDown(kKeyEnter, false);
    m_input.Input().SetFocus(true);
    // With focus back and Enter up for one frame, the next press is a fresh down edge, which ends
    // the wait and runs the var tag.
    Frame();
    m_input.Input().SetKeyDown(kKeyEnter, true);
    Frame();
    EXPECT_EQ(m_engine.Variables().GetInteger("t.done"), 1);
}

// Builds a controller event that names only its type and device.
CPlatformEvent PadEvent(EventType type, int device) {
    CPlatformEvent event;
    event.type = type;
    event.device = device;
    return event;
}

TEST_F(EngineInputTest, FirstAttachedControllerIsTheGamePad) {
    CPlatformInputFeed feed;
    // Device 3 is attached first, so it becomes the game pad, and device 4 is ignored.
    feed.Handle(PadEvent(EventType::ControllerAdded, 3), m_input, 1);
    feed.Handle(PadEvent(EventType::ControllerAdded, 4), m_input, 1);
    CPlatformEvent button = PadEvent(EventType::ControllerButtonDown, 3);
    button.button = 2;
    feed.Handle(button, m_input, 1);
    button.device = 4; // a second pad is not read
    button.button = 5;
    feed.Handle(button, m_input, 1);
    CPlatformEvent axis = PadEvent(EventType::ControllerAxis, 3);
    axis.padAxis = 1;
    axis.padAxisValue = -600;
    feed.Handle(axis, m_input, 1);
    CPlatformEvent hat = PadEvent(EventType::ControllerHat, 3);
    hat.hatChanged = true;
    hat.hatAngle = 9000;
    feed.Handle(hat, m_input, 1);
    Frame();
    CVelmoraInput& keys = m_input.Input();
    EXPECT_TRUE(keys.IsDownEdge(kKeyPadButtonFirst + 2));
    EXPECT_FALSE(keys.IsDown(kKeyPadButtonFirst + 5));
    EXPECT_TRUE(keys.IsDown(kKeyPadAxisFirst + 1)); // Y-
    EXPECT_TRUE(keys.IsDown(kKeyPadHatFirst + 2));  // first hat, right

    // Removing the pad releases its inputs; a pad attached later takes its place.
    feed.Handle(PadEvent(EventType::ControllerRemoved, 3), m_input, 1);
    Frame();
    // Removing device 3 gives its held button an up edge in the next frame.
    EXPECT_TRUE(keys.IsUpEdge(kKeyPadButtonFirst + 2));
    // With no pad attached, device 4 now takes the place, and its button 5 is read.
    feed.Handle(PadEvent(EventType::ControllerAdded, 4), m_input, 1);
    feed.Handle(button, m_input, 1);
    Frame();
    EXPECT_TRUE(keys.IsDownEdge(kKeyPadButtonFirst + 5));
}

TEST_F(EngineInputTest, LeavingTheWindowOrLosingFocusReleasesTheMouseButtons) {
    CPlatformInputFeed feed;
    CPlatformEvent press;
    press.type = EventType::MouseButtonDown;
    press.x = 10;
    press.y = 10;
    press.virtualKey = kKeyLeftButton;
    feed.Handle(press, m_input, 1);
    Frame();
    EXPECT_TRUE(m_input.Input().IsDown(kKeyLeftButton));
    CPlatformEvent leave;
    leave.type = EventType::MouseLeave;
    feed.Handle(leave, m_input, 1);
    Frame();
    // Leaving the window releases the button even though no button-up event was fed.
    EXPECT_FALSE(m_input.Input().IsDown(kKeyLeftButton)); // outside the client area
    EXPECT_FALSE(m_input.Input().IsMouseInClient());

    CPlatformEvent key;
    key.type = EventType::KeyDown;
    key.virtualKey = kKeySpace;
    feed.Handle(key, m_input, 1);
    Frame();
    EXPECT_TRUE(m_input.Input().IsDown(kKeySpace));
    CPlatformEvent lost;
    lost.type = EventType::FocusLost;
    feed.Handle(lost, m_input, 1);
    CPlatformEvent gained;
    gained.type = EventType::FocusGained;
    feed.Handle(gained, m_input, 1);
    // The focus is lost and gained before any frame runs, and the space key still gets an up edge.
    Frame();
    // The key's release went to another window; the key must not stay down.
    EXPECT_TRUE(m_input.Input().IsUpEdge(kKeySpace));
}

} // namespace

} // namespace velmora::test
