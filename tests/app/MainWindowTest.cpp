// The main window on the headless backend: engine start-up, the frame pump, window-button requests, Alt+Enter,
// Alt+F4, maximise as full screen, the software-renderer refusal and the screen-saver rules.
#include "app/MainWindow.h"
#include "app/TestFrameClient.h"
#include "app/WindowMessages.h"
#include "app/WindowStyle.h"
#include "file/DynamicVariables.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::CTestFrameClient;

class MainWindowTest : public ::testing::Test {
protected:
    // Silences the message box's echo and sets the manual clock to 10000 before any window exists,
    // so every step timestamp a test reads starts from that value.
    MainWindowTest() {
        m_platform.HeadlessMessageBox().SetEcho(false);
        m_platform.ManualClock().Set(10000);
    }
    // Releases the settings singleton so that values set in one test, such as
    // ini.FixedAspectRatio, do not carry over into the next one.
    ~MainWindowTest() override { CDynamicVariables::Release(); }

    // Returns true when creation fails. The tests assert false for success, and nodiscard makes
    // callers check the result.
    [[nodiscard]] bool Create(int width = 800, int height = 600, std::uint32_t style = kStyleOverlappedWindow) {
        return m_window.Create(kWindowCentred, kWindowCentred, width, height, "Velmora", "", style, kShowNormal);
    }
    // Reaches the headless window the platform made. Tests call it only after a successful Create.
    CHeadlessWindow& Window() { return *m_platform.Window(); }
    // Injected events are consumed by the next RunOnce, so every test injects first and pumps
    // afterwards.
    void Inject(const CPlatformEvent& event) { Window().Inject(event); }
    void Inject(EventType type) {
        CPlatformEvent event;
        event.type = type;
        Inject(event);
    }
    void Key(int scancode, std::uint32_t modifiers) {
        CPlatformEvent event;
        event.type = EventType::KeyDown;
        event.scancode = scancode;
        event.modifiers = modifiers;
        Inject(event);
    }
    void Mouse(int x, int y) {
        CPlatformEvent event;
        event.type = EventType::MouseMove;
        event.x = x;
        event.y = y;
        Inject(event);
    }

    // Members are initialised in declaration order. The platform must come first, because the
    // client takes its manual clock and the window takes the platform.
    CHeadlessPlatform m_platform;
    std::shared_ptr<CTestFrameClient> m_client = std::make_shared<CTestFrameClient>(m_platform.ManualClock());
    // The factory returns the same shared client on every call, so a test can read its counters
    // after Create has handed it to the window.
    CMainWindow m_window{m_platform, [this](CMainWindow&) { return m_client; }};
};

// A successful Create starts the engine exactly once, hands it the client, and gives a client area
// of the requested size.
TEST_F(MainWindowTest, CreateStartsTheEngineWithTheWindow) {
    ASSERT_FALSE(Create());
    EXPECT_EQ(m_client->starts, 1);
    EXPECT_EQ(m_window.Client(), m_client);
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));
}

TEST_F(MainWindowTest, EngineStartFailureFailsCreateButKeepsTheWindow) {
    m_client->startFails = true;
    EXPECT_TRUE(Create());
    EXPECT_NE(m_window.Handle(), nullptr); // start-up then reports the boot failure, not the window failure
    EXPECT_FALSE(m_window.FailureReported());
}

// A factory that yields no engine makes Create report failure.
TEST_F(MainWindowTest, MissingEngineFailsCreate) {
    CMainWindow window(m_platform, [](CMainWindow&) { return nullptr; });
    EXPECT_TRUE(window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, kShowNormal));
}

// Both settings are read during Create, so they must be set before it runs.
TEST_F(MainWindowTest, SettingsEnableFixedAspectAndScreenSaver) {
    CDynamicVariables::Instance().SetBool("ini.FixedAspectRatio", true);
    CDynamicVariables::Instance().SetBool("ini.ScreenSaver", true);
    ASSERT_FALSE(Create());
    EXPECT_TRUE(m_window.GetFixedAspect());
    EXPECT_TRUE(m_window.ScreenSaver());
}

// A 1280 x 720 window does not fit a 1024 x 768 desktop. With the software renderer the engine
// never starts, and one OK box owned by the window explains why.
TEST_F(MainWindowTest, SoftwareRendererRefusesShrunkenWindow) {
    m_client->software = true;
    m_platform.SetDesktopSize({1024, 768});
    EXPECT_TRUE(Create(1280, 720));
    EXPECT_EQ(m_client->starts, 0);
    const auto& shown = m_platform.HeadlessMessageBox().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "デスクトップ解像度が不足しているため起動できません。");
    EXPECT_EQ(shown[0].caption, "");
    EXPECT_EQ(shown[0].buttons, MessageBoxButtons::Ok);
    EXPECT_EQ(shown[0].owner, m_window.Handle());
    EXPECT_TRUE(m_window.FailureReported());
}

// The software renderer strips the thick frame and the maximise box from the requested style, so
// the headless window can be neither resized nor maximised. No message is shown.
TEST_F(MainWindowTest, SoftwareRendererLosesSizingBorderAndMaximiseBox) {
    m_client->software = true;
    ASSERT_FALSE(Create(800, 600, kStyleOverlappedWindow));
    EXPECT_EQ(m_window.Style() & (kStyleThickFrame | kStyleMaximizeBox), 0u);
    EXPECT_FALSE(Window().Style().resizable);
    EXPECT_FALSE(Window().Style().maximisable);
    EXPECT_TRUE(m_platform.HeadlessMessageBox().Shown().empty());
}

// The scaling renderer shrinks the window to fit while keeping 1280:720, which is 16:9. For 1008 x
// 567, 1008 * 9 and 567 * 16 both equal 9072.
TEST_F(MainWindowTest, SmallDesktopStillStartsWithScalingRenderer) {
    m_platform.SetDesktopSize({1024, 768});
    ASSERT_FALSE(Create(1280, 720));
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1008, 567}));
}

// FailNextWindow makes creation fail with no handle left. The failure box then has an error icon
// and no owner.
TEST_F(MainWindowTest, WindowCreationFailureMessage) {
    m_platform.FailNextWindow();
    EXPECT_TRUE(Create());
    EXPECT_EQ(m_window.Handle(), nullptr);
    ShowWindowCreationFailure(m_platform.MessageBox());
    const auto& shown = m_platform.HeadlessMessageBox().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "ウィンドウの生成に失敗しました。\nデスクトップ解像度が低すぎることが原因の可能性があります。");
    EXPECT_EQ(shown[0].caption, "起動エラー");
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(shown[0].owner, nullptr);
}

// When the engine ends the loop itself, Run returns 0 after exactly five steps and makes no final
// save, unlike the close paths below.
TEST_F(MainWindowTest, RunEndsWhenEngineExitsWithoutFinalSave) {
    m_client->exitAfterSteps = 5;
    ASSERT_FALSE(Create());
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_EQ(m_client->steps.size(), 5u);
    EXPECT_EQ(m_client->finalSaves, 0);
}

// 61 steps span 60 intervals of 1000 / 60 ms, so the first and last steps are about 1000 ms apart.
// The tolerance of 1 absorbs rounding, and every step is drawn.
TEST_F(MainWindowTest, PumpRunsSixtyPacedFramesASecond) {
    m_client->exitAfterSteps = 61;
    ASSERT_FALSE(Create());
    EXPECT_EQ(m_window.Run(), 0);
    ASSERT_EQ(m_client->steps.size(), 61u);
    EXPECT_NEAR(double(m_client->steps.back() - m_client->steps.front()), 1000.0, 1.0);
    EXPECT_EQ(m_client->drawnAt.size(), 61u);
}

TEST_F(MainWindowTest, LateFrameIsUpdatedButNotDrawn) {
    m_client->exitAfterSteps = 12;
    // 40 ms is about 2.4 intervals of 16.7 ms, so the pump falls behind. It catches up by updating
    // two frames without drawing them.
    m_client->stepCost[4] = 40; // the fourth step takes 40 ms
    ASSERT_FALSE(Create());
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_EQ(m_client->steps.size(), 12u);
    // Steps 5 and 6 come too late to be drawn; from step 7 on the schedule holds again.
    EXPECT_EQ(m_client->drawnAt, (std::vector<int>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
}

// While skipping, all 30 steps carry the same clock time, the pump never sleeps, and every step is
// still drawn.
TEST_F(MainWindowTest, SkippingRunsFramesWithoutPacing) {
    m_client->skipping = true;
    m_client->exitAfterSteps = 30;
    ASSERT_FALSE(Create());
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_EQ(m_client->steps.front(), m_client->steps.back());
    EXPECT_EQ(m_platform.ManualClock().SleepCalls(), 0);
    EXPECT_EQ(m_client->drawnAt.size(), 30u);
}

TEST_F(MainWindowTest, IdleEngineSleepsUntilInputOrItsTimeAndThenStepsAtOnce) {
    m_client->idleWait = 100;
    ASSERT_FALSE(Create());
    CManualClock& clock = m_platform.ManualClock();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    // Each turn sleeps the idle time once and steps straight after it, with no paced sleep of its own.
    ASSERT_EQ(m_client->steps.size(), 3u);
    // Each gap equals idleWait, 100.
    EXPECT_EQ(m_client->steps[1] - m_client->steps[0], 100u);
    EXPECT_EQ(m_client->steps[2] - m_client->steps[1], 100u);
    // Exactly one sleep for each of the three turns.
    EXPECT_EQ(clock.SleepCalls(), 3);
    EXPECT_EQ(m_client->drawnAt.size(), 3u);

    // Input that is already waiting is answered without sleeping.
    Mouse(10, 10);
    ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    // The pending mouse move lets this step run at the previous step's time, and the sleep count
    // stays at 3.
    EXPECT_EQ(m_client->steps[3], m_client->steps[2]);
    EXPECT_EQ(clock.SleepCalls(), 3);
    EXPECT_EQ(m_client->mouseMoves, 1);

    // Once the engine has something to move, frames come at the steady rate again.
    m_client->idleWait = 0;
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    // With idleWait at 0, the pump is back to one frame every 1000 / 60 ms, about 16.7 ms.
    EXPECT_NEAR(double(m_client->steps[5] - m_client->steps[4]), 1000.0 / 60.0, 1.0);
}

// Skipping overrides the idle wait: ten steps run with no sleep at all.
TEST_F(MainWindowTest, SkippingNeverSleepsForInput) {
    m_client->idleWait = 100;
    m_client->skipping = true;
    m_client->exitAfterSteps = 10;
    ASSERT_FALSE(Create());
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_EQ(m_platform.ManualClock().SleepCalls(), 0);
}

// The close button reaches the client as a close request. Since the script leaves it alone, the
// window makes one final save and the pump ends.
TEST_F(MainWindowTest, CloseButtonClosesWithFinalSave) {
    ASSERT_FALSE(Create());
    Inject(EventType::CloseRequest);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Quit);
    EXPECT_EQ(m_client->requests, (std::vector<WindowButton>{kWindowButtonClose}));
    EXPECT_EQ(m_client->finalSaves, 1);
}

// A close the script has taken is only reported. The frame still steps once, and no save happens.
TEST_F(MainWindowTest, CloseButtonTakenByScriptKeepsRunning) {
    m_client->handled.insert(kWindowButtonClose);
    ASSERT_FALSE(Create());
    Inject(EventType::CloseRequest);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Continue);
    EXPECT_EQ(m_client->finalSaves, 0);
    EXPECT_EQ(m_client->steps.size(), 1u);
}

// A platform Quit is not offered to the script, so it closes and saves even when close is handled.
TEST_F(MainWindowTest, QuitEventClosesEvenWhenScriptTakesClose) {
    m_client->handled.insert(kWindowButtonClose);
    ASSERT_FALSE(Create());
    Inject(EventType::Quit);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Quit);
    EXPECT_EQ(m_client->finalSaves, 1);
}

// F4 needs Alt to close. The second window is created after the client takes close, so its Alt+F4
// only continues.
TEST_F(MainWindowTest, AltF4ClosesUnlessScriptTakesIt) {
    ASSERT_FALSE(Create());
    Key(kScancodeF4, 0); // F4 alone is an ordinary key
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Continue);
    Key(kScancodeF4, kModAlt);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Quit);

    m_client->handled.insert(kWindowButtonClose);
    CMainWindow second(m_platform, [this](CMainWindow&) { return m_client; });
    ASSERT_FALSE(second.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, 1));
    Key(kScancodeF4, kModAlt);
    EXPECT_EQ(second.RunOnce(), PumpResult::Continue);
}

// Alt+Enter reaches the client as a maximise request and switches to full screen at once. The
// client sees the 1920 x 1080 resize only on the following RunOnce.
TEST_F(MainWindowTest, AltEnterTogglesFullScreen) {
    ASSERT_FALSE(Create());
    Key(kScancodeReturn, kModAlt);
    ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    EXPECT_TRUE(m_window.IsFullScreen());
    EXPECT_TRUE(Window().IsFullScreen());
    EXPECT_EQ(m_client->requests, (std::vector<WindowButton>{kWindowButtonMaximize}));
    m_window.RunOnce();
    ASSERT_FALSE(m_client->resizes.empty());
    EXPECT_EQ(m_client->resizes.back(), (CWindowSize{1920, 1080}));

    // Keypad Enter also toggles. Two pumps are needed so that the resize back to 800 x 600 is
    // delivered.
    Key(kScancodeKeypadEnter, kModAlt);
    m_window.RunOnce();
    m_window.RunOnce();
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));
    EXPECT_EQ(m_client->resizes.back(), (CWindowSize{800, 600}));
}

// Alt+Enter does nothing when the script handles maximise, and an auto-repeated key press never
// toggles, so fullScreenToggles stays 0.
TEST_F(MainWindowTest, AltEnterTakenByScriptOrRepeatedDoesNothing) {
    m_client->handled.insert(kWindowButtonMaximize);
    ASSERT_FALSE(Create());
    Key(kScancodeReturn, kModAlt);
    m_window.RunOnce();
    EXPECT_FALSE(m_window.IsFullScreen());

    m_client->handled.clear();
    CPlatformEvent repeat;
    repeat.type = EventType::KeyDown;
    repeat.scancode = kScancodeReturn;
    repeat.modifiers = kModAlt;
    repeat.repeat = true;
    Inject(repeat);
    m_window.RunOnce();
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_EQ(m_client->fullScreenToggles, 0);
}

// The maximise button leads to full screen instead of a maximised window. Alt+Enter then restores
// the 800 x 600 windowed size.
TEST_F(MainWindowTest, MaximiseButtonMeansFullScreen) {
    ASSERT_FALSE(Create());
    Window().Maximize();
    m_window.RunOnce();
    EXPECT_TRUE(m_window.IsFullScreen());
    EXPECT_FALSE(Window().IsMaximized());
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{1920, 1080}));

    Key(kScancodeReturn, kModAlt);
    m_window.RunOnce();
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));
}

// Buttons the script handles are undone on the window, yet both requests still reach the client,
// in order.
TEST_F(MainWindowTest, MaximiseAndMinimiseTakenByScriptAreUndone) {
    m_client->handled = {kWindowButtonMaximize, kWindowButtonMinimize};
    ASSERT_FALSE(Create());
    Window().Maximize();
    m_window.RunOnce();
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_FALSE(Window().IsMaximized());
    EXPECT_EQ(Window().ClientSize(), (CWindowSize{800, 600}));

    Window().Minimize();
    m_window.RunOnce();
    EXPECT_FALSE(Window().IsMinimized());
    EXPECT_EQ(m_client->requests, (std::vector<WindowButton>{kWindowButtonMaximize, kWindowButtonMinimize}));
}

TEST_F(MainWindowTest, MinimiseProceedsWhenScriptDoesNotTakeIt) {
    ASSERT_FALSE(Create());
    Window().Minimize();
    m_window.RunOnce();
    EXPECT_TRUE(Window().IsMinimized());
}

// Only wheel values of +1 and -1 reach the client. The 2 and the 0 are dropped.
TEST_F(MainWindowTest, WheelCountsSingleNotchesOnly) {
    ASSERT_FALSE(Create());
    for (int y : {1, -1, 2, 0}) {
        CPlatformEvent event;
        event.type = EventType::MouseWheel;
        event.wheelY = y;
        Inject(event);
    }
    m_window.RunOnce();
    EXPECT_EQ(m_client->wheel, (std::vector<int>{1, -1}));
}

// All injected events arrive in one RunOnce, in injection order.
TEST_F(MainWindowTest, EveryEventReachesTheEngineInput) {
    ASSERT_FALSE(Create());
    Mouse(10, 10);
    Key(kScancodeReturn, 0);
    Inject(EventType::FingerDown);
    m_window.RunOnce();
    EXPECT_EQ(m_client->mouseMoves, 1);
    EXPECT_EQ(m_client->events,
              (std::vector<EventType>{EventType::MouseMove, EventType::KeyDown, EventType::FingerDown}));
}

// The first move only records a position, and a move to the same point keeps running. A move of a
// single pixel ends the run.
TEST_F(MainWindowTest, ScreenSaverIgnoresFirstMouseMoveAndEndsOnSecondElsewhere) {
    ASSERT_FALSE(Create());
    m_window.SetScreenSaver(true);
    Mouse(100, 100);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Continue);
    Mouse(100, 100);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Continue);
    Mouse(101, 100);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Quit);
}

// Each event type gets a fresh window and client, so one type's quit cannot affect the next. The
// first pump, with no input, must continue.
TEST_F(MainWindowTest, ScreenSaverEndsOnKeyButtonOrWheel) {
    for (EventType type : {EventType::KeyDown, EventType::MouseButtonDown, EventType::MouseWheel}) {
        auto client = std::make_shared<CTestFrameClient>(m_platform.ManualClock());
        CMainWindow window(m_platform, [client](CMainWindow&) { return client; });
        ASSERT_FALSE(window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleFixedWindow, 1));
        window.SetScreenSaver(true);
        EXPECT_EQ(window.RunOnce(), PumpResult::Continue);
        Inject(type);
        EXPECT_EQ(window.RunOnce(), PumpResult::Quit) << int(type);
    }
}

// The screen saver is off by default, so moves and a key press never end the run.
TEST_F(MainWindowTest, ScreenSaverOffIgnoresInput) {
    ASSERT_FALSE(Create());
    Mouse(1, 1);
    Mouse(500, 300);
    Key(40, 0);
    EXPECT_EQ(m_window.RunOnce(), PumpResult::Continue);
}

} // namespace
} // namespace velmora
