// Which renderer the engine draws with, and why, as its log says: the software renderer where OpenGL is missing,
// refused or only a software rasteriser, OpenGL where asked for, software again when OpenGL fails during the game;
// either way the game shows the same picture.
#include "render/ImageCompare.h"
#include "render/ImageLoaders.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "[WINDOWS]\nWIDTH=96\nHEIGHT=64\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n";
// Layers in several modes and opacities, one of them rotated, so that the picture depends on the renderer's work.
constexpr const char* kScene = "[lyc id=0 width=96 height=64 color=0x336699]\n"
                               "[lyc id=1 width=40 height=30 color=0xCC8844]\n[lyprop id=1 left=10 top=8]\n"
                               "[lyc id=2 width=30 height=20 color=0x80FF0000]\n[lyprop id=2 left=40 top=30]\n"
                               "[lyprop id=2 alpha=0.5]\n[flip]\n[wait time=100000]\n";

// The lines of the log that tell the renderer.
std::vector<std::string> RendererLines(const fs::path& log) {
    std::istringstream in(ScratchDir::Read(log));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("renderer: ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

bool LoadPicture(const fs::path& path, CSurface& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
}

struct CRun {
    int status = -1;
    std::vector<std::string> lines;
    fs::path shot;
};

CRun RunGame(ScratchDir& dir, const std::string& name, std::vector<std::string> options) {
    CRun run;
    run.shot = dir / (name + ".png");
    const fs::path log = dir / (name + ".log");
    std::vector<std::string> arguments = {dir.Path().string(), "-clock",      "fixed",          "-frames", "5", "-log",
                                          log.string(),        "-screenshot", run.shot.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    run.status = RunVelmora(arguments);
    run.lines = RendererLines(log);
    return run;
}

void ExpectSamePicture(const fs::path& expectedFile, const fs::path& actualFile, int tolerance) {
    CSurface expected, actual;
    ASSERT_FALSE(LoadPicture(expectedFile, expected)) << expectedFile;
    ASSERT_FALSE(LoadPicture(actualFile, actual)) << actualFile;
    const CImageDifference d = CompareImages(expected, actual, tolerance);
    EXPECT_TRUE(d.Matches()) << d.differingPixels << " pixels differ, by up to " << d.largest << " at (" << d.largestX
                             << ", " << d.largestY << ")";
}

TEST(RendererChoice, WithoutOpenGlTheGameRunsInSoftwareAndSaysSoOnce) {
    ScratchDir dir;
    dir.Write("system.ini", kGame);
    dir.Write("main.iet", kScene);
    const CRun software = RunGame(dir, "software", {"-headless", "-renderer", "software"});
    ASSERT_EQ(software.status, 0);
    ASSERT_EQ(software.lines.size(), 1u);
    EXPECT_NE(software.lines[0].find("renderer: software (asked for by -renderer software)"), std::string::npos)
        << software.lines[0];

    // Asked for OpenGL where no context can be made (the headless backend has none): the one line says why, and
    // the picture is the software renderer's.
    const CRun forced = RunGame(dir, "forced", {"-headless", "-renderer", "gl"});
    ASSERT_EQ(forced.status, 0);
    ASSERT_EQ(forced.lines.size(), 1u);
    EXPECT_NE(forced.lines[0].find("renderer: software (no OpenGL context: this backend has no OpenGL; OpenGL was "
                                   "asked for by -renderer gl)"),
              std::string::npos)
        << forced.lines[0];
    ExpectSamePicture(software.shot, forced.shot, 0);

    // Asked for nothing, a run without a display has nothing to choose and keeps its log to the game's own lines.
    const CRun chosen = RunGame(dir, "chosen", {"-headless"});
    ASSERT_EQ(chosen.status, 0);
    EXPECT_TRUE(chosen.lines.empty()) << chosen.lines[0];
    ExpectSamePicture(software.shot, chosen.shot, 0);
}

TEST(RendererChoice, SettingsAndOptionsNameTheirSource) {
    struct CCase {
        const char* ini;
        std::vector<std::string> options;
        const char* line;
    };
    const CCase cases[] = {
        {"", {"-fsr"}, "renderer: software (asked for by -fsr)"},
        {"RENDERER=software\n", {}, "renderer: software (asked for by RENDERER=software in system.ini)"},
        {"FORCE_SOFTWARE_RENDER=1\n", {}, "renderer: software (asked for by FORCE_SOFTWARE_RENDER in system.ini)"},
        // The command line comes before the game's settings.
        {"RENDERER=software\n", {"-renderer", "gl"}, "OpenGL was asked for by -renderer gl"},
    };
    for (const CCase& c : cases) {
        ScratchDir dir;
        dir.Write("system.ini", std::string(kGame) + c.ini);
        dir.Write("main.iet", kScene);
        std::vector<std::string> options = {"-headless"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const CRun run = RunGame(dir, "run", options);
        EXPECT_EQ(run.status, 0) << c.line;
        ASSERT_EQ(run.lines.size(), 1u) << c.line;
        EXPECT_NE(run.lines[0].find(c.line), std::string::npos) << run.lines[0];
    }
}

// In a window: Xvfb's only OpenGL is Mesa's llvmpipe, so the default is the software renderer (chosen without
// loading OpenGL at all where the machine has no graphics device); asked for, OpenGL draws, and its picture is the
// software renderer's within one step per channel.
TEST(RendererChoice, InAWindowOpenGlDrawsWhatSoftwareDraws) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    ScratchDir dir;
    dir.Write("system.ini", kGame);
    dir.Write("main.iet", kScene);
    const CRun chosen = RunGame(dir, "chosen", {});
    ASSERT_EQ(chosen.status, 0);
    ASSERT_EQ(chosen.lines.size(), 1u);
    const std::string& line = chosen.lines[0];
    const bool softwareRasteriser = line.find("a software rasteriser)") != std::string::npos;
    const bool noDevice = line.find("renderer: software (no graphics device for hardware OpenGL)") != std::string::npos;
    const bool noContext = line.find("renderer: software (no OpenGL context") != std::string::npos;
    if (noContext)
        GTEST_SKIP() << "no OpenGL on this display: " << line;
    EXPECT_TRUE(softwareRasteriser || noDevice || line.find("renderer: OpenGL (") != std::string::npos) << line;

    const CRun gl = RunGame(dir, "gl", {"-renderer", "gl"});
    ASSERT_EQ(gl.status, 0);
    ASSERT_EQ(gl.lines.size(), 1u);
    if (gl.lines[0].find("renderer: software (") != std::string::npos)
        GTEST_SKIP() << "OpenGL cannot start here: " << gl.lines[0];
    EXPECT_NE(gl.lines[0].find("renderer: OpenGL ("), std::string::npos) << gl.lines[0];
    EXPECT_NE(gl.lines[0].find("asked for by -renderer gl)"), std::string::npos) << gl.lines[0];
    const CRun software = RunGame(dir, "software", {"-headless", "-renderer", "software"});
    ExpectSamePicture(software.shot, gl.shot, 1);
}

// For OpenGL failing during the game: a layer with alpha and a rotated one, a cross-fade to another background over
// frames 1 to 18, then a move. While the cross-fade runs nothing else changes, so its target picture is drawn once,
// into a render target that OpenGL takes with it when it fails.
constexpr const char* kFallbackScene =
    "[lyc id=0 width=128 height=96 color=0x336699]\n"
    "[lyc id=1 width=50 height=30 color=0x80CC8844]\n[lyprop id=1 left=10 top=8]\n"
    "[lyc id=2 width=30 height=20 color=0xFF22CC22]\n"
    "[lyprop id=2 left=60 top=40 anchorx=15 anchory=10 rotate=30]\n[flip]\n"
    "[lyc id=0 width=128 height=96 color=0x993366]\n[trans type=1 time=300 input=0]\n"
    "[lytween id=1 param=left from=10 to=70 time=200 sync=1]\n[wait time=100000]\n";
constexpr int kFrames = 40;
constexpr int kMidTransition = 8; // the frame of the shot taken while the cross-fade runs

struct CShotRun {
    int status = -1;
    std::string output; // standard output and error
    std::vector<std::string> rendererLines;
    fs::path midShot, lastShot;
};

// One run of the game; `environment` goes before the command ("NAME=VALUE ...").
CShotRun RunWithShots(const ScratchDir& dir, const std::string& name, const std::string& environment,
                      const std::string& options) {
    CShotRun run;
    run.midShot = dir / (name + "-mid.png");
    run.lastShot = dir / (name + "-last.png");
    const fs::path log = dir / (name + ".log");
    const std::string command =
        "env -u VELMORA_GL_FAIL_AT_FRAME " + environment + " " + Quote(BinaryRoot() / "velmora") + " " +
        Quote(dir / "game") + " -clock fixed -frames " + std::to_string(kFrames) + " -log " + Quote(log) +
        " -savedir " + Quote(dir / (name + "-saves")) + " -screenshot " + std::to_string(kMidTransition) + ":" +
        Quote(run.midShot) + " -screenshot " + Quote(run.lastShot) + " " + options + " 2>&1";
    const CProcessRun process = RunShellCommand(command);
    run.status = process.status;
    run.output = process.out;
    run.rendererLines = RendererLines(log);
    return run;
}

// OpenGL failing in the middle of a game (forced through VELMORA_GL_FAIL_AT_FRAME, in a real window): the run goes
// on in software, says so once in the log, and from the switch on shows exactly what a run drawn in software from
// the start shows, a transition in progress included.
TEST(RendererChoice, OpenGlFailingDuringTheGameHandsOverToSoftwareWithTheSamePicture) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    ScratchDir dir;
    dir.Write("game/system.ini", std::string(kGame) + "WIDTH=128\nHEIGHT=96\n");
    dir.Write("game/main.iet", kFallbackScene);
    const CShotRun software = RunWithShots(dir, "software", "", "-headless -renderer software");
    ASSERT_EQ(software.status, 0) << software.output;

    struct CCase {
        const char* name;
        const char* environment;
        // The frame whose end fails (counted as the OpenGL renderer shows them, from 1); 0: none does.
        int failing;
        const char* output; // expected on the standard output or error, when not empty
    };
    const CCase cases[] = {
        {"first", "VELMORA_GL_FAIL_AT_FRAME=1", 1, ""},
        {"transition", "VELMORA_GL_FAIL_AT_FRAME=4", 4, ""},
        // The frame of the mid shot: it is composed again in software before the shot reads the window.
        {"shot", "VELMORA_GL_FAIL_AT_FRAME=8", 8, ""},
        // The last frame that changes (the move ends): with nothing changing afterwards, only composing it again
        // puts a picture in the window.
        {"still", "VELMORA_GL_FAIL_AT_FRAME=32", 32, ""},
        {"never", "VELMORA_GL_FAIL_AT_FRAME=1000", 0, ""},
        {"unreadable", "VELMORA_GL_FAIL_AT_FRAME=3x", 0,
         "VELMORA_GL_FAIL_AT_FRAME takes a frame number of 1 or more, not '3x'; ignored"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CShotRun run = RunWithShots(dir, c.name, c.environment, "-renderer gl");
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_FALSE(run.rendererLines.empty());
        if (run.rendererLines[0].find("renderer: OpenGL (") == std::string::npos)
            GTEST_SKIP() << "OpenGL cannot start here: " << run.rendererLines[0];
        if (*c.output) {
            EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        }
        if (c.failing == 0) {
            EXPECT_EQ(run.rendererLines.size(), 1u) << run.rendererLines.back();
            continue;
        }
        // The start's line, then exactly one saying what failed and that software took over.
        ASSERT_EQ(run.rendererLines.size(), 2u) << run.rendererLines.back();
        EXPECT_EQ(run.rendererLines[1], "the OpenGL context failed at frame " + std::to_string(c.failing) +
                                            " (forced by VELMORA_GL_FAIL_AT_FRAME); renderer: software (the OpenGL "
                                            "renderer failed during the game)");
        // A shot after the switch was drawn by software alone, so it matches to the byte, the cross-fade's target
        // (drawn by OpenGL before the failure) included. Every frame of the cross-fade is composed, so the OpenGL
        // renderer's frame N is the picture after N frames.
        if (c.failing <= kMidTransition)
            ExpectSamePicture(software.midShot, run.midShot, 0);
        ExpectSamePicture(software.lastShot, run.lastShot, 0);
    }
}

} // namespace
} // namespace velmora::test
