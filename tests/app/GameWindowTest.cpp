// The game window on the headless backend: creation and placement, the small-desktop fallback, full screen and
// the fixed aspect ratio while the user resizes.
#include "app/GameWindow.h"
#include "app/WindowStyle.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Fixture with a headless platform and a game window built on it. Window() reads the headless
// window of the latest Create, and Drain feeds every queued platform event to the game window's
// Dispatch.
class GameWindowTest : public ::testing::Test {
protected:
    CHeadlessWindow& Window() { return *m_platform.Window(); }
    void Drain() {
        while (auto event = Window().PollEvent())
            m_window.Dispatch(*event);
    }
    void UserResize(int width, int height) {
        CPlatformEvent event;
        event.type = EventType::WindowResized;
        event.width = width;
        event.height = height;
        // The injected resize stands for one made by the user; Drain then lets the game window
        // correct it.
        Window().Inject(event);
        Drain();
    }

    CHeadlessPlatform m_platform;
    CGameWindow m_window{m_platform};
};

TEST_F(GameWindowTest, OpensCentredWithRequestedClientAndEmptyTitle) {
    m_platform.SetDesktopSize({1920, 1080});
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));
    // The outer window is 816 × 639, so the frame adds 16 and 39. Centred on 1920 × 1080, this
    // gives x = (1920 − 816) / 2 = 552 and y = (1080 − 639) / 2 = 220.
    EXPECT_EQ(Window().Position(), (CWindowPosition{(1920 - 816) / 2, (1080 - 639) / 2}));
    EXPECT_EQ(m_window.WindowX(), 552);
    EXPECT_EQ(m_window.WindowY(), 220);
    // The title comes from the empty argument, not from "Velmora".
    EXPECT_EQ(Window().Title(), "");
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_FLOAT_EQ(m_window.AspectRatio(), 800.0f / 600.0f);
    // Clip-children is always added to the requested style.
    EXPECT_EQ(m_window.Style(), kStyleFixedWindow | kStyleClipChildren);
    EXPECT_FALSE(Window().Style().resizable);
    m_window.SetTitle("タイトル");
    EXPECT_EQ(Window().Title(), "タイトル");
}

TEST_F(GameWindowTest, StylesMapToFramelessResizableAndFixed) {
    struct CCase {
        std::uint32_t style;
        CWindowStyle expected;
    };
    const CCase cases[] = {
        {MainWindowStyle(true, true), {true, false, false}},
        {MainWindowStyle(false, true), {false, true, true}},
        {MainWindowStyle(false, false), {false, false, false}},
    };
    for (const CCase& c : cases) {
        // The same game window is created again for each case, and each Create makes a new
        // headless window.
        ASSERT_FALSE(m_window.Create(kWindowCentred, kWindowCentred, 640, 480, "Velmora", "", c.style, kShowNormal));
        EXPECT_EQ(Window().Style(), c.expected) << std::hex << c.style;
    }
    // The raw style values are pinned alongside their mapping.
    EXPECT_EQ(MainWindowStyle(true, false), 0x80000000u);
    EXPECT_EQ(MainWindowStyle(false, true), 0x00CF0000u);
    EXPECT_EQ(MainWindowStyle(false, false), 0x00CA0000u);
}

TEST_F(GameWindowTest, SmallDesktopGetsLargestWindowOfSameShape) {
    m_platform.SetDesktopSize({1024, 768});
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 1280, 720, "Velmora", "", kStyleFixedWindow, kShowNormal));
    // On a 1024 desktop the width is capped at 1024 − 16 = 1008. The 16:9 shape then gives a
    // height of 1008 × 720 / 1280 = 567.
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1008, 567}));
    // An outer width of 1008 + 16 = 1024 fills the desktop from x = 0. The outer height is 567 +
    // 39 = 606, so y = (768 − 606) / 2 = 81.
    EXPECT_EQ(Window().Position(), (CWindowPosition{0, (768 - 567 - 39) / 2}));
    EXPECT_EQ(m_window.ClientWidth(), 1008);
    EXPECT_EQ(m_window.ClientHeight(), 567);
}

TEST_F(GameWindowTest, FramelessWindowFillsDesktopExactly) {
    m_platform.SetDesktopSize({800, 600});
    ASSERT_FALSE(m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStylePopup, kShowNormal));
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));
    // A popup has no frame, so its window exactly matches the client and sits at (0, 0).
    EXPECT_EQ(Window().Position(), (CWindowPosition{0, 0}));
}

TEST_F(GameWindowTest, CreationFailsWhenNothingFitsOrPlatformRefuses) {
    m_platform.SetDesktopSize({10, 10});
    // Create returns true on failure, and it leaves no handle.
    EXPECT_TRUE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
    EXPECT_EQ(m_window.Handle(), nullptr);

    m_platform.SetDesktopSize({1920, 1080});
    m_platform.FailNextWindow();
    EXPECT_TRUE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
    EXPECT_EQ(m_window.Handle(), nullptr);

    // A zero height fails as well.
    EXPECT_TRUE(m_window.Create(kWindowCentred, kWindowCentred, 800, 0, "Velmora", "", kStyleFixedWindow, kShowNormal));
}

TEST_F(GameWindowTest, FullScreenIsDesktopSizedAndLeavingRestoresTheWindow) {
    m_platform.SetDesktopSize({1920, 1080});
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    // The position is kept so that leaving full screen can be checked against it.
    const CWindowPosition placed = Window().Position();

    m_window.ToggleFullScreen();
    // The state is checked after draining, because the change arrives as platform events.
    Drain();
    EXPECT_TRUE(m_window.IsFullScreen());
    EXPECT_TRUE(Window().IsFullScreen());
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1920, 1080}));
    EXPECT_EQ(m_window.ClientWidth(), 1920);
    EXPECT_EQ(m_window.WindowX(), 0);
    EXPECT_EQ(m_window.WindowY(), 0);

    m_window.ToggleFullScreen();
    Drain();
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_FALSE(Window().IsFullScreen());
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));
    EXPECT_EQ(Window().Position(), placed);
    EXPECT_EQ(m_window.WindowX(), placed.x);
    EXPECT_EQ(m_window.Style(), kStyleOverlappedWindow | kStyleClipChildren);
}

TEST_F(GameWindowTest, FullScreenFromMinimisedRestoresFirst) {
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    Window().Minimize();
    m_window.ToggleFullScreen();
    // Going to full screen from a minimised window restores it first.
    EXPECT_FALSE(Window().IsMinimized());
    EXPECT_TRUE(Window().IsFullScreen());
}

TEST_F(GameWindowTest, FixedAspectCorrectsUserResize) {
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    m_window.SetFixedAspect(true);
    UserResize(1000, 600);
    // Under the fixed 4:3 shape, widening to 1000 sets the height to 1000 × 3 / 4 = 750, with the
    // width leading.
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1000, 750}));
    EXPECT_EQ(m_window.ClientHeight(), 750);
    EXPECT_FALSE(m_window.HeightDriven());

    UserResize(1000, 450);
    // Shrinking only the height makes the height lead, so the width becomes 450 × 4 / 3 = 600.
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{600, 450}));
    EXPECT_TRUE(m_window.HeightDriven());
}

TEST_F(GameWindowTest, FreeAspectAndFullScreenLeaveUserSizeAlone) {
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    UserResize(1000, 600);
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1000, 600}));
    EXPECT_EQ(m_window.ClientWidth(), 1000);

    m_window.SetFixedAspect(true);
    m_window.ToggleFullScreen();
    Drain();
    UserResize(1920, 1000);
    // Even with the fixed aspect on, full screen leaves the user's size uncorrected.
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1920, 1000}));
}

TEST_F(GameWindowTest, DisplayChangeRereadsDesktopSize) {
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
    m_platform.SetDesktopSize({2560, 1440});
    CPlatformEvent event;
    event.type = EventType::DisplayChanged;
    Window().Inject(event);
    Drain();
    // The desktop size is read again only when a display-change event arrives.
    EXPECT_EQ(m_window.DesktopWidth(), 2560);
    EXPECT_EQ(m_window.DesktopHeight(), 1440);
}

TEST_F(GameWindowTest, MessageHandlersRunInIdOrderAndCanEndProcessing) {
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
    std::string order;
    m_window.AddMessageHandler(2, [&](const CPlatformEvent&) {
        order += "2";
        return false;
    });
    m_window.AddMessageHandler(1, [&](const CPlatformEvent&) {
        order += "1";
        return true;
    });
    m_window.AddMessageHandler(3, [&](const CPlatformEvent&) {
        order += "3";
        return true;
    });
    CPlatformEvent event;
    event.type = EventType::FocusGained;
    EXPECT_FALSE(m_window.Dispatch(event));
    // Handlers run by id, not by the order they were added. Handler 1 returns true and processing
    // goes on; handler 2 returns false, which stops it before 3 and makes Dispatch return false.
    EXPECT_EQ(order, "12");
    m_window.RemoveMessageHandler(2);
    EXPECT_TRUE(m_window.Dispatch(event));
    // With 2 removed, handlers 1 and 3 both run and Dispatch returns true.
    EXPECT_EQ(order, "1213");
}

} // namespace
} // namespace velmora
