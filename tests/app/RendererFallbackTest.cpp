// OpenGL failing in the middle of a game: the run goes on in software, says so once in the log, and from the switch
// on shows exactly what a run drawn in software from the start shows, a transition in progress included. The failure
// is forced through VELMORA_GL_FAIL_AT_FRAME in a real window (Xvfb's llvmpipe will do).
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

constexpr const char* kGame = "[WINDOWS]\nWIDTH=128\nHEIGHT=96\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n";
// A layer with alpha and a rotated one, a cross-fade to another background over frames 1 to 18, then a move. While
// the cross-fade runs nothing else changes, so its target picture is drawn once, into a render target that OpenGL
// takes with it when it fails.
constexpr const char* kScene = "[lyc id=0 width=128 height=96 color=0x336699]\n"
                               "[lyc id=1 width=50 height=30 color=0x80CC8844]\n[lyprop id=1 left=10 top=8]\n"
                               "[lyc id=2 width=30 height=20 color=0xFF22CC22]\n"
                               "[lyprop id=2 left=60 top=40 anchorx=15 anchory=10 rotate=30]\n[flip]\n"
                               "[lyc id=0 width=128 height=96 color=0x993366]\n[trans type=1 time=300 input=0]\n"
                               "[lytween id=1 param=left from=10 to=70 time=200 sync=1]\n[wait time=100000]\n";
constexpr int kFrames = 40;
constexpr int kMidTransition = 8; // the frame of the shot taken while the cross-fade runs

bool LoadPicture(const fs::path& path, CSurface& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
}

void ExpectSamePicture(const fs::path& expectedFile, const fs::path& actualFile, int tolerance) {
    CSurface expected, actual;
    ASSERT_FALSE(LoadPicture(expectedFile, expected)) << expectedFile;
    ASSERT_FALSE(LoadPicture(actualFile, actual)) << actualFile;
    const CImageDifference d = CompareImages(expected, actual, tolerance);
    EXPECT_TRUE(d.Matches()) << actualFile.filename() << ": " << d.differingPixels << " pixels differ, by up to "
                             << d.largest << " at (" << d.largestX << ", " << d.largestY << ")";
}

struct CRun {
    int status = -1;
    std::string output; // standard output and error
    std::vector<std::string> rendererLines;
    fs::path midShot, lastShot;
};

// One run of the game; `environment` goes before the command ("NAME=VALUE ...").
CRun RunGame(const ScratchDir& dir, const std::string& name, const std::string& environment,
             const std::string& options) {
    CRun run;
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
    std::istringstream lines(ScratchDir::Read(log));
    for (std::string line; std::getline(lines, line);)
        if (line.find("renderer: ") != std::string::npos)
            run.rendererLines.push_back(line);
    return run;
}

TEST(RendererFallback, OpenGlFailingDuringTheGameHandsOverToSoftwareWithTheSamePicture) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    ScratchDir dir;
    dir.Write("game/system.ini", kGame);
    dir.Write("game/main.iet", kScene);
    const CRun software = RunGame(dir, "software", "", "-headless -renderer software");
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
        {"never", "VELMORA_GL_FAIL_AT_FRAME=1000", 0, ""},
        {"unreadable", "VELMORA_GL_FAIL_AT_FRAME=3x", 0,
         "VELMORA_GL_FAIL_AT_FRAME takes a frame number of 1 or more, not '3x'; ignored"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRun run = RunGame(dir, c.name, c.environment, "-renderer gl");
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
        // Both shots come after the switch: software drew them alone, so they match to the byte, the cross-fade's
        // target (drawn by OpenGL before the failure) included.
        ExpectSamePicture(software.midShot, run.midShot, 0);
        ExpectSamePicture(software.lastShot, run.lastShot, 0);
    }
}

} // namespace
} // namespace velmora::test
