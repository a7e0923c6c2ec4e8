// The velmora executable with a window: it plays a boot script to its end under a display, and refuses cleanly
// without one.
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace velmora {
namespace {

struct CRun {
    int status = -1;
    std::string output;
};

// Runs a shell command line (every part quoted by the caller) and collects its standard error.
CRun RunCommand(const std::string& command)
{
    CRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST(WindowedRun, BootScriptRunsInAWindowAndEndsTheProcess)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    test::ScratchDir game;
    game.Write("main.iet", "[caption data=\"Windowed\"]\n[wait time=200]\n[exit]\n");
    // X11 and the GL drivers keep allocations until exit, which a sanitizer build would report as leaks of ours.
    const CRun run = RunCommand("ASAN_OPTIONS=detect_leaks=0 timeout 60 " + Quoted((test::BinaryRoot() / "velmora").string()) + " " +
                         Quoted(game.Path().string()));
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(WindowedRun, WithoutADisplayOneLineAndStatusOne)
{
    test::ScratchDir game;
    game.Write("main.iet", "[exit]\n");
    const CRun run = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u VELMORA_HEADLESS timeout 60 " +
                         Quoted((test::BinaryRoot() / "velmora").string()) + " " + Quoted(game.Path().string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("velmora: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("-headless"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
}

} // namespace
} // namespace velmora
