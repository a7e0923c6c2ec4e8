// The engine driven by the main window on the headless backend: start, the caption through the window, frames
// until the script ends.
#include "app/MainWindow.h"
#include "app/VelmoraFrameClient.h"
#include "app/WindowStyle.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ManualClock.h"
#include "script/KeyIndex.h"
#include "script/Velmora.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::test {

namespace {

// Members are built in declaration order: the old working directory is kept first, the platform
// exists before the client and window that take it, and the window's factory hands out the
// fixture's client.
class EngineFrameClient : public ::testing::Test {
protected:
    EngineFrameClient() : m_previous(std::filesystem::current_path()) {
        // Scripts in these tests are written as UTF-8 and read in that code.
        SetProcessCharCode(kCharCodeUtf8);
        m_platform.HeadlessMessageBox().SetEcho(false);
        m_platform.ManualClock().Set(10000);
        // Changed after every member is built; the scripts written to the scratch directory are
        // found from here by their bare names.
        std::filesystem::current_path(m_dir.Path());
        // The boot script name comes from this dynamic variable.
        CDynamicVariables::Instance().SetString("ini.Boot", "main.iet");
    }
    ~EngineFrameClient() override {
        // Restores the directory and releases the dynamic-variable instance, so the next test
        // starts with neither carried over.
        std::filesystem::current_path(m_previous);
        CDynamicVariables::Release();
    }

    std::filesystem::path m_previous;
    ScratchDir m_dir;
    CHeadlessPlatform m_platform;
    std::shared_ptr<CVelmoraFrameClient> m_client = std::make_shared<CVelmoraFrameClient>(m_platform, CRunOptions{});
    CMainWindow m_window{m_platform, [this](CMainWindow&) { return m_client; }};
};

TEST_F(EngineFrameClient, RunsTheBootScriptInTheWindowUntilItEnds) {
    m_dir.Write("main.iet", "[caption data=Hello]\n[wait time=200]\n[var name=done data=1]\n");
    // Create returns false on success; the missing-script test below gets true.
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    // The first frame runs the caption tag, which titles the headless window.
    ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    ASSERT_NE(m_platform.Window(), nullptr);
    EXPECT_EQ(m_platform.Window()->Title(), "Hello");
    EXPECT_FALSE(m_client->ShouldExit());
    // Run pumps frames past the 200 ms wait until the script ends, and returns 0.
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_TRUE(m_client->ShouldExit());
    EXPECT_EQ(m_client->Engine().Variables().GetString("done"), "1");
}

// Frames until the engine lets the window sleep, at most `limit`; the count of frames run.
int RunUntilIdle(CMainWindow& window, IFrameClient& client, int limit) {
    int frames = 0;
    // IdleWait is asked before each frame, so a frame runs only while the engine asks for no
    // sleep.
    while (frames < limit && client.IdleWait() == 0 && window.RunOnce() == PumpResult::Continue)
        ++frames;
    return frames;
}

TEST_F(EngineFrameClient, ClickWaitSleepsUntilInputWhichIsAnsweredAtOnce) {
    m_dir.Write("main.iet",
                "[chgmsg id=message]\n「Hello」@\n[var name=clicked data=1]\n[wait time=300]\n「Again」@\n");
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    // The click wait is reached in fewer than ten frames and then asks for a 100 ms sleep.
    EXPECT_LT(RunUntilIdle(m_window, *m_client, 10), 10);
    EXPECT_EQ(m_client->IdleWait(), 100u);

    // Without input the pump sleeps the whole idle time in one go, and the game stays where it was.
    CManualClock& clock = m_platform.ManualClock();
    const std::uint64_t before = clock.Milliseconds();
    const int sleeps = clock.SleepCalls();
    ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    // With no input, one pump call sleeps once for exactly the 100 ms.
    EXPECT_EQ(clock.Milliseconds() - before, 100u);
    EXPECT_EQ(clock.SleepCalls(), sleeps + 1);
    EXPECT_EQ(m_client->Engine().Variables().GetString("clicked"), "");

    // A click that waits ends the sleep before it starts; the timed wait after it keeps the steady frame rate.
    CPlatformEvent click;
    // A down and an up make one click; both land at the centre of the 800 by 600 window.
    click.type = EventType::MouseButtonDown;
    click.button = kMouseLeft;
    click.virtualKey = kKeyLeftButton;
    click.x = 400;
    click.y = 300;
    m_platform.Window()->Inject(click);
    click.type = EventType::MouseButtonUp;
    m_platform.Window()->Inject(click);
    const std::uint64_t clickedAt = clock.Milliseconds();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    EXPECT_EQ(m_client->Engine().Variables().GetString("clicked"), "1");
    // Three frames within 51 ms, at most 17 ms each, so the click is answered without the 100 ms
    // sleep.
    EXPECT_LE(clock.Milliseconds() - clickedAt, 3u * 17u);
    // The 300 ms wait that follows is timed, so no idle sleep is asked for.
    EXPECT_EQ(m_client->IdleWait(), 0u);

    // After the timed wait the next click wait sleeps again.
    EXPECT_LT(RunUntilIdle(m_window, *m_client, 40), 40);
    EXPECT_EQ(m_client->IdleWait(), 100u);
}

// Each case gets its own platform and window; a run that counts frames, follows a fixed clock or
// clicks by itself must keep running frames at the click wait instead of sleeping.
TEST_F(EngineFrameClient, RunsThatCountFramesOrFollowAFixedClockNeverSleep) {
    struct CCase {
        const char* name;
        void (*configure)(CRunOptions&);
    };
    const CCase cases[] = {
        {"frame count", [](CRunOptions& options) { options.frames = 1000; }},
        {"fixed clock", [](CRunOptions& options) { options.fixedClock = true; }},
        {"auto click", [](CRunOptions& options) { options.input.autoClickPeriod = 500; }},
    };
    m_dir.Write("main.iet", "[chgmsg id=message]\n「Hello」@\n");
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRunOptions options;
        c.configure(options);
        CHeadlessPlatform platform;
        platform.HeadlessMessageBox().SetEcho(false);
        auto client = std::make_shared<CVelmoraFrameClient>(platform, options);
        CMainWindow window{platform, [&client](CMainWindow&) { return client; }};
        ASSERT_FALSE(window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow,
                                   kShowNormal));
        // Reaching the limit of 20 means IdleWait never went above 0.
        EXPECT_EQ(RunUntilIdle(window, *client, 20), 20);
        EXPECT_EQ(client->IdleWait(), 0u);
    }
}

TEST_F(EngineFrameClient, MissingBootScriptFailsTheWindow) {
    // No main.iet is written, so Create reports failure by returning true.
    EXPECT_TRUE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
}

} // namespace

} // namespace velmora::test
