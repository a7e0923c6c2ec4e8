// The window's close button pressed while a dialog waits for its answer: the whole engine in a headless main window,
// the request injected as the window system sends it, the script's variables and the window's text input observed.
#include "app/EngineAssembly.h"
#include "app/MainWindow.h"
#include "app/RunOptions.h"
#include "app/VelmoraFrameClient.h"
#include "app/WindowStyle.h"
#include "controls/Controls.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"
#include "script/Status.h"
#include "script/Velmora.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::test {

namespace {

constexpr int kVirtualEnter = 13;

class DialogWindowButton : public ::testing::Test {
protected:
    // Boots `script` in a 320 x 240 headless main window with the fixed clock.
    void Boot(const std::string& script) {
        m_dir.Write("main.iet", script);
        SetProcessCharCode(kCharCodeUtf8);
        CDynamicVariables::Instance().SetString("ini.Boot", "main.iet");
        CDynamicVariables::Instance().SetInt("ini.Width", 320);
        CDynamicVariables::Instance().SetInt("ini.Height", 240);
        CDynamicVariables::Instance().SetInt("ini.DebugMode", 1);
        CDynamicVariables::Instance().SetInt("ini.DebugLevel", 1);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
        m_platform.HeadlessMessageBox().SetEcho(false);
        CRunOptions options;
        options.fixedClock = true;
        options.logFile = (m_dir / "run.log").string();
        m_client = std::make_shared<CVelmoraFrameClient>(m_platform, options);
        m_window = std::make_unique<CMainWindow>(m_platform, [this](CMainWindow&) { return m_client; });
        ASSERT_FALSE(m_window->Create(kWindowCentred, kWindowCentred, 320, 240, "Velmora", "", kStyleOverlappedWindow,
                                      kShowNormal));
    }

    void TearDown() override {
        m_window.reset();
        m_client.reset();
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous);
        CDynamicVariables::Release();
    }

    // True when the window closed before `frames` frames had run.
    bool Pump(int frames) {
        for (int i = 0; i < frames; ++i)
            if (m_window->RunOnce() != PumpResult::Continue)
                return true;
        return false;
    }

    void Inject(EventType type, int virtualKey = 0) {
        CPlatformEvent event;
        event.type = type;
        event.virtualKey = virtualKey;
        m_platform.Window()->Inject(event);
    }

    CControls& Controls() { return m_client->Assembly()->Controls(); }
    CVelmora& Engine() { return m_client->Assembly()->Engine(); }
    std::string Log() { return ScratchDir::Read(m_dir / "run.log"); }

    ScratchDir m_dir;
    std::filesystem::path m_previous;
    CHeadlessPlatform m_platform;
    std::shared_ptr<CVelmoraFrameClient> m_client;
    std::unique_ptr<CMainWindow> m_window;
};

constexpr const char* kAskName = "[var name=t.ok data=7]\n"
                                 "[dialog varname=t.ok textfield=t.text message=名前 title=Name]\n"
                                 "[debugprint data=$t.ok]\n[debugprint data=$t.text]\n";

TEST_F(DialogWindowButton, ACloseRequestTakenByTheScriptCancelsTheDialogAndTheNextOneStillAnswers) {
    Boot(std::string("[setonwindowbutton handler=debugprint data=$s.status.windowbutton]\n") + kAskName +
         "[dialog varname=t.again message=again title=Again]\n[debugprint data=$t.again]\n[stop]\n");
    ASSERT_FALSE(Pump(10));
    ASSERT_TRUE(Controls().Dialog().IsOpen());
    EXPECT_EQ(Engine().Status(), kStatusDialog);
    EXPECT_TRUE(m_platform.Window()->TextInputEnabled());

    Inject(EventType::CloseRequest);
    // The script takes the request: the window stays, the handler runs, the dialog is answered as cancelled with
    // the text it showed, and the script goes on to the next dialog (no text field: text input ends).
    ASSERT_FALSE(Pump(3));
    EXPECT_EQ(Log(), "  (0): 0\nmain.iet(4): 0\nmain.iet(5): 名前\n");
    ASSERT_TRUE(Controls().Dialog().IsOpen());
    EXPECT_EQ(Controls().Dialog().Field(), nullptr);
    EXPECT_EQ(Engine().Status(), kStatusDialog);
    EXPECT_FALSE(m_platform.Window()->TextInputEnabled());

    ASSERT_FALSE(Pump(40));
    Inject(EventType::KeyDown, kVirtualEnter);
    Inject(EventType::KeyUp, kVirtualEnter);
    ASSERT_FALSE(Pump(3));
    EXPECT_FALSE(Controls().Dialog().IsOpen());
    EXPECT_EQ(Log(), "  (0): 0\nmain.iet(4): 0\nmain.iet(5): 名前\nmain.iet(7): 1\n");
}

TEST_F(DialogWindowButton, ACloseRequestNoScriptTakesEndsTheRunInsteadOfWaitingOnTheDialog) {
    Boot(kAskName);
    ASSERT_FALSE(Pump(10));
    ASSERT_TRUE(Controls().Dialog().IsOpen());
    Inject(EventType::CloseRequest);
    EXPECT_TRUE(Pump(3));
    EXPECT_EQ(Log(), "");
}

} // namespace
} // namespace velmora::test
