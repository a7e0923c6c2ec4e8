// Input of a windowed run: scripted input posted through the window's event queue and automatic clicks reach the
// engine the way the player's devices do (main window on the headless platform).
#include "app/MainWindow.h"
#include "app/VelmoraFrameClient.h"
#include "app/WindowStyle.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"
#include "script/Velmora.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::test {

namespace {

// Two click waits; t.step counts the ones that ended.
constexpr const char* kTwoWaits = "[var name=t.step data=0]\n[wait input=1 time=100000]\n[var name=t.step data=1]\n"
                                  "[wait input=1 time=100000]\n[var name=t.step data=2]\n[wait time=100000]\n";

class WindowedInput : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        m_dir.Write("main.iet", kTwoWaits);
        SetProcessCharCode(kCharCodeUtf8);
        CDynamicVariables::Instance().SetString("ini.Boot", "main.iet");
        CDynamicVariables::Instance().SetInt("ini.Width", 64);
        CDynamicVariables::Instance().SetInt("ini.Height", 48);
        std::filesystem::current_path(m_dir.Path());
    }
    void TearDown() override {
        std::filesystem::current_path(m_previous);
        CDynamicVariables::Release();
    }

    // Runs `frames` turns of the pump and answers t.step.
    int Run(const CInputOptions& options, int frames) {
        CHeadlessPlatform platform;
        platform.HeadlessMessageBox().SetEcho(false);
        CRunOptions run;
        run.input = options;
        auto client = std::make_shared<CVelmoraFrameClient>(platform, run);
        CMainWindow window{platform, [&client](CMainWindow&) { return client; }};
        EXPECT_FALSE(
            window.Create(kWindowCentred, kWindowCentred, 64, 48, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
        for (int i = 0; i < frames; ++i) {
            if (window.RunOnce() != PumpResult::Continue)
                break;
            platform.ManualClock().Advance(17);
        }
        return client->Engine().Variables().GetInteger("t.step");
    }

    ScratchDir m_dir;
    std::filesystem::path m_previous;
};

TEST_F(WindowedInput, ScriptedEventsTravelThroughTheWindowQueue) {
    struct CCase {
        const char* input;
        int steps;
    };
    const CCase cases[] = {
        {"", 0},
        {"0 move 10 10\n3 click lbutton\n8 click lbutton\n", 2},
        {"0 move 80 10\n3 click lbutton\n", 0}, // outside the client area
        {"3 wheel down\n6 click enter\n", 2},
        {"3 wheel up\n", 0},
        {"2 touchdown 4 20 20\n4 touchup 4 20 20\n", 1},
    };
    for (const CCase& c : cases) {
        m_dir.Write("input.txt", c.input);
        CInputOptions options;
        options.inputFile = (m_dir / "input.txt").string();
        EXPECT_EQ(Run(options, 15), c.steps) << c.input;
    }
}

TEST_F(WindowedInput, AutoClickPlaysUnattended) {
    CInputOptions options;
    options.autoClickPeriod = 5;
    EXPECT_EQ(Run(options, 14), 2);
    EXPECT_EQ(Run({}, 14), 0);
}

// The real window: SDL's event queue carries the scripted events (needs an X display, as under xvfb-run).
TEST(WindowedInputSdl, ScriptedInputAndAutoClickEndAClickWaitInARealWindow) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    ScratchDir game;
    game.Write("main.iet", "[wait input=1 time=100000]\n[exit]\n");
    game.Write("click.txt", "5 move 10 10\n8 click enter\n");
    game.Write("none.txt", "5 move 10 10\n");
    const auto run = [&game](const std::string& arguments) {
        // X11 keeps allocations until exit, which a sanitizer build would report as leaks of ours.
        return RunShellCommand("ASAN_OPTIONS=detect_leaks=0 timeout 5 " + Quote(BinaryRoot() / "velmora") + " " +
                               Quote(game.Path()) + " " + arguments + " 2>&1")
            .status;
    };
    EXPECT_EQ(run("-input " + Quote(game / "click.txt")), 0);
    EXPECT_EQ(run("-autoclick 5"), 0);
    // Without a click the game waits until the timeout stops it.
    EXPECT_EQ(run("-input " + Quote(game / "none.txt")), 124);
}

} // namespace

} // namespace velmora::test
