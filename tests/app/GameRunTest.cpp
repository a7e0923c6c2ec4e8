// One run path and one assembly: a headless run goes through the main window's frame pump on the headless backend,
// the platform is chosen by the run options, and the window, a headless run and velmora-tool all get an engine that
// knows the same tags and var operations.
#include "app/Game.h"
#include "app/MainWindow.h"
#include "app/StandaloneEngine.h"
#include "app/VelmoraFrameClient.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "platform/PlatformFactory.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "script/TagListing.h"
#include "script/Velmora.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

// A 16 x 8 blue box at (20, 10), shown, then a long wait.
constexpr const char* kBlueBox = "[caption data=boxes]\n[lyc id=box width=16 height=8 color=0x3366CC]\n"
                                 "[lyprop id=box left=20 top=10]\n[flip]\n[wait time=100000]\n";

// A game of 64 x 48 in a scratch folder, with the settings store as start-up leaves it.
class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        m_dir.Write("main.iet", kBlueBox);
        SetProcessCharCode(kCharCodeUtf8);
        CDynamicVariables& store = CDynamicVariables::Instance();
        store.SetString("ini.Boot", "main.iet");
        store.SetInt("ini.Width", 64);
        store.SetInt("ini.Height", 48);
        std::filesystem::current_path(m_dir.Path());
        m_state.gameDataPath = m_dir.Path().string();
    }
    void TearDown() override {
        std::filesystem::current_path(m_previous);
        CDynamicVariables::Release();
    }

    static CRunOptions HeadlessOptions(int frames) {
        CRunOptions options;
        options.headless = true;
        options.fixedClock = true;
        options.frames = frames;
        return options;
    }

    ScratchDir m_dir;
    std::filesystem::path m_previous;
    CStartupState m_state;
};

TEST_F(GameRun, HeadlessRunGoesThroughTheMainWindowsFramePump) {
    CHeadlessPlatform platform;
    platform.HeadlessMessageBox().SetEcho(false);
    CRunOptions options = HeadlessOptions(5);
    options.screenshotFile = (m_dir / "shot.png").string();
    CGame game(platform, m_state, CDynamicVariables::Instance(), options);
    ASSERT_EQ(game.Run(), 0);

    // The pump paced the frames on the platform's clock and stepped the engine once per frame.
    EXPECT_GE(platform.ManualClock().SleepCalls(), 4);
    ASSERT_NE(game.Client(), nullptr);
    EXPECT_TRUE(game.Client()->FramesDone());
    // The engine drew into the headless window's presenter, and the caption went to that window.
    ASSERT_NE(platform.Window(), nullptr);
    EXPECT_EQ(platform.Window()->Title(), "boxes");
    const CHeadlessPresenter& presenter = platform.Window()->HeadlessPresenter();
    EXPECT_GT(presenter.PresentCount(), 0);
    EXPECT_EQ(presenter.ScreenWidth(), 64);
    EXPECT_EQ(presenter.ScreenPixel(20, 10) & 0xFFFFFF, 0x3366CCu);
    EXPECT_EQ(presenter.ScreenPixel(19, 10) & 0xFFFFFF, 0u);

    // The screenshot is what the window shows.
    const std::string bytes = ScratchDir::Read(m_dir / "shot.png");
    CSurface shot;
    CPng png;
    ASSERT_FALSE(png.Load(shot, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    ASSERT_EQ(shot.GetWidth(), 64);
    ASSERT_EQ(shot.GetHeight(), 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(std::uint32_t(shot.GetPixel({x, y})) & 0xFFFFFF, presenter.ScreenPixel(x, y) & 0xFFFFFF)
                << x << "," << y;
}

TEST_F(GameRun, MissingInputOrLogFileEndsTheRunBeforeItStarts) {
    struct CCase {
        const char* what;
        std::string inputFile;
        std::string logFile;
    };
    const CCase cases[] = {
        {"input", (m_dir / "none" / "input.txt").string(), ""},
        {"log", "", (m_dir / "none" / "run.log").string()},
    };
    for (const CCase& c : cases) {
        CHeadlessPlatform platform;
        CRunOptions options = HeadlessOptions(5);
        options.input.inputFile = c.inputFile;
        options.logFile = c.logFile;
        CGame game(platform, m_state, CDynamicVariables::Instance(), options);
        EXPECT_EQ(game.Run(), 1) << c.what;
        ASSERT_NE(game.Client(), nullptr);
        EXPECT_NE(game.Client()->FailureMessage().find(c.what), std::string::npos) << c.what;
        EXPECT_EQ(platform.ManualClock().SleepCalls(), 0) << c.what; // no frame ran
    }
}

TEST_F(GameRun, HeadlessOptionChoosesTheHeadlessBackendAndItsClock) {
    std::string reason;
    CRunOptions fixed = HeadlessOptions(1);
    const auto manual = MakeGamePlatform(fixed, 4000, 3000, reason);
    ASSERT_NE(manual, nullptr);
    auto& headless = dynamic_cast<CHeadlessPlatform&>(*manual);
    EXPECT_TRUE(headless.IsHeadless());
    EXPECT_EQ(&headless.Clock(), static_cast<IClock*>(&headless.ManualClock()));
    // A game larger than the usual desktop still gets a window of its own size.
    EXPECT_GE(headless.DesktopSize().width, 4000 + CHeadlessPlatform::kDefaultFrame.width);
    EXPECT_GE(headless.DesktopSize().height, 3000 + CHeadlessPlatform::kDefaultFrame.height);

    CRunOptions paced = fixed;
    paced.fixedClock = false;
    const auto steady = MakeGamePlatform(paced, 64, 48, reason);
    ASSERT_NE(steady, nullptr);
    EXPECT_NE(&steady->Clock(), static_cast<IClock*>(&dynamic_cast<CHeadlessPlatform&>(*steady).ManualClock()));

    EXPECT_EQ(MakeGamePlatform(fixed, 0, 48, reason), nullptr);
    EXPECT_NE(reason.find("screen size"), std::string::npos);
}

// Every registration an engine holds: tags and subsystem var operations with their places.
std::vector<std::string> Registrations(const CVelmora& engine) {
    std::vector<std::string> lines;
    for (const CTagListingEntry& entry : ListTagsAndOperations(engine.Tags()))
        lines.push_back(entry.label + " " + entry.place.file + ":" + std::to_string(entry.place.line));
    return lines;
}

TEST_F(GameRun, WindowHeadlessAndToolEnginesKnowTheSameTagsAndOperations) {
    // A window: SDL on the display when there is one (under xvfb-run), else the same pump on the headless backend.
    std::string reason;
    CRunOptions windowOptions;
    windowOptions.frames = 2;
    std::unique_ptr<IPlatform> desktop =
        DisplayConfigured() ? MakeGamePlatform(windowOptions, 64, 48, reason) : nullptr;
    CHeadlessPlatform fallback;
    fallback.HeadlessMessageBox().SetEcho(false);
    CGame window(desktop ? *desktop : fallback, m_state, CDynamicVariables::Instance(), windowOptions);
    ASSERT_EQ(window.Run(), 0) << reason;

    CHeadlessPlatform platform;
    CGame headless(platform, m_state, CDynamicVariables::Instance(), HeadlessOptions(2));
    ASSERT_EQ(headless.Run(), 0);

    const auto tool =
        CStandaloneEngine::Create(64, 48, CStageSettings::FromVariables(CDynamicVariables::Instance(), false));
    ASSERT_NE(tool, nullptr);

    const std::vector<std::string> expected = Registrations(tool->Engine());
    EXPECT_EQ(Registrations(window.Client()->Engine()), expected);
    EXPECT_EQ(Registrations(headless.Client()->Engine()), expected);
    // Every family is there: the engine core's, the layer and screen tags, the message tags, the input tags, and the
    // var operations of the subsystems.
    for (const char* tag : {"var", "wait", "lyc", "flip", "print", "chgmsg", "keyconfig", "mouse"})
        EXPECT_TRUE(tool->Engine().IsRegistered(tag)) << tag;
    for (const char* operation : {"get_layer_info", "get_font", "get_message_tags", "get_sound_info"})
        EXPECT_NE(tool->Engine().Tags().FindVarOperation(operation), nullptr) << operation;
}

} // namespace

} // namespace velmora::test
