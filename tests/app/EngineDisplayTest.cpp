// Layer tags drawing pixels: the engine's display service composing a script's layers, a headless run of the velmora
// executable writing its last frame as PNG, and the main window presenting the engine's frames.
#include "app/EngineDisplay.h"
#include "app/EngineAssembly.h"
#include "app/MainWindow.h"
#include "app/VelmoraFrameClient.h"
#include "app/WindowStyle.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessWindow.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "render/software/GdiRenderer.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"
#include "support/HeadlessScreen.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

// 0xRRGGBB of a pixel of a decoded frame.
std::uint32_t Rgb(CSurface& frame, int x, int y) {
    // The surface is locked only while its bytes are read. Blue is at p[0], green at p[1] and red
    // at p[2], so stored bytes CC 66 33 give 0x3366CC.
    frame.Lock();
    const std::uint8_t* p = frame.GetLine(y) + std::size_t(x) * std::size_t(frame.GetBytesPerPixel());
    const std::uint32_t rgb = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    frame.Unlock();
    return rgb;
}

// system.ini for a 64 x 48 UTF-8 game, the size the screenshots below are checked against.
constexpr const char* kSmallGame = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n";
// A 16 x 8 blue layer with its top-left corner at (20, 10), then a long wait.
constexpr const char* kBlueBox = "[lyc id=box width=16 height=8 color=0x3366CC]\n[lyprop id=box left=20 top=10]\n"
                                 "[wait time=100000]\n";

// Builds the engine over a headless screen in-process, without starting the executable.
TEST(EngineDisplay, CommittedColourLayerIsDrawnOverTheBackground) {
    SetProcessCharCode(kCharCodeUtf8);
    test::CHeadlessScreen screen(64, 48);
    CAssemblyOptions options;
    options.stage.width = 64;
    options.stage.height = 48;
    const auto assembly = CEngineAssembly::Create(screen.Platform(), screen.Window(), nullptr, options);
    ASSERT_NE(assembly, nullptr);
    CVelmora& engine = assembly->Engine();
    CEngineDisplay* display = &assembly->Display();
    // The assembly wires its display into the engine and registers the layer tags, which lets the
    // script's lyc run.
    EXPECT_EQ(engine.Display(), display);
    EXPECT_TRUE(engine.IsRegistered("lyc"));
    engine.Scripts().Store("box.iet",
                           std::make_shared<CParsedScript>(CVelmoraParser::ParseText(kBlueBox, kCharCodeUtf8)));
    // Jump returns false on success; the script is stored under the same name just above.
    ASSERT_FALSE(engine.Jump("box.iet", ""));
    // One step runs lyc and lyprop; the wait then holds the script.
    engine.Step(1);
    // Layer changes go to the edit page; flip shows them.
    display->Stage().Flip();
    display->Draw();
    ASSERT_GT(screen.PresentCount(), 0);
    CSurface frame;
    // Create returns false on success; the capture target matches the 64 x 48 stage.
    ASSERT_FALSE(frame.Create(64, 48, kFormatOpaque, false));
    display->Renderer().CaptureScreen(frame);
    // The box spans x 20..35 and y 10..17 (16 wide and 8 tall from (20, 10)). So (35, 17) is its
    // last pixel, while (19, 10), (36, 17) and (20, 18) lie just outside it.
    for (const auto& [x, y] : {std::pair{20, 10}, {35, 17}, {27, 13}})
        EXPECT_EQ(Rgb(frame, x, y), 0x3366CCu) << x << "," << y;
    for (const auto& [x, y] : {std::pair{0, 0}, {19, 10}, {36, 17}, {20, 18}, {63, 47}})
        EXPECT_EQ(Rgb(frame, x, y), 0x000000u) << x << "," << y;

    // A reset empties the layer tree.
    display->Reset();
    // Flipping again after the reset brings the emptied tree to the shown page; without it the old
    // page with the box would still be drawn.
    display->Stage().Flip();
    display->Draw();
    display->Renderer().CaptureScreen(frame);
    EXPECT_EQ(Rgb(frame, 27, 13), 0x000000u);
}

// This script has no [flip], so only the frame size is checked here; the next test checks pixels.
TEST(EngineDisplay, HeadlessRunWritesTheLastFrameAtTheScreenSize) {
    ScratchDir dir;
    dir.Write("system.ini", kSmallGame);
    dir.Write("main.iet", kBlueBox);
    const auto shot = dir / "shot.png";
    ASSERT_EQ(
        RunVelmora({dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "5", "-screenshot", shot.string()}),
        0);
    const std::string bytes = ScratchDir::Read(shot);
    ASSERT_FALSE(bytes.empty());
    CSurface frame;
    CPng png;
    // Load returns false on success.
    ASSERT_FALSE(png.Load(frame, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(frame.GetWidth(), 64);
    EXPECT_EQ(frame.GetHeight(), 48);
}

// The same box with a [flip] before the wait, so the edit page is shown and the box reaches the
// screenshot.
TEST(EngineDisplay, FlipShowsScriptLayersInTheHeadlessScreenshot) {
    ScratchDir dir;
    dir.Write("system.ini", kSmallGame);
    dir.Write("main.iet", "[lyc id=box width=16 height=8 color=0x3366CC]\n[lyprop id=box left=20 top=10]\n"
                          "[flip]\n[wait time=100000]\n");
    const auto shot = dir / "shot.png";
    ASSERT_EQ(
        RunVelmora({dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "5", "-screenshot", shot.string()}),
        0);
    const std::string bytes = ScratchDir::Read(shot);
    CSurface frame;
    CPng png;
    ASSERT_FALSE(png.Load(frame, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    for (const auto& [x, y] : {std::pair{20, 10}, {35, 17}})
        EXPECT_EQ(Rgb(frame, x, y), 0x3366CCu) << x << "," << y;
    for (const auto& [x, y] : {std::pair{19, 10}, {36, 17}, {20, 18}})
        EXPECT_EQ(Rgb(frame, x, y), 0x000000u) << x << "," << y;
}

// The game folder is given relative to "here", and the screenshot name is resolved against that
// starting directory, not against the game folder.
TEST(EngineDisplay, RelativeScreenshotNameIsTakenFromTheStartingDirectory) {
    ScratchDir dir;
    dir.Write("game/system.ini", kSmallGame);
    dir.Write("game/main.iet", kBlueBox);
    dir.Write("here/.keep", "");
    const CProcessRun run = RunShellCommand("cd " + Quote(dir / "here") + " && " + Quote(BinaryRoot() / "velmora") +
                                            " ../game -headless -clock fixed -frames 2 -screenshot shot.png");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "here" / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "game" / "shot.png"));
}

// The screenshot's folder does not exist, so the file cannot be written and the run exits with
// status 1 instead of 0.
TEST(EngineDisplay, UnwritableScreenshotFailsTheRun) {
    ScratchDir dir;
    dir.Write("system.ini", kSmallGame);
    dir.Write("main.iet", kBlueBox);
    EXPECT_EQ(RunVelmora({dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "2", "-screenshot",
                          (dir / "missing" / "shot.png").string()}),
              1);
}

// The settings go into the global variables and the working directory moves to the game folder
// before the window exists. Both are restored only after the block, once the window and platform
// are gone.
TEST(EngineDisplay, MainWindowPresentsOnlyChangedOrLostPicturesAtItsClientSize) {
    const std::filesystem::path previous = std::filesystem::current_path();
    ScratchDir dir;
    dir.Write("main.iet", kBlueBox);
    SetProcessCharCode(kCharCodeUtf8);
    CDynamicVariables::Instance().SetString("ini.Boot", "main.iet");
    CDynamicVariables::Instance().SetInt("ini.Width", 64);
    CDynamicVariables::Instance().SetInt("ini.Height", 48);
    std::filesystem::current_path(dir.Path());
    {
        CHeadlessPlatform platform;
        platform.HeadlessMessageBox().SetEcho(false);
        platform.ManualClock().Set(10000);
        auto client = std::make_shared<CVelmoraFrameClient>(platform, CRunOptions{});
        // The factory returns the client made above, so the test can query the same object the
        // window drives.
        CMainWindow window{platform, [&client](CMainWindow&) { return client; }};
        EXPECT_TRUE(client->UsesSoftwareRenderer());
        ASSERT_FALSE(
            window.Create(kWindowCentred, kWindowCentred, 64, 48, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(window.RunOnce(), PumpResult::Continue);
        ASSERT_NE(platform.Window(), nullptr);
        const CHeadlessPresenter& presenter = platform.Window()->HeadlessPresenter();
        // The first two frames clear the screen before drawing; after them the scene stands still and the same
        // picture is not shown again...
        EXPECT_EQ(presenter.PresentCount(), 2);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(window.RunOnce(), PumpResult::Continue);
        EXPECT_EQ(presenter.PresentCount(), 2);
        // ...until the window loses it.
        CPlatformEvent exposed;
        exposed.type = EventType::Exposed;
        // An Exposed event marks the window's picture as lost, which forces one more present
        // although the scene is unchanged.
        platform.Window()->Inject(exposed);
        ASSERT_EQ(window.RunOnce(), PumpResult::Continue);
        EXPECT_EQ(presenter.PresentCount(), 3);
        // The presenter's screen matches the window's 64 x 48 client size.
        EXPECT_EQ(presenter.ScreenWidth(), 64);
        EXPECT_EQ(presenter.ScreenHeight(), 48);
    }
    std::filesystem::current_path(previous);
    CDynamicVariables::Release();
}

TEST(EngineDisplay, WindowedRunEndsAfterItsFramesWithLogAndScreenshot) {
    const std::filesystem::path previous = std::filesystem::current_path();
    ScratchDir dir;
    dir.Write("main.iet", std::string("[debugprint level=1 data=hello]\n") + kBlueBox);
    SetProcessCharCode(kCharCodeUtf8);
    CDynamicVariables::Instance().SetString("ini.Boot", "main.iet");
    CDynamicVariables::Instance().SetInt("ini.Width", 64);
    CDynamicVariables::Instance().SetInt("ini.Height", 48);
    // DebugMode and DebugLevel 1 let the script's debugprint level=1 line reach the log file.
    CDynamicVariables::Instance().SetInt("ini.DebugMode", 1);
    CDynamicVariables::Instance().SetInt("ini.DebugLevel", 1);
    std::filesystem::current_path(dir.Path());
    {
        CHeadlessPlatform platform;
        platform.HeadlessMessageBox().SetEcho(false);
        CRunOptions options;
        // With three frames the client ends the run by itself. The pump loop below stops at 50, so
        // a run that never ends fails instead of hanging.
        options.frames = 3;
        options.fixedClock = true;
        options.logFile = (dir / "run.log").string();
        options.screenshotFile = (dir / "shot.png").string();
        auto client = std::make_shared<CVelmoraFrameClient>(platform, options);
        CMainWindow window{platform, [&client](CMainWindow&) { return client; }};
        ASSERT_FALSE(
            window.Create(kWindowCentred, kWindowCentred, 64, 48, "Velmora", "", kStyleOverlappedWindow, kShowNormal));
        int pumps = 0;
        while (pumps < 50 && window.RunOnce() == PumpResult::Continue)
            ++pumps;
        EXPECT_LT(pumps, 50);
        EXPECT_TRUE(client->FramesDone());
        // Returns false when the screenshot file was written.
        EXPECT_FALSE(client->WriteScreenshot());
    }
    std::filesystem::current_path(previous);
    CDynamicVariables::Release();
    // The log and screenshot are read only after the platform and client have been destroyed at
    // the end of the block.
    EXPECT_NE(ScratchDir::Read(dir / "run.log").find("hello"), std::string::npos);
    CSurface frame;
    CPng png;
    const std::string bytes = ScratchDir::Read(dir / "shot.png");
    ASSERT_FALSE(png.Load(frame, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(frame.GetWidth(), 64);
    EXPECT_EQ(Rgb(frame, 27, 13), 0x000000u); // the box waits on the edit page: nothing flipped it in
}

} // namespace

} // namespace velmora::test
