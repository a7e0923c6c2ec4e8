// The engine driven by the main window on the headless backend: start, the caption through the window, frames
// until the script ends.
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

namespace velmora::test {

namespace {

class EngineFrameClient : public ::testing::Test {
protected:
    EngineFrameClient() : m_previous(std::filesystem::current_path()) {
        SetProcessCharCode(kCharCodeUtf8);
        m_platform.HeadlessMessageBox().SetEcho(false);
        m_platform.ManualClock().Set(10000);
        std::filesystem::current_path(m_dir.Path());
        CDynamicVariables::Instance().SetString("ini.Boot", "main.iet");
    }
    ~EngineFrameClient() override {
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
    ASSERT_FALSE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
    ASSERT_EQ(m_window.RunOnce(), PumpResult::Continue);
    ASSERT_NE(m_platform.Window(), nullptr);
    EXPECT_EQ(m_platform.Window()->Title(), "Hello");
    EXPECT_FALSE(m_client->ShouldExit());
    EXPECT_EQ(m_window.Run(), 0);
    EXPECT_TRUE(m_client->ShouldExit());
    EXPECT_EQ(m_client->Engine().Variables().GetString("done"), "1");
}

TEST_F(EngineFrameClient, MissingBootScriptFailsTheWindow) {
    EXPECT_TRUE(
        m_window.Create(kWindowCentred, kWindowCentred, 800, 600, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
}

} // namespace

} // namespace velmora::test
