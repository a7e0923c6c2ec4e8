// The velmora executable with a window: it plays a boot script to its end under a display, and refuses cleanly
// without one.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velmora {
namespace {

// Runs the engine with standard error folded into the output.
test::CProcessRun RunEngine(const std::string& prefix, const test::ScratchDir& game) {
    return test::RunShellCommand(prefix + " timeout 60 " + test::Quote(test::BinaryRoot() / "velmora") + " " +
                                 test::Quote(game.Path()) + " 2>&1");
}

TEST(WindowedRun, BootScriptRunsInAWindowAndEndsTheProcess) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    test::ScratchDir game;
    game.Write("main.iet", "[caption data=\"Windowed\"]\n[wait time=200]\n[exit]\n");
    // X11 and the GL drivers keep allocations until exit, which a sanitizer build would report as leaks of ours.
    const test::CProcessRun run = RunEngine("ASAN_OPTIONS=detect_leaks=0", game);
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(WindowedRun, WithoutADisplayOneLineAndStatusOne) {
    test::ScratchDir game;
    game.Write("main.iet", "[exit]\n");
    const test::CProcessRun run = RunEngine("env -u DISPLAY -u WAYLAND_DISPLAY -u VELMORA_HEADLESS", game);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("velmora: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-headless"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
}

} // namespace
} // namespace velmora
