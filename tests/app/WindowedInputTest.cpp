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
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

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
        auto client = std::make_shared<CVelmoraFrameClient>(platform);
        client->SetInputOptions(options);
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

} // namespace

} // namespace velmora::test
